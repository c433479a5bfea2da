/*
 * Implements a combo box whose items are its own child controls, kept hidden inside the closed
 * combo. Activate toggles a frameless Qt::Popup, CComboWnd, which snapshots the indices of the
 * visible items, paints them with the owner's list info and hands a chosen index back through
 * ChooseFromDropDown to SelectItem with notification. The combo keeps m_iCurSel in step with
 * insertions and removals and shares row selection with the items through ReindexRows,
 * SelectSingleRow and UnselectRows. On the closed combo, arrow keys and the wheel step to the
 * neighbouring shown item. The arrow is drawn pointing up while m_pWindow is set.
 */
#include "ui/UICombo.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>

#include "ui/UIManager.h"

namespace ui {

// ---- drop-down window ----

CComboWnd::CComboWnd(CComboUI* owner)
    : QWidget(owner->window(), Qt::Popup | Qt::FramelessWindowHint),
      m_owner(owner),
      m_rows(owner->ShownItems()) {
    // With this flag, close() also disposes of the popup, so it is never reused; each opening
    // builds a new one.
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Tracking delivers moves without a pressed button, so the hot row follows the pointer.
    setMouseTracking(true);
    m_first = 0;
    // m_rows is a snapshot taken at construction. When the selected row lies beyond the first
    // page, the list starts so that it is the last visible row: with 8 drop rows and the selection
    // at row 10, m_first is 3. An unshown selection gives -1 and leaves m_first at 0.
    const int selected = RowOf(owner->GetCurSel());
    if (selected >= owner->GetDropBoxRows())
        m_first = selected - owner->GetDropBoxRows() + 1;
}

// Returns the item's position in m_rows, or -1 when the item is not listed.
int CComboWnd::RowOf(int item) const {
    const auto it = std::find(m_rows.begin(), m_rows.end(), item);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int CComboWnd::RowHeight() const {
    CPaintManagerUI* pm = m_owner->GetManager();
    const int h = m_owner->GetListInfo()->nItemHeight;
    // Without a manager the height is used unscaled.
    return pm ? pm->Scale(h) : h;
}

QRect CComboWnd::RowRect(int item) const {
    const int h = RowHeight();
    // Rows start inside a 1-pixel border and shift with the scroll offset: with h 24 and m_first
    // 2, the item at row 5 gets top 1 + 3 * 24 = 73.
    return QRect(1, 1 + (RowOf(item) - m_first) * h, width() - 2, h);
}

int CComboWnd::RowAt(const QPoint& pt) const {
    if (pt.x() < 0 || pt.x() >= width() || pt.y() < 1)
        return -1;
    // This inverts RowRect and returns an item index, not a row position: y 73 with h 24 and
    // m_first 2 gives row 5, then m_rows[5].
    const int row = m_first + (pt.y() - 1) / std::max(1, RowHeight());
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)] : -1;
}

void CComboWnd::ScrollBy(int rows) {
    // The scroll range keeps the last page full: with 20 rows and 8 visible, m_first stays within
    // 0..12.
    const int visible = std::max(1, (height() - 2) / std::max(1, RowHeight()));
    m_first = std::clamp(m_first + rows, 0, std::max(0, int(m_rows.size()) - visible));
    update();
}

void CComboWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    CPaintManagerUI* pm = m_owner->GetManager();
    p.fillRect(rect(), ToQColor(m_owner->GetDropBkColor()));
    p.translate(0, 0);
    const TListInfoUI* info = m_owner->GetListInfo();
    for (std::size_t row = std::size_t(m_first); row < m_rows.size(); ++row) {
        const int i = m_rows[row];
        const QRect r = RowRect(i);
        // Rows past the bottom edge end the loop.
        if (r.top() > height())
            break;
        CControlUI* item = m_owner->GetItemAt(i);
        const bool selected = i == m_owner->GetCurSel();
        const bool enabled = item->IsEnabled();
        DWORD bk = info->dwBkColor, fg = info->dwTextColor;
        // Precedence is disabled, then selected, then hot; a disabled row keeps the normal
        // background.
        if (!enabled)
            fg = info->dwDisabledTextColor;
        else if (selected)
            bk = info->dwSelectedBkColor, fg = info->dwSelectedTextColor;
        else if (i == m_hot)
            bk = info->dwHotBkColor, fg = info->dwHotTextColor;
        CRenderEngine::DrawColor(p, r, bk);
        // A 3-unit accent strip marks the selected row's left edge, but only when a bar colour is
        // set.
        if (selected && enabled && info->dwSelectedBarColor && pm)
            CRenderEngine::DrawColor(p, QRect(r.left(), r.top(), pm->Scale(3), r.height()),
                                     info->dwSelectedBarColor);
        // Text needs the manager for its font and DPI-scaled padding.
        if (pm) {
            const TMargins t = pm->GetDPIObj()->Scale(info->rcTextPadding);
            CRenderEngine::DrawText(p, r.adjusted(t.left, t.top, -t.right, -t.bottom),
                                    item->GetText(), fg, pm->GetFont(info->nFont), info->uTextStyle,
                                    true);
        }
    }
    p.setPen(ToQColor(m_owner->GetDropBorderColor()));
    // Shrinking by one keeps the 1-pixel outline's right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CComboWnd::mouseMoveEvent(QMouseEvent* e) {
    // Repaints only when the hot row actually changes.
    const int row = RowAt(e->position().toPoint());
    if (row != m_hot) {
        m_hot = row;
        update();
    }
}

void CComboWnd::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const int row = RowAt(e->position().toPoint());
    // A click on a disabled row does nothing and leaves the popup open.
    if (row >= 0 && m_owner->GetItemAt(row)->IsEnabled()) {
        // The owner is kept in a local because close() disposes of this popup; the choice is made
        // afterwards.
        CComboUI* owner = m_owner;
        close();
        owner->ChooseFromDropDown(row);
    }
}

void CComboWnd::wheelEvent(QWheelEvent* e) {
    // Upward wheel motion scrolls one row up; any other value, including 0, scrolls one row down.
    ScrollBy(e->angleDelta().y() > 0 ? -1 : 1);
}

void CComboWnd::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (m_rows.empty())
                return;
            // Movement starts from the hot row, else from the current selection. If neither is
            // listed, the first row becomes hot.
            const int from = RowOf(m_hot < 0 ? m_owner->GetCurSel() : m_hot);
            const int step = e->key() == Qt::Key_Up ? -1 : 1;
            // Clamping stops at the ends, so Up on the first row stays there.
            const int row = from < 0 ? 0 : std::clamp(from + step, 0, int(m_rows.size()) - 1);
            m_hot = m_rows[std::size_t(row)];
            update();
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter chooses only when a row is highlighted.
            if (m_hot >= 0) {
                const int row = m_hot;
                CComboUI* owner = m_owner;
                close();
                owner->ChooseFromDropDown(row);
            }
            return;
        default:
            QWidget::keyPressEvent(e);
    }
}

void CComboWnd::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Every way of hiding, whether Escape, a choice or a click outside the popup, repaints the
    // combo.
    m_owner->Invalidate();
}

// ---- combo ----

CComboUI::CComboUI() {
    // The 30-unit right padding keeps text clear of the arrow, which is drawn within 20 units of
    // the right edge.
    m_uTextStyle = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    m_rcTextPadding = {10, 0, 30, 0};
    // Focus arrives by Tab, not by clicking.
    setFocusPolicy(Qt::TabFocus);
}

CComboUI::~CComboUI() {
    // The popup's parent is the top-level window, not the combo, so it would otherwise outlive the
    // combo.
    if (m_pWindow)
        delete m_pWindow.data();
}

QString CComboUI::GetClass() const {
    return QStringLiteral("ComboUI");
}
void* CComboUI::GetInterface(const QString& name) {
    if (name == QLatin1String("Combo"))
        return this;
    if (name == QLatin1String("IListOwner"))
        return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

void CComboUI::Reindex() {
    ReindexRows(this);
}

bool CComboUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    // Items live in the drop-down; inside the closed combo they are hidden.
    control->SetInternVisible(false);
    if (CListElementBase* e = AsListElement(control)) {
        e->SetOwner(this);
        // Inserting at or before the selection shifts it: current 3, insert at 1, gives 4. Reindex
        // then aligns the items' indices with their positions.
        if (m_iCurSel >= index)
            ++m_iCurSel;
        Reindex();
        // An item that arrives already selected becomes current only when nothing else is.
        if (e->IsItemSelected() && m_iCurSel < 0)
            m_iCurSel = e->GetIndex();
    }
    Invalidate();
    return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
    // A control that is not a child returns false.
    const int i = GetItemIndex(control);
    return i >= 0 && RemoveAt(i, doNotDestroy);
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
    // The popup is closed first because its snapshot holds item indices that a removal would
    // shift.
    if (m_pWindow)
        CloseDropDown();
    if (!CContainerUI::RemoveAt(index, doNotDestroy))
        return false;
    // Removing the selected item clears the selection; removing an earlier one shifts it down, so
    // current 4 with item 2 removed gives 3.
    if (index == m_iCurSel)
        m_iCurSel = -1;
    else if (index < m_iCurSel)
        --m_iCurSel;
    Reindex();
    Invalidate();
    return true;
}

void CComboUI::RemoveAll() {
    if (m_pWindow)
        CloseDropDown();
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    Invalidate();
}

QString CComboUI::GetText() const {
    CControlUI* c = GetItemAt(m_iCurSel);
    // Falls back to the container's own text when GetItemAt yields no control for m_iCurSel.
    return c ? c->GetText() : CContainerUI::GetText();
}

bool CComboUI::SelectItem(int index, bool, bool triggerEvent) {
    // Re-selecting the current item succeeds without a notification; a negative index clears all
    // rows, also without one.
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    if (index < 0) {
        UnselectRows(this, -1, true);
        m_iCurSel = -1;
        Invalidate();
        return true;
    }
    m_iCurSel = index;  // before the rows call back into us
    if (!SelectSingleRow(this, index)) {
        // If the rows refuse, the old selection is restored and nothing is repainted or sent.
        m_iCurSel = old;
        return false;
    }
    Invalidate();
    // An open popup repaints so its highlight follows the new selection.
    if (m_pWindow)
        m_pWindow->update();
    // "itemselect" carries the new index and the previous one, which may be -1.
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_ITEMSELECT),
                               static_cast<WPARAM>(index), old);
    return true;
}

bool CComboUI::UnSelectItem(int index, bool others) {
    UnselectRows(this, index, others);
    // m_iCurSel is cleared only when that single index is unselected without others.
    if (!others && index == m_iCurSel)
        m_iCurSel = -1;
    return true;
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    // A second Activate while open closes the popup, so the same key or click toggles it.
    if (m_pWindow) {
        CloseDropDown();
        return true;
    }
    if (m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_DROPDOWN));
    auto* w = new CComboWnd(this);
    m_pWindow = w;
    // Between 1 and the drop-row count rows are shown: 8 drop rows and 3 shown items give 3 rows,
    // and no items still give 1. With rows 24 high, the popup is 3 * 24 + 2 = 74, counting the
    // border.
    const int rows = std::max(1, std::min(m_nDropRows, int(w->Rows().size())));
    const int h = rows * w->RowHeight() + 2;
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // The popup opens below the combo and flips above only when it would pass the screen's
        // bottom and fits above.
        if (pos.y() + h > avail.bottom() && mapToGlobal(QPoint(0, 0)).y() - h >= avail.top())
            pos = mapToGlobal(QPoint(0, -h));
    }
    // The popup is exactly as wide as the combo.
    w->setGeometry(QRect(pos, QSize(width(), h)));
    w->show();
    return true;
}

void CComboUI::CloseDropDown() {
    if (m_pWindow)
        m_pWindow->close();
    // The pointer is cleared so the next Activate builds a fresh popup.
    m_pWindow = nullptr;
    Invalidate();
}

std::vector<int> CComboUI::ShownItems() const {
    std::vector<int> shown;
    for (int i = 0; i < GetCount(); ++i)
        if (CControlUI* item = GetItemAt(i); item && item->IsOwnVisible())
            shown.push_back(i);
    return shown;
}

int CComboUI::NextShownItem(int step) const {
    // The walk skips hidden items. With no selection (-1), step +1 starts at item 0, while step -1
    // starts at -2 and returns -1.
    for (int i = m_iCurSel + step; i >= 0 && i < GetCount(); i += step)
        if (CControlUI* item = GetItemAt(i); item && item->IsOwnVisible())
            return i;
    return -1;
}

void CComboUI::ChooseFromDropDown(int index) {
    SelectItem(index, false, true);
}

void CComboUI::SetPos(const QRect& rc, bool needInvalidate) {
    CContainerUI::SetPos(rc, needInvalidate);
}

QSize CComboUI::LayoutChildren(const QRect& rc) {
    // Children are not positioned; the combo reports exactly the size it was given.
    return rc.size();
}

void CComboUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            // A press only captures, and the popup opens on a release inside the combo, as with a
            // button.
            if (IsEnabled() && m_rcItem.contains(event.ptMouse)) {
                m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if (m_uButtonState & UISTATE_CAPTURED) {
                m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                if (m_rcItem.contains(event.ptMouse))
                    Activate();
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_KEYDOWN:
            if (!IsEnabled())
                return;
            // Up and Down change the selection without opening; Space and Return open or close.
            if (event.key == Qt::Key_Up || event.key == Qt::Key_Down) {
                const int next = NextShownItem(event.key == Qt::Key_Up ? -1 : 1);
                if (next >= 0)
                    SelectItem(next, false, true);
            } else if (event.key == Qt::Key_Space || event.key == Qt::Key_Return)
                Activate();
            return;
        case UIEVENT_SCROLLWHEEL:
            // The wheel changes the selection only while the combo has focus; otherwise the event
            // goes to the base class. wParam 0 steps to the previous item, any other value to the
            // next.
            if (IsEnabled() && hasFocus()) {
                const int next = NextShownItem(event.wParam == 0 ? -1 : 1);
                if (next >= 0)
                    SelectItem(next, false, true);
                return;
            }
            break;
        default:
            break;
    }
    CContainerUI::DoEvent(event);
}

void CComboUI::SetAttribute(const QString& name, const QString& value) {
    // Shared list-item attributes are handled first.
    if (ApplyListInfoAttribute(m_info, name, value))
        return;
    const QString n = name.toLower();
    DWORD c = 0;
    if (n == QLatin1String("dropboxsize") || n == QLatin1String("droprows")) {
        // "w,h" in pixels or a row count.
        QSize sz;
        // "w,h" converts the height into rows: "200,240" with items 24 high gives 10 rows.
        if (value.contains(QLatin1Char(',')) && ParseSize(value, &sz))
            SetDropBoxRows(std::max(1, sz.height() / std::max(1, m_info.nItemHeight)));
        else
            SetDropBoxRows(value.toInt());
    } else if (n == QLatin1String("arrowimage")) {
        m_sArrowImage = value;
    } else if (n == QLatin1String("arrowcolor")) {
        if (ParseColor(value, &c))
            m_dwArrowColor = c;
    } else if (n == QLatin1String("dropbkcolor")) {
        if (ParseColor(value, &c))
            m_dwDropBkColor = c;
    } else if (n == QLatin1String("dropbordercolor")) {
        if (ParseColor(value, &c))
            m_dwDropBorderColor = c;
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CComboUI::PaintStatusImage(QPainter& p) {
    CContainerUI::PaintStatusImage(p);
    // The arrow at the right end.
    const int s = Scale(10);
    // The arrow occupies a 10-unit square, 10 units from the right edge and vertically centred.
    const QRect r(m_rcItem.right() - Scale(10) - s, m_rcItem.center().y() - s / 2, s, s);
    // The image is used when it draws; otherwise a chevron is drawn, grey while disabled.
    if (!m_sArrowImage.isEmpty() && CRenderEngine::DrawImageString(p, m_pManager, r, m_sArrowImage))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(ToQColor(IsEnabled() ? m_dwArrowColor : 0xFF5A606C));
    pen.setWidthF(std::max(1.0, Scale(15) / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    const bool open = m_pWindow != nullptr;
    // Closed, the chevron runs from 0.3 down to 0.65 of the square and points down; open, the ends
    // swap and it points up.
    const double top = r.top() + s * (open ? 0.65 : 0.3),
                 bottom = r.top() + s * (open ? 0.3 : 0.65);
    path.moveTo(r.left(), top);
    path.lineTo(r.left() + s / 2.0, bottom);
    path.lineTo(r.right() + 1, top);
    p.drawPath(path);
    p.restore();
}

void CComboUI::PaintText(QPainter& p) {
    CContainerUI::PaintText(p);
}

}  // namespace ui
