/*
 * Implements the per-window manager that CPaintManagerUI declares. A static registry holds every
 * live manager. Each manager binds to a host widget through an event filter, so resizes, and a
 * show while a layout is pending, lay the root out again. NeedUpdate folds repeated layout
 * requests into one zero-delay pass. A name hash, kept in step by InitControls, NameChanged and
 * ReapObjects, answers lookups by name, while other searches walk the tree through FindControl
 * callbacks. Notifications go out at once or queued, timers map (control, id) pairs to QTimers,
 * pictures are cached per name and mask in separate tables for normal and high-resolution drawing,
 * and fonts come from an id table with fallbacks.
 */
#include "ui/UIManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/Debug.h"
#include "platform/Folders.h"
#include "ui/UIAccessible.h"
#include "ui/UIControl.h"
#include "ui/UIResourceManager.h"

namespace ui {

// Process-wide settings shared by every manager, changed only through the static setters.
QString CPaintManagerUI::s_instancePath;
QString CPaintManagerUI::s_resourcePath;
int CPaintManagerUI::s_resourceType = 1;

namespace {
// A function-local static, so the registry exists before any manager's constructor runs, whatever
// the order of static initialisation.
QVector<CPaintManagerUI*>& managers() {
    static QVector<CPaintManagerUI*> list;
    return list;
}
// Appends '/' unless the path is empty or already ends with one: "skin" becomes "skin/", and ""
// stays "". Callers can then append file names directly.
QString withSlash(QString p) {
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
}  // namespace

// Example at 144 DPI: the rect with left 0 and right 9 (width 10) gives l = Scale(0) = 0 and r =
// Scale(10) = 1488/96 = 15, so the right edge is 14. A neighbour starting at 10 gets left 15,
// which leaves no gap.
QRect CDPI::Scale(const QRect& rc) const {
    // Scale edges, not sizes, so adjacent rectangles stay adjacent.
    const int l = Scale(rc.left()), t = Scale(rc.top());
    const int r = Scale(rc.right() + 1), b = Scale(rc.bottom() + 1);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

CPaintManagerUI::CPaintManagerUI() {
    managers().push_back(this);
    InstallAccessibility();
}

// Timers go first, so no timeout reaches a control after this point.
CPaintManagerUI::~CPaintManagerUI() {
    managers().removeAll(this);
    RemoveAllTimers();
    // Controls that outlive their manager must not call into it.
    QVector<CControlUI*> known = m_names.values();
    if (m_root) {
        known.push_back(m_root);
        known += m_root->findChildren<CControlUI*>();
    }
    for (CControlUI* c : known)
        c->ForgetManager();
    // m_host is a QPointer, so a host already destroyed is skipped here.
    if (m_host)
        m_host->removeEventFilter(this);
}

void CPaintManagerUI::SetInstance(const QString& instancePath) {
    s_instancePath = withSlash(instancePath);
}
QString CPaintManagerUI::GetInstancePath() {
    return s_instancePath;
}
void CPaintManagerUI::SetResourcePath(const QString& path) {
    s_resourcePath = withSlash(platform::NormalizeRelativePath(path));
}
QString CPaintManagerUI::GetResourcePath() {
    return s_resourcePath;
}
const QVector<CPaintManagerUI*>& CPaintManagerUI::GetPaintManagers() {
    return managers();
}

// The filter is taken off any previous host first; otherwise that widget's resizes would still lay
// out this manager's root.
void CPaintManagerUI::Init(QWidget* host, const QString& name) {
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    m_name = name;
    m_framePacer.SetHost(host);
    if (host)
        host->installEventFilter(this);
}

// Layout is only requested here, not done. The first layout runs from the event loop, or earlier
// on a resize or show of the host.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (root == nullptr)
        return false;
    m_root = root;
    if (m_host && root->parentWidget() != m_host)
        root->setParent(m_host);
    root->SetManager(this, nullptr, true);
    root->show();
    NeedUpdate();
    return true;
}

void CPaintManagerUI::UpdateLayout() {
    // The flag is cleared before layout, so a NeedUpdate made during SetPos schedules a fresh pass
    // instead of being lost.
    m_updatePending = false;
    if (!m_root)
        return;
    // The root fills the host's whole client area. Without a host it is laid out again at its
    // current position.
    const QRect rc = m_host ? QRect(QPoint(0, 0), m_host->size()) : m_root->GetPos();
    m_root->SetPos(rc, true);
    // The init handler runs once, and only after a layout with a host and a non-empty rect. A host
    // still sized 0×0 delays it.
    if (m_firstLayout && m_host && !rc.isEmpty()) {
        m_firstLayout = false;
        if (m_initHandler)
            m_initHandler();
    }
}

// Calls made before the event loop runs produce one layout. The QPointer covers a manager
// destroyed in the meantime, and the flag check skips the pass if a resize, show or direct
// UpdateLayout already did it.
void CPaintManagerUI::NeedUpdate() {
    if (m_updatePending)
        return;
    m_updatePending = true;
    QPointer<CPaintManagerUI> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_updatePending)
            self->UpdateLayout();
    });
}

void CPaintManagerUI::Invalidate() {
    if (m_host)
        m_host->update();
    if (m_root)
        m_root->update();
}

QSize CPaintManagerUI::GetInitSize() const {
    return m_dpi.Scale(m_initSize);
}
TMargins CPaintManagerUI::GetCaptionRect() const {
    return m_dpi.Scale(m_caption);
}
// The caption's bottom is an absolute y, and its right is a distance from the host's right edge.
// Example: "0,0,100,32" on an 800-wide host at 96 DPI hits for x in [0,700) and y in [0,32). A
// bottom not below the top means there is no caption.
bool CPaintManagerUI::IsCaptionPoint(const QPoint& pt) const {
    if (!m_host)
        return false;
    const TMargins c = GetCaptionRect();
    if (c.bottom <= c.top)
        return false;
    return pt.x() >= c.left && pt.x() < m_host->width() - c.right && pt.y() >= c.top &&
           pt.y() < c.bottom;
}
QSize CPaintManagerUI::GetMinInfo() const {
    return m_dpi.Scale(m_minInfo);
}
QSize CPaintManagerUI::GetMaxInfo() const {
    return m_dpi.Scale(m_maxInfo);
}
QSize CPaintManagerUI::GetRoundCorner() const {
    return m_dpi.Scale(m_roundCorner);
}
TMargins CPaintManagerUI::GetSizeBox() const {
    return m_dpi.Scale(m_sizeBox);
}

void CPaintManagerUI::SetWindowAttribute(const QString& name, const QString& value) {
    // Names are matched case-insensitively. A value that fails to parse leaves the old setting,
    // and unknown names are ignored.
    const QString n = name.toLower();
    QSize sz;
    TMargins m;
    DWORD c = 0;
    if (n == QLatin1String("size")) {
        if (ParseSize(value, &sz))
            SetInitSize(sz.width(), sz.height());
    } else if (n == QLatin1String("caption")) {
        if (ParseMargins(value, &m))
            m_caption = m;
    } else if (n == QLatin1String("mininfo")) {
        if (ParseSize(value, &sz))
            SetMinInfo(sz.width(), sz.height());
    } else if (n == QLatin1String("maxinfo")) {
        if (ParseSize(value, &sz))
            SetMaxInfo(sz.width(), sz.height());
    } else if (n == QLatin1String("roundcorner")) {
        if (ParseSize(value, &sz))
            SetRoundCorner(sz.width(), sz.height());
    } else if (n == QLatin1String("sizebox")) {
        if (ParseMargins(value, &m))
            m_sizeBox = m;
    } else if (n == QLatin1String("defaultfontcolor")) {
        if (ParseColor(value, &c))
            m_defaultTextColor = c;
    } else if (n == QLatin1String("disabledfontcolor")) {
        if (ParseColor(value, &c))
            m_defaultDisabledColor = c;
    } else if (n == QLatin1String("selectedcolor")) {
        if (ParseColor(value, &c))
            m_defaultSelectedBkColor = c;
    } else if (n == QLatin1String("dpi")) {
        // The value is read with toInt, so text that is not a number reaches SetDPI as 0 and is
        // clamped to 48.
        SetDPI(value.toInt());
    }
}

void CPaintManagerUI::SetDPI(int dpi) {
    // Example: 240 becomes 192. Values inside the range are kept as given, so 100 stays 100. An
    // unchanged DPI returns before the caches are dropped.
    dpi = std::clamp(dpi, 48, 192);
    if (dpi == m_dpi.GetDPI())
        return;
    m_dpi.SetDPI(dpi);
    ResetDPIAssets();
}

void CPaintManagerUI::ResetDPIAssets() {
    // Pictures may have a higher-resolution variant for the new scale.
    m_images.clear();
    m_imagesHi.clear();
    m_imageCache.Clear();
    if (m_root) {
        // UpdateLayout clears the flag that NeedUpdate set, so the queued pass finds nothing to
        // do. The layout happens synchronously here.
        NeedUpdate();
        UpdateLayout();
        Invalidate();
    }
}

// ---- names ----

namespace {
CControlUI* FindByName(CControlUI* c, void* data) {
    return c->GetName() == *static_cast<const QString*>(data) ? c : nullptr;
}
// The point travels in data and the UIFIND flags do the hit testing, so the first control offered
// is the answer.
CControlUI* FindByPoint(CControlUI* c, void*) {
    return c;
}
struct ClassQuery {
    QString cls;
    int index;
    QVector<CControlUI*>* all;
};
// Class names are compared case-insensitively. With `all`, matches are collected and null is
// returned, so the walk covers the whole tree. Otherwise index counts down: index 2 skips two
// matches and returns the third.
CControlUI* FindByClass(CControlUI* c, void* data) {
    auto* q = static_cast<ClassQuery*>(data);
    if (c->GetClass().compare(q->cls, Qt::CaseInsensitive) != 0)
        return nullptr;
    if (q->all) {
        q->all->push_back(c);
        return nullptr;
    }
    return q->index-- == 0 ? c : nullptr;
}
}  // namespace

CControlUI* CPaintManagerUI::FindControl(const QString& name) const {
    // Only the hash is consulted, so a second control under a name already taken cannot be found
    // here.
    if (name.isEmpty())
        return nullptr;
    return m_names.value(name, nullptr);
}

CControlUI* CPaintManagerUI::FindControl(const QPoint& pt) const {
    if (!m_root)
        return nullptr;
    // Copied because the callback data is a non-const void*.
    QPoint p = pt;
    return m_root->FindControl(FindByPoint, &p, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const QString& name) const {
    // Walks the tree instead of using the hash, so it also finds controls whose name was
    // registered by another control; the first one in walk order wins.
    if (!parent)
        parent = m_root;
    if (!parent || name.isEmpty())
        return nullptr;
    QString n = name;
    return parent->FindControl(FindByName, &n, UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const QString& className,
                                                   int index) const {
    if (!parent)
        parent = m_root;
    if (!parent)
        return nullptr;
    ClassQuery q{className, index, nullptr};
    return parent->FindControl(FindByClass, &q, UIFIND_ALL);
}

QVector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent,
                                                             const QString& className) const {
    QVector<CControlUI*> all;
    if (!parent)
        parent = m_root;
    if (!parent)
        return all;
    ClassQuery q{className, 0, &all};
    parent->FindControl(FindByClass, &q, UIFIND_ALL);
    return all;
}

void CPaintManagerUI::InitControls(CControlUI* control, CControlUI*) {
    if (!control)
        return;
    const QString name = control->GetName();
    // Registers only a free name, which keeps the first-registered-wins rule. The parent argument
    // is not used.
    if (!name.isEmpty() && !m_names.contains(name))
        m_names.insert(name, control);
    control->Init();
}

void CPaintManagerUI::ReapTree(CControlUI* control) {
    if (!control)
        return;
    // findChildren is recursive, so every descendant is reaped before the control itself.
    for (CControlUI* c : control->findChildren<CControlUI*>())
        ReapObjects(c);
    ReapObjects(control);
}

void CPaintManagerUI::NameChanged(CControlUI* control, const QString& oldName) {
    // The old entry is dropped only if it maps to this control. The next control found under that
    // name in the tree then takes it over.
    if (!oldName.isEmpty() && m_names.value(oldName) == control) {
        m_names.remove(oldName);
        // Another control with the old name takes over.
        if (m_root && m_root != control)
            if (CControlUI* other = FindSubControlByName(m_root, oldName);
                other && other != control)
                m_names.insert(oldName, other);
    }
    const QString name = control->GetName();
    // The new name is registered only when free. If another control already holds it, this control
    // stays reachable only through FindSubControlByName.
    if (!name.isEmpty() && !m_names.contains(name))
        m_names.insert(name, control);
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (!control)
        return;
    // Clears every timer and frame request of the control, so no callback reaches it once it has
    // left.
    KillTimer(control);
    m_framePacer.Forget(control);
    const QString name = control->GetName();
    // Drops the name entry only if it maps to this control. Option groups left empty stay in the
    // table.
    if (!name.isEmpty() && m_names.value(name) == control)
        m_names.remove(name);
    for (auto& group : m_optionGroups)
        group.removeAll(control);
    if (control == m_root)
        m_root = nullptr;
}

bool CPaintManagerUI::AddOptionGroup(const QString& group, CControlUI* control) {
    // operator[] creates a missing group. Adding the same control twice returns false.
    auto& list = m_optionGroups[group];
    if (list.contains(control))
        return false;
    list.push_back(control);
    return true;
}

QVector<CControlUI*> CPaintManagerUI::GetOptionGroup(const QString& group) const {
    return m_optionGroups.value(group);
}

void CPaintManagerUI::RemoveOptionGroup(const QString& group, CControlUI* control) {
    auto it = m_optionGroups.find(group);
    if (it == m_optionGroups.end())
        return;
    it->removeAll(control);
    // An emptied group is erased; GetOptionGroup still returns an empty vector for it.
    if (it->isEmpty())
        m_optionGroups.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() {
    m_optionGroups.clear();
}

// ---- notifications ----

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (!notifier || m_notifiers.contains(notifier))
        return false;
    m_notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    return m_notifiers.removeAll(notifier) > 0;
}

void CPaintManagerUI::deliver(TNotifyUI& msg) {
    // A copy: a notifier may add or remove notifiers while we deliver.
    const QVector<INotifyUI*> list = m_notifiers;
    for (INotifyUI* n : list) {
        // Skips a notifier that an earlier notifier removed during this delivery. A notifier added
        // meanwhile receives messages from the next one on.
        if (m_notifiers.contains(n))
            n->Notify(msg);
    }
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    // A timestamp is filled in only when the caller left it at 0. The mouse position is always
    // overwritten, in host coordinates, when there is a host.
    if (msg.dwTimestamp == 0)
        msg.dwTimestamp = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    if (m_host)
        msg.ptMouse = m_host->mapFromGlobal(QCursor::pos());
    if (!async) {
        deliver(msg);
        return;
    }
    QPointer<QWidget> sender(msg.pSender);
    // hadSender tells a message sent with no sender, which is always delivered, from one whose
    // sender has since been destroyed.
    const bool hadSender = msg.pSender != nullptr;
    // The queued lambda keeps its own copy, since msg belongs to the caller and may be gone by
    // then.
    TNotifyUI copy = msg;
    QPointer<CPaintManagerUI> self(this);
    QTimer::singleShot(0, this, [self, sender, hadSender, copy]() mutable {
        if (!self || (hadSender && !sender))
            return;  // the sender is gone: drop it
        self->deliver(copy);
    });
}

void CPaintManagerUI::SendNotify(CControlUI* control, const QString& type, WPARAM wParam,
                                 LPARAM lParam, bool async) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
    if (!filter || m_filters.contains(filter))
        return false;
    m_filters.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
    return m_filters.removeAll(filter) > 0;
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Filters are asked in the order they were added, over a copy so a filter can remove itself.
    // The first filter that sets handled wins, and result is left untouched when none does.
    const QVector<IMessageFilterUI*> list = m_filters;
    for (IMessageFilterUI* f : list) {
        bool handled = false;
        const LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            result = r;
            return true;
        }
    }
    return false;
}

// ---- timers ----

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapse) {
    if (!control)
        return false;
    // Setting an existing (control, id) pair restarts its timer with the new interval instead of
    // adding another. An elapse of 0 becomes 1 ms. The QTimer is a child of the manager.
    const TimerKey key{control, timerId};
    QTimer* t = m_timers.value(key, nullptr);
    if (!t) {
        t = new QTimer(this);
        m_timers.insert(key, t);
        connect(t, &QTimer::timeout, this,
                [this, control, timerId] { fireTimer(control, timerId); });
    }
    t->start(static_cast<int>(std::max<UINT>(1, elapse)));
    return true;
}

void CPaintManagerUI::fireTimer(CControlUI* control, UINT id) {
    // Drops a timeout that was already queued when the timer was killed.
    if (!m_timers.contains(TimerKey{control, id}))
        return;
    TEventUI ev;
    ev.Type = UIEVENT_TIMER;
    ev.pSender = control;
    ev.wParam = id;
    ev.lParam = 0;
    control->Event(ev);
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId) {
    QTimer* t = m_timers.take(TimerKey{control, timerId});
    if (!t)
        return false;
    t->stop();
    // deleteLater, not delete: the kill may come from inside this timer's own timeout, through
    // fireTimer and the control's event handler.
    t->deleteLater();
    return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it.key().control == control) {
            it.value()->stop();
            it.value()->deleteLater();
            // erase returns the next iterator, which keeps the loop valid while entries are
            // removed.
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    for (QTimer* t : m_timers) {
        t->stop();
        t->deleteLater();
    }
    m_timers.clear();
}

bool CPaintManagerUI::HasTimer(CControlUI* control, UINT timerId) const {
    return m_timers.contains(TimerKey{control, timerId});
}

CControlUI* CPaintManagerUI::GetFocus() const {
    QWidget* w = m_host ? m_host->focusWidget() : nullptr;
    // Walks up from Qt's focus widget to the nearest control below the host. That control is
    // returned only if it reports focus or holds Qt focus itself; otherwise the result is null,
    // with no further search.
    while (w && w != m_host) {
        if (auto* c = dynamic_cast<CControlUI*>(w))
            return c->IsFocused() || w->hasFocus() ? c : nullptr;
        w = w->parentWidget();
    }
    return nullptr;
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (!control)
        return;
    // Controls with NoFocus get ClickFocus first, because Qt's setFocus ignores widgets that
    // cannot take focus.
    if (control->focusPolicy() == Qt::NoFocus)
        control->setFocusPolicy(Qt::ClickFocus);
    control->setFocus(Qt::OtherFocusReason);
}

// ---- pictures ----

QString CPaintManagerUI::ResolveFile(const QString& name) const {
    QString n = platform::NormalizeRelativePath(name);
    if (QFileInfo(n).isAbsolute())
        return n;
    // The resource manager is asked with the name as given and may redirect it. Anything still
    // relative is prefixed with the resource path.
    const QString res = CResourceManager::GetInstance()->GetImagePath(name);
    if (!res.isEmpty())
        n = platform::NormalizeRelativePath(res);
    if (QFileInfo(n).isAbsolute())
        return n;
    return s_resourcePath + n;
}

qreal CPaintManagerUI::GetDrawScale() const {
    const qreal ratio = m_host ? m_host->devicePixelRatioF() : qApp->devicePixelRatio();
    // Example: 144 DPI on a screen of ratio 1.0 gives 1.5, and 96 DPI on ratio 2.0 gives 2.0.
    return m_dpi.Factor() * ratio;
}

TImagePtr CPaintManagerUI::GetImageEx(const QString& name, DWORD mask) {
    if (name.isEmpty())
        return nullptr;
    const bool hiRes = GetDrawScale() > 1.0;
    QHash<QString, TImagePtr>& images = hiRes ? m_imagesHi : m_images;
    // A mask is part of the key in hex: mask 0xFF00FF on "bg.png" gives "bg.png#ff00ff". The same
    // file with a mask and without one is cached twice.
    const QString key = mask ? name + QLatin1Char('#') + QString::number(mask, 16) : name;
    auto it = images.find(key);
    if (it != images.end())
        return it.value();
    const QString path = ResolveFile(name);
    auto info = std::make_shared<TImageInfo>();
    if (hiRes) {
        const QFileInfo fi(path);
        const QString hi = fi.path() + QLatin1Char('/') + fi.completeBaseName() +
                           QStringLiteral("@2x.") + fi.suffix();
        if (QFileInfo::exists(hi)) {
            QImageReader r(hi);
            info->image = r.read();
            info->scale = 2;
        }
    }
    if (info->image.isNull()) {
        QImageReader r(path);
        info->image = r.read();
        info->scale = 1;
    }
    if (info->image.isNull()) {
        platform::DebugLine(QStringLiteral("UI: cannot load picture \"%1\"").arg(name));
        // The null entry makes later calls return null from the cache until the tables are
        // cleared.
        images.insert(key, nullptr);  // do not retry every paint
        return nullptr;
    }
    info->image = info->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (mask) {
        // Pixels of the mask colour become transparent.
        QImage img = info->image.convertToFormat(QImage::Format_ARGB32);
        const QRgb m = mask | 0xFF000000u;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] | 0xFF000000u) == m)
                    line[x] = 0;
        }
        info->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    images.insert(key, info);
    return info;
}

TImagePtr CPaintManagerUI::AddImage(const QString& name, const QImage& image, DWORD mask) {
    auto info = std::make_shared<TImageInfo>();
    info->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString key = mask ? name + QLatin1Char('#') + QString::number(mask, 16) : name;
    // Inserted into both tables, so it is found at any draw scale. The key includes the mask, so
    // RemoveImage needs "name#mask" to drop a masked entry.
    m_images.insert(key, info);
    m_imagesHi.insert(key, info);
    return info;
}

void CPaintManagerUI::RemoveImage(const QString& name) {
    m_images.remove(name);
    m_imagesHi.remove(name);
}
void CPaintManagerUI::RemoveAllImages() {
    m_images.clear();
    m_imagesHi.clear();
    m_imageCache.Clear();
}

const TDrawInfo& CPaintManagerUI::GetDrawInfo(const QString& imageString) {
    auto it = m_drawInfos.find(imageString);
    // Each distinct image string is parsed once; later calls return the stored result.
    if (it == m_drawInfos.end())
        it = m_drawInfos.insert(imageString, ParseImageString(imageString));
    return it.value();
}

// ---- fonts ----

void CPaintManagerUI::AddFont(int id, const QString& face, int size, bool bold, bool underline,
                              bool italic) {
    m_fonts.insert(id, TFontInfo{face, size, bold, underline, italic});
}

void CPaintManagerUI::SetDefaultFont(const QString& face, int size, bool bold, bool underline,
                                     bool italic) {
    m_defaultFont = TFontInfo{face, size, bold, underline, italic};
}

void CPaintManagerUI::RemoveAllFonts() {
    m_fonts.clear();
}

TFontInfo CPaintManagerUI::GetFontInfo(int id) const {
    // An unknown id, including -1, gives the default font.
    return m_fonts.value(id, m_defaultFont);
}

QFont CPaintManagerUI::GetFont(int id) const {
    const TFontInfo fi = m_fonts.value(id, m_defaultFont);
    QFont f;
    QString face = fi.sFontName;
    const QString langFace = CResourceManager::GetInstance()->GetLanguageFace();
    QStringList families;
    // Families are tried in order: the font's face, the language's face, then the fixed fallbacks.
    if (!face.isEmpty())
        families << face;
    if (!langFace.isEmpty())
        families << langFace;
    families << QStringLiteral("Noto Sans") << QStringLiteral("Noto Sans CJK SC")
             << QStringLiteral("DejaVu Sans");
    f.setFamilies(families);
    // Example: size 14 at 144 DPI gives 2064/96 = 21 pixels. At least 1 is used.
    f.setPixelSize(std::max(1, m_dpi.Scale(fi.iSize)));
    f.setBold(fi.bBold);
    f.setUnderline(fi.bUnderline);
    f.setItalic(fi.bItalic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void CPaintManagerUI::AddDefaultAttributeList(const QString& controlName, const QString& attrList) {
    // Keys are lowercased, so "Button" and "button" share one list.
    m_defaultAttrs.insert(controlName.toLower(), attrList);
}

QString CPaintManagerUI::GetDefaultAttributeList(const QString& controlName) const {
    return m_defaultAttrs.value(controlName.toLower());
}

void CPaintManagerUI::RemoveAllDefaultAttributeList() {
    m_defaultAttrs.clear();
}

void CPaintManagerUI::ReloadText() {
    if (m_root) {
        // The layout runs synchronously so new text widths take effect at once.
        m_root->ReloadText();
        NeedUpdate();
        UpdateLayout();
    }
}

bool CPaintManagerUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && m_root) {
        // A resize lays out at once; a show does so only when a layout is still pending. The event
        // always continues to the host.
        if (event->type() == QEvent::Resize) {
            UpdateLayout();
        } else if (event->type() == QEvent::Show && m_updatePending) {
            UpdateLayout();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
