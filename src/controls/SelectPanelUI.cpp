/*
 * Implements the select panel. Key buttons added as children are flagged as painted by the parent,
 * and unflagged when removed without being destroyed, so paintEvent draws them in one painter pass
 * after the panel itself. Mouse events drive a two-stage rubber band. A press arms it, and a move
 * away from the anchor starts selecting and updates the band. The release sets every key's
 * selection from its overlap with the band and sends click_select_end.
 */
#include "controls/SelectPanelUI.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "controls/DeviceKeyButtonUI.h"
#include "ui/UIManager.h"

namespace controls {

QString CSelectPanelUI::GetClass() const {
    return QStringLiteral("SelectPanel");
}

void* CSelectPanelUI::GetInterface(const QString& name) {
    if (name == QLatin1String("SelectPanel"))
        return this;
    return ui::CVerticalLayoutUI::GetInterface(name);
}

// The panel takes pointer input itself, so a drag on it never moves the
// window even where it lies in a caption area.
ui::UINT CSelectPanelUI::GetControlFlags() const {
    return ui::UIFLAG_INTERACTIVE;
}

// --- Painting the keys ----------------------------------------------------------------

void CSelectPanelUI::TakeKey(ui::CControlUI* control, bool painted) {
    if (!control)
        return;
    // Only device key buttons are taken over; other children keep painting themselves.
    if (dynamic_cast<CDeviceKeyButtonUI*>(control))
        control->SetPaintedByParent(painted);
}

bool CSelectPanelUI::Add(ui::CControlUI* control) {
    if (!ui::CVerticalLayoutUI::Add(control))
        return false;
    TakeKey(control, true);
    return true;
}

bool CSelectPanelUI::AddAt(ui::CControlUI* control, int index) {
    if (!ui::CVerticalLayoutUI::AddAt(control, index))
        return false;
    TakeKey(control, true);
    return true;
}

bool CSelectPanelUI::Remove(ui::CControlUI* control, bool doNotDestroy) {
    // A key kept alive elsewhere paints itself again.
    if (doNotDestroy && GetItemIndex(control) >= 0)
        TakeKey(control, false);
    return ui::CVerticalLayoutUI::Remove(control, doNotDestroy);
}

bool CSelectPanelUI::RemoveAt(int index, bool doNotDestroy) {
    // An index with no child gives TakeKey nothing to flag only if GetItemAt returns null, which
    // TakeKey ignores.
    if (doNotDestroy)
        TakeKey(GetItemAt(index), false);
    return ui::CVerticalLayoutUI::RemoveAt(index, doNotDestroy);
}

void CSelectPanelUI::RemoveAll() {
    // The flags are cleared while m_items still lists the children; after the base call they are
    // gone.
    for (ui::CControlUI* child : m_items)
        TakeKey(child, false);
    ui::CVerticalLayoutUI::RemoveAll();
}

void CSelectPanelUI::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // DoPaint works in root coordinates; this shift maps m_rcItem's corner onto the widget's
    // origin.
    p.translate(-m_rcItem.topLeft());
    DoPaint(p, m_rcItem);
    // Every key in the area to repaint, in the order of the children, each
    // clipped to its rectangle as Qt would clip it.
    const QRegion& dirty = e->region();
    bool clipped = false;
    for (ui::CControlUI* child : m_items) {
        if (!child->IsPaintedByParent() || child->isHidden())
            continue;
        // The dirty region and geometry() are compared in this widget's own coordinates. The clip
        // and DoPaint use GetPos, in the root coordinates set up by the translation.
        if (!dirty.intersects(child->geometry()))
            continue;
        const QRect rc = child->GetPos();
        p.setClipRect(rc);
        clipped = true;
        child->DoPaint(p, rc);
    }
    // The clip is only lifted if some key set it.
    if (clipped)
        p.setClipping(false);
}

// --- Rubber band ------------------------------------------------------------------------

bool CSelectPanelUI::Overlaps(const QRect& item, int left, int top, int right, int bottom) {
    // Right and bottom are exclusive. For example, an item at left 10 with width 20 spans 10..30,
    // and a band with left 30 gives l = 30 and r = 30, so there is no overlap: touching edges do
    // not count.
    const int l = std::max(item.left(), left);
    const int t = std::max(item.top(), top);
    const int r = std::min(item.left() + item.width(), right);
    const int b = std::min(item.top() + item.height(), bottom);
    return l < r && t < b;
}

void CSelectPanelUI::UpdateBand(const QPoint& pt) {
    m_current = pt;
    // The band is normalised whatever the drag direction. For example, anchor (50,40) and pointer
    // (20,60) give left 20, right 50, top 40, bottom 60.
    m_left = std::min(m_anchor.x(), m_current.x());
    m_right = std::max(m_anchor.x(), m_current.x());
    m_top = std::min(m_anchor.y(), m_current.y());
    m_bottom = std::max(m_anchor.y(), m_current.y());
}

void CSelectPanelUI::ApplySelection() {
    for (ui::CControlUI* child : m_items) {
        // Children that are not key buttons keep whatever selection they had.
        if (child->GetClass() != QLatin1String("DeviceKeyButton"))
            continue;
        auto* key = static_cast<CDeviceKeyButtonUI*>(
            child->GetInterface(QStringLiteral("DeviceKeyButton")));
        if (key)
            key->SetSelected(Overlaps(key->GetPos(), m_left, m_top, m_right, m_bottom));
    }
}

void CSelectPanelUI::DoEvent(ui::TEventUI& event) {
    // The base layout handles the event first; the band is tracked after it, for every event.
    ui::CVerticalLayoutUI::DoEvent(event);
    switch (event.Type) {
        case ui::UIEVENT_BUTTONDOWN:
            if (IsEnabled()) {
                // A press only arms the band; nothing is selected until the pointer moves.
                m_pending = true;
                m_anchor = event.ptMouse;
                m_current = event.ptMouse;
            }
            break;
        case ui::UIEVENT_MOUSEMOVE:
            // A release we never saw (another window took the pointer) must not
            // leave a band following the bare pointer.
            if ((m_pending || m_selecting) && !(event.wKeyState & Qt::LeftButton)) {
                m_pending = false;
                m_selecting = false;
                break;
            }
            // Once selecting has started it stays on, even if the pointer comes back to the
            // anchor.
            if (m_pending && event.ptMouse != m_anchor)
                m_selecting = true;
            if (m_selecting) {
                UpdateBand(event.ptMouse);
                NeedUpdate();
            }
            break;
        case ui::UIEVENT_BUTTONUP:
            // Every release disarms the band, so a click without a move leaves all selections
            // unchanged and sends no notification.
            m_pending = false;
            if (m_selecting) {
                m_selecting = false;
                m_anchor = m_current;
                ApplySelection();
                NeedUpdate();
                Invalidate();
                if (m_pManager)
                    m_pManager->SendNotify(this, QStringLiteral("click_select_end"));
            }
            break;
        default:
            break;
    }
}

}  // namespace controls
