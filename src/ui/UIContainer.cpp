/*
 * Keeps an ordered list of child controls and lays them out inside the container's rectangle,
 * minus the inset. SetPos is the centre of it: it asks the virtual LayoutChildren to place the
 * children inside a content rectangle shifted by the scroll position, then lets ProcessScrollBars
 * show, hide and size the bars from the returned content size. If that changes a bar's visibility
 * or position, SetPos lays out once more. m_bScrollProcess stops scroll-bar callbacks from
 * starting a layout while the bars are being set. The vertical and horizontal layouts share the
 * BoxLayout template, and the tab layout lays out and shows only its selected child.
 */
#include "ui/UIContainer.h"

#include <algorithm>

#include "ui/UIManager.h"
#include "ui/UIScrollBar.h"

namespace ui {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // Children are QWidget children and go with us; make sure they leave the
    // manager's tables first (their own destructors do that).
    m_items.clear();
}

QString CContainerUI::GetClass() const {
    return QStringLiteral("ContainerUI");
}

void* CContainerUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Container") || name == QLatin1String("IContainer"))
        return this;
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    // Out-of-range indices, including -1, give nullptr, so callers can pass an unset selection
    // such as m_iCurSel straight in.
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    return static_cast<int>(m_items.indexOf(control));
}

// newIndex must be an existing position. QVector::move takes the element out and reinserts it, so
// moving index 0 to 2 in [a,b,c] gives [b,c,a].
bool CContainerUI::SetItemIndex(CControlUI* control, int newIndex) {
    const int old = GetItemIndex(control);
    if (old < 0 || newIndex < 0 || newIndex >= m_items.size())
        return false;
    m_items.move(old, newIndex);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// Rejects null, the container itself and a child already present; index may equal the count, which
// appends.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (control == nullptr || control == this || m_items.contains(control))
        return false;
    if (index < 0 || index > m_items.size())
        return false;
    // Parenting comes before SetManager so the child is already a widget child when it joins the
    // manager. Raising the vertical scroll bar afterwards keeps it stacked above the new child.
    control->setParent(this);
    if (!m_bMouseChildEnabled)
        control->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Init is requested only when a manager is attached; a detached tree is initialised later
    // through SetManager.
    control->SetManager(m_pManager, this, m_pManager != nullptr);
    m_items.insert(index, control);
    if (m_pVScroll)
        m_pVScroll->raise();
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int i = GetItemIndex(control);
    if (i < 0)
        return false;
    return RemoveAt(i, doNotDestroy);
}

// The child leaves m_items before the manager reaps its subtree. It is deleted only when
// doNotDestroy is false and auto-destroy is on; otherwise it is hidden and unparented, and the
// caller owns it.
bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* c = GetItemAt(index);
    if (c == nullptr)
        return false;
    m_items.removeAt(index);
    if (m_pManager)
        m_pManager->ReapTree(c);
    if (!doNotDestroy && m_bAutoDestroy) {
        delete c;
    } else {
        c->hide();
        c->setParent(nullptr);
    }
    NeedUpdate();
    return true;
}

// Removing from the back keeps the remaining indices valid. Each removal goes through the virtual
// RemoveAt, so a subclass that overrides RemoveAt sees every child.
void CContainerUI::RemoveAll() {
    while (!m_items.isEmpty())
        RemoveAt(static_cast<int>(m_items.size()) - 1);
}

// Marks the widget as painting every pixel only when the base colour's alpha byte is 0xFF, each
// state colour is unset (0) or also opaque, and the corners are square. For example, 0xFF1E2128
// counts as opaque but 0x801E2128 does not.
void CContainerUI::OnBackgroundChanged() {
    auto opaque = [](DWORD c) { return (c >> 24) == 0xFF; };
    auto opaqueOrUnset = [&](DWORD c) { return c == 0 || opaque(c); };
    const bool covers = opaque(m_dwBackColor) && opaqueOrUnset(m_dwBackColor2) &&
                        opaqueOrUnset(m_dwHotBkColor) && opaqueOrUnset(m_dwPushedBkColor) &&
                        opaqueOrUnset(m_dwDisabledBkColor) && m_cxyBorderRound.isNull();
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

// The combined draw is tried only when no state colour could replace the base colour. The flag it
// leaves is read by PaintBkImage later in the same paint.
void CContainerUI::PaintBkColor(QPainter& p) {
    // An opaque colour with a picture over it is one ready opaque picture,
    // copied rather than filled and then blended at every repaint.
    m_bBkImageDrawn =
        testAttribute(Qt::WA_OpaquePaintEvent) && m_dwBackColor2 == 0 && m_dwHotBkColor == 0 &&
        m_dwPushedBkColor == 0 && m_dwDisabledBkColor == 0 &&
        CRenderEngine::DrawBackground(p, m_pManager, m_rcItem, m_sBkImage, m_dwBackColor);
    if (!m_bBkImageDrawn)
        CControlUI::PaintBkColor(p);
}

// Clears the flag so the next paint decides again; this relies on PaintBkColor running first in
// each paint.
void CContainerUI::PaintBkImage(QPainter& p) {
    if (m_bBkImageDrawn) {
        m_bBkImageDrawn = false;
        return;
    }
    CControlUI::PaintBkImage(p);
}

// Scales by the manager's DPI; without a manager the raw margins are returned.
TMargins CContainerUI::GetInset() const {
    return m_pManager ? m_pManager->GetDPIObj()->Scale(m_rcInset) : m_rcInset;
}
void CContainerUI::SetInset(const TMargins& m) {
    m_rcInset = m;
    NeedUpdate();
}
int CContainerUI::GetChildPadding() const {
    return Scale(m_iChildPadding);
}
void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}
// A child stays transparent to the mouse when it is itself mouse-disabled, even after children are
// re-enabled here.
void CContainerUI::SetMouseChildEnabled(bool enable) {
    m_bMouseChildEnabled = enable;
    for (CControlUI* c : m_items)
        c->setAttribute(Qt::WA_TransparentForMouseEvents, !enable || !c->IsMouseEnabled());
}

// New bars start hidden and appear only when ProcessScrollBars finds overflow. Passing false
// deletes an existing bar.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
    if (vertical && !m_pVScroll) {
        m_pVScroll = new CScrollBarUI();
        m_pVScroll->setParent(this);
        m_pVScroll->SetOwner(this);
        m_pVScroll->SetManager(m_pManager, this, false);
        m_pVScroll->SetVisible(false);
    } else if (!vertical && m_pVScroll) {
        delete m_pVScroll;
        m_pVScroll = nullptr;
    }
    if (horizontal && !m_pHScroll) {
        m_pHScroll = new CScrollBarUI();
        m_pHScroll->setParent(this);
        m_pHScroll->SetHorizontal(true);
        m_pHScroll->SetOwner(this);
        m_pHScroll->SetManager(m_pManager, this, false);
        m_pHScroll->SetVisible(false);
    } else if (!horizontal && m_pHScroll) {
        delete m_pHScroll;
        m_pHScroll = nullptr;
    }
    NeedUpdate();
}

// A hidden or absent bar reports 0, so layout applies no offset on that axis.
QSize CContainerUI::GetScrollPos() const {
    return {m_pHScroll && m_pHScroll->IsVisible() ? m_pHScroll->GetScrollPos() : 0,
            m_pVScroll && m_pVScroll->IsVisible() ? m_pVScroll->GetScrollPos() : 0};
}

QSize CContainerUI::GetScrollRange() const {
    return {m_pHScroll && m_pHScroll->IsVisible() ? m_pHScroll->GetScrollRange() : 0,
            m_pVScroll && m_pVScroll->IsVisible() ? m_pVScroll->GetScrollRange() : 0};
}

// The flag keeps callbacks raised while the bars take their new positions from triggering a layout
// for each bar; a single relayout follows through OnScrollBarChanged.
void CContainerUI::SetScrollPos(QSize pos) {
    m_bScrollProcess = true;
    if (m_pVScroll && m_pVScroll->IsVisible())
        m_pVScroll->SetScrollPos(pos.height());
    if (m_pHScroll && m_pHScroll->IsVisible())
        m_pHScroll->SetScrollPos(pos.width());
    m_bScrollProcess = false;
    OnScrollBarChanged();
}

// One line is 30 pixels before DPI scaling.
void CContainerUI::LineUp() {
    SetScrollPos({GetScrollPos().width(), GetScrollPos().height() - Scale(30)});
}
void CContainerUI::LineDown() {
    SetScrollPos({GetScrollPos().width(), GetScrollPos().height() + Scale(30)});
}
// A page is the view height less one line, at least 1. For example, a height of 200 at scale 1
// moves 170.
void CContainerUI::PageUp() {
    SetScrollPos({GetScrollPos().width(),
                  GetScrollPos().height() - std::max(1, m_rcItem.height() - Scale(30))});
}
void CContainerUI::PageDown() {
    SetScrollPos({GetScrollPos().width(),
                  GetScrollPos().height() + std::max(1, m_rcItem.height() - Scale(30))});
}

// Vertical only, and a no-op while the vertical bar is hidden. Child positions already include the
// scroll offset, so the position shifts by the overflow: view top 100 and control top 60 scrolls
// up by 40.
void CContainerUI::EnsureVisible(CControlUI* control) {
    if (!control || !m_pVScroll || !m_pVScroll->IsVisible())
        return;
    const QRect view = ContentRect(m_rcItem, true);
    const QRect r = control->GetPos();
    QSize pos = GetScrollPos();
    if (r.top() < view.top())
        pos.setHeight(pos.height() - (view.top() - r.top()));
    else if (r.bottom() > view.bottom())
        pos.setHeight(pos.height() + (r.bottom() - view.bottom()));
    SetScrollPos(pos);
}

// Relays out at the current rectangle so children move with the new scroll position. It is
// suppressed while this container is setting its bars itself.
void CContainerUI::OnScrollBarChanged() {
    if (m_bScrollProcess)
        return;
    SetPos(m_rcItem, true);
}

// Children get this container as parent, while the scroll bars are never re-initialised. The base
// call comes last, after the subtree.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    for (CControlUI* c : m_items)
        c->SetManager(manager, this, init);
    if (m_pVScroll)
        m_pVScroll->SetManager(manager, this, false);
    if (m_pHScroll)
        m_pHScroll->SetManager(manager, this, false);
    CControlUI::SetManager(manager, parent, init);
}

// For hit tests, data must point to a QPoint. The scroll bars are tried before the children, and
// the children are tried from last to first, so the one stacked on top wins.
CControlUI* CContainerUI::FindControl(FindProc proc, void* data, UINT flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    if ((flags & UIFIND_HITTEST) && !m_rcItem.contains(*static_cast<QPoint*>(data)))
        return nullptr;
    if (flags & UIFIND_ME_FIRST) {
        if (CControlUI* c = CControlUI::FindControl(proc, data, flags))
            return c;
    }
    if (!(flags & UIFIND_HITTEST) || m_bMouseChildEnabled) {
        if (flags & UIFIND_HITTEST) {
            for (CScrollBarUI* sb : {m_pVScroll, m_pHScroll})
                if (sb)
                    if (CControlUI* c = sb->FindControl(proc, data, flags))
                        return c;
        }
        const bool topFirst = (flags & UIFIND_TOP_FIRST) || (flags & UIFIND_HITTEST);
        const int n = static_cast<int>(m_items.size());
        for (int k = 0; k < n; ++k) {
            CControlUI* item = m_items[topFirst ? n - 1 - k : k];
            if (CControlUI* c = item->FindControl(proc, data, flags))
                return c;
        }
    }
    // With ME_FIRST the container was already tried before its children, so it is not tried again.
    if (flags & UIFIND_ME_FIRST)
        return nullptr;
    return CControlUI::FindControl(proc, data, flags);
}

void CContainerUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
}
void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
}
void CContainerUI::SetEnabled(bool enable) {
    CControlUI::SetEnabled(enable);
}

void CContainerUI::ReloadText() {
    CControlUI::ReloadText();
    for (CControlUI* c : m_items)
        c->ReloadText();
}

// Subtracts the scaled inset. When withScrollBars is set, it also subtracts the width or height of
// each visible bar.
QRect CContainerUI::ContentRect(const QRect& rc, bool withScrollBars) const {
    const TMargins in = GetInset();
    const int b = Scale(m_nBorderSize);
    QRect r = rc.adjusted(in.left, in.top, -in.right, -in.bottom);
    Q_UNUSED(b);
    if (withScrollBars) {
        if (m_pVScroll && m_pVScroll->IsVisible())
            r.setRight(r.right() - m_pVScroll->GetFixedWidth());
        if (m_pHScroll && m_pHScroll->IsVisible())
            r.setBottom(r.bottom() - m_pHScroll->GetFixedHeight());
    }
    return r;
}

void CContainerUI::SetPos(const QRect& rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    // With no children and no bars there is nothing to lay out beyond the base placement.
    if (m_items.isEmpty() && !m_pVScroll && !m_pHScroll)
        return;
    QRect content = ContentRect(m_rcItem, true);
    const QSize scroll = GetScrollPos();
    // Translating by the scroll position moves children up when scrolled down; a vertical offset
    // of 50 draws a child at content top minus 50.
    QSize needed = LayoutChildren(content.translated(-scroll.width(), -scroll.height()));
    if (m_pVScroll || m_pHScroll) {
        const bool vBefore = m_pVScroll && m_pVScroll->IsVisible();
        const bool hBefore = m_pHScroll && m_pHScroll->IsVisible();
        ProcessScrollBars(m_rcItem, needed);
        const bool vAfter = m_pVScroll && m_pVScroll->IsVisible();
        const bool hAfter = m_pHScroll && m_pHScroll->IsVisible();
        const QSize scroll2 = GetScrollPos();
        // Showing or hiding a bar changes the content width or height, and hiding resets its
        // position to 0. The layout is therefore redone once, with the bars as they now are.
        if (vBefore != vAfter || hBefore != hAfter || scroll2 != scroll) {
            content = ContentRect(m_rcItem, true);
            needed = LayoutChildren(content.translated(-scroll2.width(), -scroll2.height()));
            ProcessScrollBars(m_rcItem, needed);
        }
    }
    // Float children are placed last, from the container's unscrolled top-left.
    for (CControlUI* c : m_items)
        if (c->IsVisible() && c->IsFloat())
            SetFloatPos(c);
}

// The view excludes the bars, so overflow is measured against the full inset area. For example,
// needed 500 and view 300 gives range 200 and page 300.
void CContainerUI::ProcessScrollBars(const QRect& rc, QSize needed) {
    const QRect view = ContentRect(rc, false);
    if (m_pVScroll) {
        const int range = needed.height() - view.height();
        if (range > 0) {
            m_pVScroll->SetVisible(true);
            m_bScrollProcess = true;
            m_pVScroll->SetScrollRange(range);
            m_pVScroll->SetPageSize(view.height());
            m_bScrollProcess = false;
            const int w = m_pVScroll->GetFixedWidth();
            // QRect's right edge is inclusive, so right()+1-w puts a bar w wide flush against the
            // edge.
            m_pVScroll->SetPos(QRect(rc.right() + 1 - w, rc.top(), w, rc.height()));
            m_pVScroll->raise();
        } else if (m_pVScroll->IsVisible()) {
            m_bScrollProcess = true;
            m_pVScroll->SetScrollPos(0);
            m_bScrollProcess = false;
            m_pVScroll->SetVisible(false);
        }
    }
    if (m_pHScroll) {
        const int range = needed.width() - view.width();
        if (range > 0) {
            m_pHScroll->SetVisible(true);
            m_bScrollProcess = true;
            m_pHScroll->SetScrollRange(range);
            m_pHScroll->SetPageSize(view.width());
            m_bScrollProcess = false;
            const int h = m_pHScroll->GetFixedHeight();
            m_pHScroll->SetPos(QRect(rc.left(), rc.bottom() + 1 - h, rc.width(), h));
            m_pHScroll->raise();
        } else if (m_pHScroll->IsVisible()) {
            m_bScrollProcess = true;
            m_pHScroll->SetScrollPos(0);
            m_bScrollProcess = false;
            m_pHScroll->SetVisible(false);
        }
    }
}

// The float rectangle's top-left is an offset from the container, scaled by DPI. A positive fixed
// size wins; otherwise the float rectangle's width or height is used, with negatives treated as 0.
void CContainerUI::SetFloatPos(CControlUI* child) {
    const QRect f = child->GetFloatPos();
    const QPoint tl = m_rcItem.topLeft() + QPoint(Scale(f.left()), Scale(f.top()));
    int w = child->GetFixedWidth();
    int h = child->GetFixedHeight();
    if (w <= 0)
        w = Scale(std::max(0, f.width()));
    if (h <= 0)
        h = Scale(std::max(0, f.height()));
    child->SetPos(QRect(tl, QSize(w, h)));
}

// Size estimates that are positive replace the filled width or height, bounded by the child's
// min/max. The area's own size is returned, so a plain container reports no overflow.
QSize CContainerUI::LayoutChildren(const QRect& rc) {
    // Plain container: every child fills the content area (minus padding).
    for (CControlUI* c : m_items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        const TMargins p = c->GetPadding();
        QRect r = rc.adjusted(p.left, p.top, -p.right, -p.bottom);
        const QSize sz = c->EstimateSize(r.size());
        if (sz.width() > 0)
            r.setWidth(std::clamp(sz.width(), c->GetMinWidth(), c->GetMaxWidth()));
        if (sz.height() > 0)
            r.setHeight(std::clamp(sz.height(), c->GetMinHeight(), c->GetMaxHeight()));
        c->SetPos(r);
    }
    return rc.size();
}

// Names match without regard to case. The style attributes create their bar first if needed,
// keeping the other bar as it was.
void CContainerUI::SetAttribute(const QString& name, const QString& value) {
    const QString n = name.toLower();
    TMargins m;
    if (n == QLatin1String("inset")) {
        if (ParseMargins(value, &m))
            SetInset(m);
    } else if (n == QLatin1String("childpadding")) {
        SetChildPadding(value.toInt());
    } else if (n == QLatin1String("mousechild")) {
        SetMouseChildEnabled(ParseBool(value));
    } else if (n == QLatin1String("vscrollbar")) {
        EnableScrollBar(ParseBool(value), m_pHScroll != nullptr);
    } else if (n == QLatin1String("hscrollbar")) {
        EnableScrollBar(m_pVScroll != nullptr, ParseBool(value));
    } else if (n == QLatin1String("vscrollbarstyle")) {
        if (!m_pVScroll)
            EnableScrollBar(true, m_pHScroll != nullptr);
        m_pVScroll->ApplyAttributeList(value);
    } else if (n == QLatin1String("hscrollbarstyle")) {
        if (!m_pHScroll)
            EnableScrollBar(m_pVScroll != nullptr, true);
        m_pHScroll->ApplyAttributeList(value);
    } else if (n == QLatin1String("autodestroy")) {
        SetAutoDestroy(ParseBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// The wheel is consumed only while the vertical bar shows; wParam 0 scrolls up, any other value
// down. Otherwise the event goes to the base control.
void CContainerUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_SCROLLWHEEL && m_pVScroll && m_pVScroll->IsVisible()) {
        if (event.wParam == 0)
            LineUp();
        else
            LineDown();
        return;
    }
    CControlUI::DoEvent(event);
}

// ---- Vertical ----

QString CVerticalLayoutUI::GetClass() const {
    return QStringLiteral("VerticalLayoutUI");
}
void* CVerticalLayoutUI::GetInterface(const QString& name) {
    if (name == QLatin1String("VerticalLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

namespace {
// Shared by both box layouts: `main` is the axis children are stacked on.
struct Slot {
    CControlUI* c;
    int main;   // 0: adjustable
    int cross;  // 0: fill
    // Starts true for a non-positive estimate and is cleared when the child's min/max binds during
    // sharing.
    bool adjustable;
};

// Each visible, non-float child is estimated. A positive main size is fixed and clamped; otherwise
// the child shares the space left after fixed sizes, padding and gaps. Children are then placed in
// order along the main axis, and the size the content needs is returned.
template <bool Vertical>
QSize BoxLayout(const QVector<CControlUI*>& items, const QRect& rc, int childPadding) {
    // These lambdas map the main and cross axes to height and width for vertical stacking, and the
    // other way round for horizontal.
    auto mainOf = [](const QSize& s) { return Vertical ? s.height() : s.width(); };
    auto crossOf = [](const QSize& s) { return Vertical ? s.width() : s.height(); };
    auto minMain = [](CControlUI* c) { return Vertical ? c->GetMinHeight() : c->GetMinWidth(); };
    auto maxMain = [](CControlUI* c) { return Vertical ? c->GetMaxHeight() : c->GetMaxWidth(); };
    auto minCross = [](CControlUI* c) { return Vertical ? c->GetMinWidth() : c->GetMinHeight(); };
    auto maxCross = [](CControlUI* c) { return Vertical ? c->GetMaxWidth() : c->GetMaxHeight(); };
    const int avail = mainOf(rc.size());
    QVector<Slot> entries;
    entries.reserve(items.size());
    int fixed = 0;
    int adjustable = 0;
    for (CControlUI* c : items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        const TMargins p = c->GetPadding();
        const int padMain = Vertical ? p.top + p.bottom : p.left + p.right;
        const int padCross = Vertical ? p.left + p.right : p.top + p.bottom;
        const QSize sz = c->EstimateSize(Vertical ? QSize(rc.width() - padCross, avail)
                                                  : QSize(avail, rc.height() - padCross));
        Slot s{c, mainOf(sz), crossOf(sz), mainOf(sz) <= 0};
        if (!s.adjustable) {
            // Using max(min, max) as the upper bound keeps clamp's precondition when a max is
            // below its min; the min then wins.
            s.main = std::clamp(s.main, minMain(c), std::max(minMain(c), maxMain(c)));
            fixed += s.main;
        } else {
            ++adjustable;
        }
        fixed += padMain;
        entries.push_back(s);
    }
    if (!entries.isEmpty())
        fixed += childPadding * (static_cast<int>(entries.size()) - 1);
    // Share the remainder; an adjustable child whose min/max binds becomes fixed.
    int expand = 0;
    // Example: avail 300, one fixed child of 100 and two adjustable children give expand 100. If
    // one has max 60, it becomes fixed at 60, and the next pass gives the other (300-160)/1 = 140.
    // Passes are capped at four.
    for (int pass = 0; pass < 4 && adjustable > 0; ++pass) {
        // If fixed content already exceeds the space, adjustable children get 0 before their min
        // applies.
        expand = std::max(0, (avail - fixed) / adjustable);
        bool changed = false;
        for (Slot& s : entries) {
            if (!s.adjustable)
                continue;
            const int lo = minMain(s.c), hi = std::max(lo, maxMain(s.c));
            if (expand < lo || expand > hi) {
                s.main = std::clamp(expand, lo, hi);
                s.adjustable = false;
                fixed += s.main;
                --adjustable;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    // Integer division leaves a remainder. With 101 left for two children, expand is 50 and 1 is
    // left over.
    int remainder = adjustable > 0 ? std::max(0, (avail - fixed) - expand * adjustable) : 0;
    int pos = Vertical ? rc.top() : rc.left();
    int crossNeeded = 0;
    for (int i = 0; i < entries.size(); ++i) {
        Slot& s = entries[i];
        CControlUI* c = s.c;
        const TMargins p = c->GetPadding();
        int main = s.adjustable ? expand : s.main;
        // The leftover goes to the last child that is still adjustable, so the row still reaches
        // the far edge.
        if (s.adjustable && remainder > 0) {
            // Give rounding leftovers to the last adjustable children.
            bool lastAdjustable = true;
            for (int j = i + 1; j < entries.size(); ++j)
                if (entries[j].adjustable)
                    lastAdjustable = false;
            if (lastAdjustable) {
                main += remainder;
                remainder = 0;
            }
        }
        const int crossAvail =
            Vertical ? rc.width() - p.left - p.right : rc.height() - p.top - p.bottom;
        // A non-positive cross estimate fills the available cross size minus padding; the result
        // is then bounded by min/max.
        int cross = s.cross > 0 ? s.cross : crossAvail;
        cross = std::clamp(cross, minCross(c), std::max(minCross(c), maxCross(c)));
        QRect r;
        if (Vertical) {
            r = QRect(rc.left() + p.left, pos + p.top, cross, main);
            pos += p.top + main + p.bottom + childPadding;
            crossNeeded = std::max(crossNeeded, cross + p.left + p.right);
        } else {
            r = QRect(pos + p.left, rc.top() + p.top, main, cross);
            pos += p.left + main + p.right + childPadding;
            crossNeeded = std::max(crossNeeded, cross + p.top + p.bottom);
        }
        c->SetPos(r);
    }
    // pos has moved past one gap after the last child, so that gap is taken off. The cross size is
    // the widest child plus its padding.
    const int used =
        (Vertical ? pos - rc.top() : pos - rc.left()) - (entries.isEmpty() ? 0 : childPadding);
    return Vertical ? QSize(crossNeeded, used) : QSize(used, crossNeeded);
}
}  // namespace

QSize CVerticalLayoutUI::LayoutChildren(const QRect& rc) {
    return BoxLayout<true>(m_items, rc, GetChildPadding());
}

QString CHorizontalLayoutUI::GetClass() const {
    return QStringLiteral("HorizontalLayoutUI");
}
void* CHorizontalLayoutUI::GetInterface(const QString& name) {
    if (name == QLatin1String("HorizontalLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

QSize CHorizontalLayoutUI::LayoutChildren(const QRect& rc) {
    return BoxLayout<false>(m_items, rc, GetChildPadding());
}

// ---- Tab ----

QString CTabLayoutUI::GetClass() const {
    return QStringLiteral("TabLayoutUI");
}
void* CTabLayoutUI::GetInterface(const QString& name) {
    if (name == QLatin1String("TabLayout"))
        return this;
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

// The new child becomes the selection if its index matches "selectedid", or if nothing is
// selected, no id was given and the child is itself visible.
bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    const int pos = GetItemIndex(control);
    if (pos == m_iInitSel || (m_iCurSel == -1 && m_iInitSel < 0 && control->IsOwnVisible())) {
        if (m_iCurSel >= 0 && m_iCurSel < GetCount() && GetItemAt(m_iCurSel) != control)
            GetItemAt(m_iCurSel >= pos ? m_iCurSel + 1 : m_iCurSel)->SetVisible(false);
        m_iCurSel = pos;
        control->SetVisible(true);
    } else {
        // An insertion at or before the selection pushes it one index up.
        if (m_iCurSel != -1 && pos <= m_iCurSel)
            ++m_iCurSel;
        control->SetVisible(false);
    }
    return true;
}

// The index is read before removal, because the control is gone afterwards.
bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    // Resetting to -1 keeps SelectItem from returning early on an unchanged index. The page now at
    // that index, or the last one, is then selected: pages 0..3 with 3 removed selects 2.
    if (index == m_iCurSel) {
        m_iCurSel = -1;
        if (GetCount() > 0)
            SelectItem(std::min(index, GetCount() - 1));
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

// The base RemoveAll goes through RemoveAt, which this class does not override, so the selection
// is cleared here.
void CTabLayoutUI::RemoveAll() {
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index, bool triggerEvent) {
    if (index < 0 || index >= GetCount())
        return false;
    const int old = m_iCurSel;
    // Reselecting the current page returns true and sends nothing.
    if (index == old)
        return true;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i)
        m_items[i]->SetVisible(i == index);
    // Lay the new page out at once so it is ready to paint.
    if (!m_rcItem.isEmpty())
        SetPos(m_rcItem, true);
    NeedUpdate();
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_TABSELECT),
                               static_cast<WPARAM>(index), old);
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool triggerEvent) {
    return SelectItem(GetItemIndex(control), triggerEvent);
}

void CTabLayoutUI::SetAttribute(const QString& name, const QString& value) {
    if (name.compare(QLatin1String("selectedid"), Qt::CaseInsensitive) == 0) {
        // The value is kept so pages added later can match it in AddAt. If the page already
        // exists, it is selected now; a negative value is rejected by SelectItem.
        m_iInitSel = value.toInt();
        if (m_iInitSel < GetCount())
            SelectItem(m_iInitSel);
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

// Only the selected page is placed. Its positive estimates replace the filled size without min/max
// bounds, and the area's size is returned.
QSize CTabLayoutUI::LayoutChildren(const QRect& rc) {
    CControlUI* c = GetItemAt(m_iCurSel);
    if (c == nullptr)
        return rc.size();
    const TMargins p = c->GetPadding();
    QRect r = rc.adjusted(p.left, p.top, -p.right, -p.bottom);
    const QSize sz = c->EstimateSize(r.size());
    if (sz.width() > 0)
        r.setWidth(sz.width());
    if (sz.height() > 0)
        r.setHeight(sz.height());
    c->SetPos(r);
    return rc.size();
}

}  // namespace ui
