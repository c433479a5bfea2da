/*
 * Provides the frameless window base and the skin-built window on top of QWidget. CWindowWnd
 * chooses Qt window flags from the style bits, forwards platform messages through a MessageWindow
 * into the virtual HandleMessage, runs modally in a nested QEventLoop whose result Close writes
 * through m_modalResult, and calls OnFinalMessage once the window has closed. WindowImplBase
 * builds its controls from the skin in OnCreate and hands them to its paint manager. It turns
 * clicks on the named caption buttons into system commands and handles caption dragging, the
 * default button, Escape and DPI changes. Calls go Create (which runs OnCreate and then sizes and
 * places the window), then ShowWindow or ShowModal, then Close.
 */
#include "ui/UIWindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/Debug.h"
#include "ui/UIButton.h"
#include "ui/UIControl.h"

namespace ui {

CWindowWnd::CWindowWnd() {
    // Qt never deletes the window on close; OnFinalMessage is where its owner decides what happens
    // to it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Quitting a running loop lets a pending ShowModal return; its QPointer then sees the window gone
// and touches no members.
CWindowWnd::~CWindowWnd() {
    if (m_msg)
        m_msg->BeginClose();
    if (m_loop)
        m_loop->quit();
}

bool CWindowWnd::Create(QWidget* owner, const QString& name, UINT style, UINT exStyle, int x, int y,
                        int cx, int cy) {
    // A second Create changes nothing and returns false.
    if (m_created)
        return false;
    m_owner = owner;
    if (style & UI_WNDSTYLE_CHILD) {
        setParent(owner);
    } else {
        // Precedence: popup, then tool, then dialog, otherwise a normal window; every top-level
        // window is frameless.
        Qt::WindowFlags flags = Qt::FramelessWindowHint;
        if (exStyle & UI_WNDSTYLE_EX_POPUP)
            flags |= Qt::Popup;
        else if (exStyle & UI_WNDSTYLE_EX_TOOLWINDOW)
            flags |= Qt::Tool;
        else if (style & UI_WNDSTYLE_DIALOG)
            flags |= Qt::Dialog;
        else
            flags |= Qt::Window;
        if (exStyle & UI_WNDSTYLE_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        // The owner keeps the window above it; it is a top-level window still.
        setParent(owner ? owner->window() : nullptr, flags);
    }
    setObjectName(name);
    setWindowTitle(name);
    // The message window exists before OnCreate runs, so GetHWND returns its handle from then on
    // and each message reaches the virtual HandleMessage.
    m_msg = std::make_unique<platform::MessageWindow>(
        [this](std::uint32_t msg, platform::WParam w, platform::LParam l) {
            return HandleMessage(msg, w, l);
        });
    OnCreate();
    // OnCreate may already have resized the window (WindowImplBase applies the skin size);
    // explicit cx/cy override that only when both are given.
    QSize size = this->size();
    if (cx != UI_DEFAULT_POS && cy != UI_DEFAULT_POS)
        size = QSize(cx, cy);
    resize(size);
    // Both x and y are needed for an explicit position; otherwise the window is centred.
    if (x != UI_DEFAULT_POS && y != UI_DEFAULT_POS)
        move(x, y);
    else
        CenterWindow();
    m_created = true;
    return true;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!show) {
        hide();
        return;
    }
    // Showing again re-arms Close, which ignores calls while m_closing is set.
    m_closing = false;
    if (!takeFocus)
        setAttribute(Qt::WA_ShowWithoutActivating, true);
    QWidget::show();
    if (takeFocus) {
        raise();
        activateWindow();
    }
}

UINT CWindowWnd::ShowModal() {
    // A nested ShowModal on a window already running modally returns 0 at once.
    if (m_loop)
        return 0;  // already running modally
    UINT result = 0;
    QEventLoop loop;
    m_loop = &loop;
    m_modalResult = &result;
    m_closing = false;
    // Detects deletion of the window during the loop, e.g. by the destructor quitting it; then
    // only the local result is returned.
    QPointer<CWindowWnd> self(this);
    // Blocks only the owner's window when there is an owner, otherwise the whole application.
    setWindowModality(m_owner ? Qt::WindowModal : Qt::ApplicationModal);
    QWidget::show();
    raise();
    activateWindow();
    OnModalShown();
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return result;
    m_loop = nullptr;
    m_modalResult = nullptr;
    hide();
    // After a modal run OnFinalMessage runs synchronously here, unlike the deferred call in Close.
    setWindowModality(Qt::NonModal);
    OnFinalMessage();
    return result;
}

void CWindowWnd::Close(UINT code) {
    // Repeated closes (e.g. closeEvent after a close button) are ignored until the window is shown
    // again.
    if (m_closing)
        return;
    m_closing = true;
    m_closeCode = code;
    if (m_modalResult)
        *m_modalResult = code;
    // Modal: only the loop is quit; ShowModal itself hides the window and calls OnFinalMessage.
    if (m_loop) {
        m_loop->quit();
        return;
    }
    hide();
    QPointer<CWindowWnd> self(this);
    // OnFinalMessage runs on a later event loop turn, after the caller of Close has returned; the
    // QPointer skips it if the window was deleted meanwhile.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->OnFinalMessage();
    });
}

void CWindowWnd::CenterWindow() {
    QRect area;
    // Centres on the owner's visible frame, else on the primary screen's available area; with
    // neither, the position is left as it is.
    if (m_owner && m_owner->window()->isVisible()) {
        area = m_owner->window()->frameGeometry();
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            area = screen->availableGeometry();
    }
    if (area.isEmpty())
        return;
    QRect r(QPoint(0, 0), size());
    r.moveCenter(area.center());
    move(r.topLeft());
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    // Non-positive sizes are ignored.
    if (cx > 0 && cy > 0)
        resize(cx, cy);
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return platform::Send(GetHWND(), msg, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return platform::Post(GetHWND(), msg, wParam, lParam);
}

// Returns 1 for a handled message and 0 otherwise, so callers can tell them apart.
LRESULT CWindowWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_CLOSE:
            Close(static_cast<UINT>(wParam));
            return 1;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are masked off, e.g. 0xF061 matches SC_CLOSE
            // (0xF060).
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    Close(0);
                    return 1;
                case SC_MINIMIZE:
                    showMinimized();
                    return 1;
                case SC_MAXIMIZE:
                    showMaximized();
                    return 1;
                case SC_RESTORE:
                    showNormal();
                    return 1;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

// Ignoring the event stops Qt from hiding the window itself; Close does the hiding, or ends a
// modal loop with 0.
void CWindowWnd::closeEvent(QCloseEvent* e) {
    // A system close request ends the window (and its modal loop) with 0.
    e->ignore();
    Close(0);
}

// ---- WindowImplBase ----

WindowImplBase::WindowImplBase() {
    // The window paints its own background (paintEvent), and nothing where
    // an opaque root covers it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

// Removing the notifier first keeps notifications from reaching a window that is being destroyed.
WindowImplBase::~WindowImplBase() {
    m_pm.RemoveNotifier(this);
    // Controls go before the manager they refer to.
    if (CControlUI* root = m_pm.GetRoot())
        delete root;
}

// Runs inside Create, before Create applies the requested size and position.
void WindowImplBase::OnCreate() {
    m_pm.Init(this, objectName());
    QString file = GetSkinFile();
    const QString folder = GetSkinFolder();
    // The folder is prefixed only to file names; inline XML starting with '<' is used as given.
    // Example: "skins" and "main.xml" give "skins/main.xml".
    if (!folder.isEmpty() && !file.trimmed().startsWith(QLatin1Char('<')))
        file =
            folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + file;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(file, QString(), this, &m_pm);
    m_skinLoaded = root != nullptr;
    // Without a skin the window still gets a plain root with the same dark colour as paintEvent,
    // and SkinLoaded reports false.
    if (!root) {
        platform::DebugLine(QStringLiteral("UI: window %1 has no skin (%2)")
                                .arg(GetWindowClassName(), GetSkinFile()));
        root = new CControlUI();
        root->SetBkColor(0xFF15171C);
    }
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    QPointer<WindowImplBase> self(this);
    // The handler sends WINDOWINIT to the root when the paint manager invokes it; the QPointer
    // skips it if the window is already gone.
    m_pm.SetInitHandler([self] {
        if (self && self->m_pm.GetRoot())
            self->m_pm.SendNotify(self->m_pm.GetRoot(), QString::fromLatin1(DUI_MSGTYPE_WINDOWINIT),
                                  0, 0, true);
    });
    // The skin's initial size; Create keeps it unless explicit cx and cy are passed.
    const QSize init = m_pm.GetInitSize();
    if (init.width() > 0 && init.height() > 0)
        resize(init);
    const QSize minInfo = m_pm.GetMinInfo();
    if (minInfo.width() > 0 || minInfo.height() > 0)
        setMinimumSize(minInfo);
    // The caption buttons are for the pointer: the keyboard has Escape and
    // the desktop's own keys, and Tab moves between the window's buttons.
    for (const char* name : {"closebtn", "minbtn", "maxbtn", "restorebtn"})
        if (CControlUI* c = m_pm.FindControl(QString::fromLatin1(name)))
            c->SetKeyboardEnabled(false);
    {
        CControlUI* maxbtn = m_pm.FindControl(QStringLiteral("maxbtn"));
        CControlUI* restorebtn = m_pm.FindControl(QStringLiteral("restorebtn"));
        // The pair is managed only when both buttons exist and the skin shows one of them, so a
        // skin that hides both keeps them hidden.
        m_hasMaxRestore =
            maxbtn && restorebtn && (maxbtn->IsOwnVisible() || restorebtn->IsOwnVisible());
    }
    UpdateMaxRestoreButtons();
    // InitWindow runs last, once every control exists and the max/restore buttons match the window
    // state.
    InitWindow();
}

void WindowImplBase::SetDPI(int dpi) {
    m_pm.SetDPI(dpi);
    const QSize init = m_pm.GetInitSize();
    if (init.width() > 0 && init.height() > 0)
        resize(init);
    m_pm.UpdateLayout();
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    if (msg.sType == QLatin1String(DUI_MSGTYPE_CLICK))
        OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    if (!msg.pSender)
        return;
    const QString name = msg.pSender->GetName();
    // Only closebtn calls Close directly; the others go through HandleMessage, so an override of
    // it sees them.
    if (name == QLatin1String("closebtn"))
        Close(0);
    else if (name == QLatin1String("minbtn"))
        HandleMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (name == QLatin1String("maxbtn"))
        HandleMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (name == QLatin1String("restorebtn"))
        HandleMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

CControlUI* WindowImplBase::CreateControl(const QString&) {
    return nullptr;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

// Order: the paint manager's pre-handler, then DPI changes, then HandleCustomMessage, then the
// base commands.
LRESULT WindowImplBase::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (m_pm.PreMessageHandler(msg, wParam, lParam, result))
        return result;
    if (msg == WM_DPICHANGED) {
        // wParam: the new DPI in the low word; lParam: a QRect* suggestion or 0.
        m_pm.SetDPI(static_cast<int>(wParam & 0xFFFF));
        m_pm.ResetDPIAssets();
        // A non-zero lParam is read as a pointer to a QRect, which must stay alive during the
        // call.
        if (lParam != 0)
            setGeometry(*reinterpret_cast<const QRect*>(lParam));
        else if (m_pm.GetInitSize().isValid() && !m_pm.GetInitSize().isEmpty())
            resize(m_pm.GetInitSize());
        m_pm.UpdateLayout();
        return 0;
    }
    bool handled = false;
    result = HandleCustomMessage(msg, wParam, lParam, handled);
    if (handled)
        return result;
    return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

void WindowImplBase::UpdateMaxRestoreButtons() {
    CControlUI* maxbtn = m_pm.FindControl(QStringLiteral("maxbtn"));
    CControlUI* restorebtn = m_pm.FindControl(QStringLiteral("restorebtn"));
    if (!maxbtn || !restorebtn || !m_hasMaxRestore)
        return;
    // Shows maximise when the window is normal and restore when it is maximised.
    const bool maximized = isMaximized();
    maxbtn->SetVisible(!maximized);
    restorebtn->SetVisible(maximized);
}

void WindowImplBase::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange)
        UpdateMaxRestoreButtons();
    CWindowWnd::changeEvent(e);
}

void WindowImplBase::resizeEvent(QResizeEvent* e) {
    CWindowWnd::resizeEvent(e);
    // WINDOWSIZE carries the new width and height as its two parameters.
    if (m_pm.GetRoot())
        m_pm.SendNotify(m_pm.GetRoot(), QString::fromLatin1(DUI_MSGTYPE_WINDOWSIZE), width(),
                        height());
}

bool WindowImplBase::InCaption(const QPoint& pt) const {
    return m_pm.IsCaptionPoint(pt);
}

void WindowImplBase::mousePressEvent(QMouseEvent* e) {
    // Only a left press in the caption of a non-maximised window drags; a system move is
    // preferred, except on the offscreen platform or when it fails.
    if (e->button() == Qt::LeftButton && InCaption(e->position().toPoint()) && !isMaximized()) {
        if (windowHandle() && QGuiApplication::platformName() != QLatin1String("offscreen") &&
            windowHandle()->startSystemMove()) {
            return;
        }
        m_dragging = true;
        // Example: pointer at (500,300) and frame at (400,250) give offset (100,50); moving the
        // pointer to (520,310) moves the frame to (420,260).
        m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    CWindowWnd::mousePressEvent(e);
}

void WindowImplBase::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    CWindowWnd::mouseMoveEvent(e);
}

void WindowImplBase::mouseReleaseEvent(QMouseEvent* e) {
    // Any release ends a manual drag.
    m_dragging = false;
    CWindowWnd::mouseReleaseEvent(e);
}

CButtonUI* WindowImplBase::GetDefaultButton() const {
    if (!m_pm.GetRoot())
        return nullptr;
    // Only CControlUI has its own meta-object: findChildren<CButtonUI*>
    // would hand out every control.
    for (CControlUI* c : m_pm.GetRoot()->findChildren<CControlUI*>()) {
        auto* b = dynamic_cast<CButtonUI*>(c);
        if (b && b->IsDefault() && b->IsVisible() && b->IsEnabled())
            return b;
    }
    return nullptr;
}

void WindowImplBase::OnModalShown() {
    if (CButtonUI* b = GetDefaultButton()) {
        // The default button gets a tab focus policy so it can hold keyboard focus and show its
        // focus mark.
        b->setFocusPolicy(Qt::TabFocus);
        b->SetFocusVisible(true);
        b->setFocus(Qt::TabFocusReason);
    }
    // An activation asked for before the window was mapped can be lost:
    // ask again once the event loop runs, so the keys come here.
    QPointer<WindowImplBase> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && !self->isActiveWindow())
            self->activateWindow();
    });
}

void WindowImplBase::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Escape closes only modal windows and only without modifiers; otherwise it passes to the base
    // handler.
    if (e->key() == Qt::Key_Escape && IsModal() && e->modifiers() == Qt::NoModifier) {
        Close(0);
        return;
    }
    // Enter with no usable default button falls through to the base handler.
    if (enter) {
        if (CButtonUI* b = GetDefaultButton()) {
            b->Activate();
            return;
        }
    }
    CWindowWnd::keyPressEvent(e);
}

void WindowImplBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // WA_OpaquePaintEvent means Qt does not clear the window first, so the whole rectangle is
    // filled with the dark background here.
    p.fillRect(rect(), QColor(0x15, 0x17, 0x1C));
}

bool WindowImplBase::eventFilter(QObject* watched, QEvent* event) {
    return CWindowWnd::eventFilter(watched, event);
}

}  // namespace ui
