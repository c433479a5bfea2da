/*
 * Implements list rows and the list that owns them. Label and container rows find their list
 * through the "ListItem" interface. A click makes a row ask its owner to select it; the owner's
 * SelectItem clears the other rows and calls back into the row's Select. Attributes whose names
 * begin with "item" fill the shared TListInfoUI, which rows read when they paint backgrounds and
 * text. With a row source set, the list is virtual: only rows in view get controls, which
 * LayoutChildren obtains from the source, fills and reuses, while m_shownRow maps each child slot
 * to the row it shows, or -1.
 */
#include "ui/UIList.h"

#include <QPainter>
#include <algorithm>
#include <utility>

#include "ui/UIManager.h"
#include "ui/UIScrollBar.h"

namespace ui {

// Null for a null control and for any control that does not answer the "ListItem" interface.
CListElementBase* AsListElement(CControlUI* control) {
    if (!control)
        return nullptr;
    return static_cast<CListElementBase*>(control->GetInterface(QStringLiteral("ListItem")));
}

// A row's index is its current child position, so indices must be renumbered after every insert or
// removal.
void ReindexRows(const CContainerUI* owner) {
    for (int i = 0; i < owner->GetCount(); ++i)
        if (CListElementBase* e = AsListElement(owner->GetItemAt(i)))
            e->SetIndex(i);
}

// With others true, every selected row except index is unselected, so index -1 clears them all;
// with others false, only index itself is unselected.
void UnselectRows(const CContainerUI* owner, int index, bool others) {
    for (int i = 0; i < owner->GetCount(); ++i) {
        if ((others && i == index) || (!others && i != index))
            continue;
        if (CListElementBase* e = AsListElement(owner->GetItemAt(i)); e && e->IsItemSelected())
            e->Select(false);
    }
}

// Fails without changing anything when index is not a list row or the row is disabled; otherwise
// the other rows are cleared first, then this row is selected unless it already is.
bool SelectSingleRow(const CContainerUI* owner, int index) {
    CControlUI* c = owner->GetItemAt(index);
    CListElementBase* e = AsListElement(c);
    if (!e || !c->IsEnabled())
        return false;
    UnselectRows(owner, index, true);
    if (!e->IsItemSelected())
        e->Select(true);
    return true;
}

// Names match case-insensitively, values do not. An itemheight below 1, or one that does not
// parse, becomes 1. A colour or margin that fails to parse is ignored but still counts as handled.
// Unknown names return false so the caller can pass them on.
bool ApplyListInfoAttribute(TListInfoUI& info, const QString& name, const QString& value) {
    const QString n = name.toLower();
    DWORD c = 0;
    TMargins m;
    if (n == QLatin1String("itemfont"))
        info.nFont = value.toInt();
    else if (n == QLatin1String("itemheight"))
        info.nItemHeight = std::max(1, value.toInt());
    else if (n == QLatin1String("itemtextpadding")) {
        if (ParseMargins(value, &m))
            info.rcTextPadding = m;
    } else if (n == QLatin1String("itemalign")) {
        // Only the horizontal bits are cleared, so a vertical alignment already in the style is
        // kept; any value other than "center" or "right" means left.
        info.uTextStyle &= ~(Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        info.uTextStyle |= value == QLatin1String("center")  ? Qt::AlignHCenter
                           : value == QLatin1String("right") ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    } else if (n == QLatin1String("itemtextcolor")) {
        if (ParseColor(value, &c))
            info.dwTextColor = c;
    } else if (n == QLatin1String("itembkcolor")) {
        if (ParseColor(value, &c))
            info.dwBkColor = c;
    } else if (n == QLatin1String("itemselectedtextcolor")) {
        if (ParseColor(value, &c))
            info.dwSelectedTextColor = c;
    } else if (n == QLatin1String("itemselectedbkcolor")) {
        if (ParseColor(value, &c))
            info.dwSelectedBkColor = c;
    } else if (n == QLatin1String("itemhottextcolor")) {
        if (ParseColor(value, &c))
            info.dwHotTextColor = c;
    } else if (n == QLatin1String("itemhotbkcolor")) {
        if (ParseColor(value, &c))
            info.dwHotBkColor = c;
    } else if (n == QLatin1String("itemdisabledtextcolor")) {
        if (ParseColor(value, &c))
            info.dwDisabledTextColor = c;
    } else if (n == QLatin1String("itemselectedbarcolor")) {
        if (ParseColor(value, &c))
            info.dwSelectedBarColor = c;
    } else if (n == QLatin1String("itemlinecolor")) {
        if (ParseColor(value, &c))
            info.dwLineColor = c;
    } else if (n == QLatin1String("itembkimage"))
        info.sBkImage = value;
    else if (n == QLatin1String("itemhotimage"))
        info.sHotImage = value;
    else if (n == QLatin1String("itemselectedimage"))
        info.sSelectedImage = value;
    else if (n == QLatin1String("itemdisabledimage"))
        info.sDisabledImage = value;
    else
        return false;
    return true;
}

namespace {
// Row background shared by both element kinds.
void paintRowBackground(QPainter& p, CControlUI* row, const TListInfoUI* info, bool selected,
                        UINT state, CPaintManagerUI* pm) {
    // Nothing is drawn without list info or a paint manager.
    if (!info || !pm)
        return;
    const QRect rc = row->GetPos();
    DWORD bk = info->dwBkColor;
    QString img = info->sBkImage;
    // Priority is disabled, then selected, then hot. A disabled row keeps the normal colour and
    // only swaps the image, and a state with no image of its own falls back to sBkImage.
    if (!row->IsEnabled()) {
        if (!info->sDisabledImage.isEmpty())
            img = info->sDisabledImage;
    } else if (selected) {
        bk = info->dwSelectedBkColor;
        if (!info->sSelectedImage.isEmpty())
            img = info->sSelectedImage;
    } else if (state & UISTATE_HOT) {
        bk = info->dwHotBkColor;
        if (!info->sHotImage.isEmpty())
            img = info->sHotImage;
    }
    CRenderEngine::DrawColor(p, rc, bk);
    if (!img.isEmpty())
        CRenderEngine::DrawImageString(p, pm, rc, img);
    // The selection bar is 3 units wide at the row's left edge, scaled for the display.
    if (selected && row->IsEnabled() && info->dwSelectedBarColor)
        CRenderEngine::DrawColor(p, QRect(rc.left(), rc.top(), pm->Scale(3), rc.height()),
                                 info->dwSelectedBarColor);
    // The line is one pixel high along the row's bottom edge.
    if (info->dwLineColor)
        CRenderEngine::DrawColor(p, QRect(rc.left(), rc.bottom(), rc.width(), 1),
                                 info->dwLineColor);
}

// Pointer handling shared by both element kinds; true when consumed.
template <class Row>
bool rowEvent(Row* row, CListElementBase* base, TEventUI& event, UINT& state) {
    // The owner may be null for a row outside a list; the row then selects itself.
    IListOwnerUI* owner = base->GetOwner();
    CPaintManagerUI* pm = row->GetManager();
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (row->IsEnabled()) {
                // Ctrl-click toggles the row in a multi-select owner; any other click makes it the
                // only selection.
                if (owner && owner->IsMultiSelect() && (event.wKeyState & Qt::ControlModifier)) {
                    if (base->IsItemSelected())
                        owner->UnSelectItem(base->GetIndex());
                    else
                        owner->SelectMultiItem(base->GetIndex(), true);
                } else if (owner) {
                    owner->SelectItem(base->GetIndex(), true, true);
                } else {
                    row->Select(true, true);
                }
                row->Invalidate();
            }
            // Button-down is consumed even on a disabled row, so the base class never sees it.
            return true;
        case UIEVENT_BUTTONUP:
            if (row->IsEnabled() && pm)
                pm->SendNotify(row, QString::fromLatin1(DUI_MSGTYPE_ITEMCLICK));
            return true;
        case UIEVENT_DBLCLICK:
            if (row->IsEnabled()) {
                // The row under a double click is the one activated: select it first.
                if (owner && !base->IsItemSelected())
                    owner->SelectItem(base->GetIndex(), true, true);
                row->Activate();
            }
            return true;
        case UIEVENT_KEYDOWN:
            // Return activates the row; other keys go to the owner only when it takes row keys,
            // otherwise false leaves them to the row's base class.
            if (row->IsEnabled() && event.key == Qt::Key_Return) {
                row->Activate();
                return true;
            }
            if (owner && owner->TakesRowKeys()) {
                owner->DoOwnerEvent(event);
                return true;
            }
            return false;
        case UIEVENT_MOUSEENTER:
            if (row->IsEnabled()) {
                state |= UISTATE_HOT;
                row->Invalidate();
            }
            return true;
        case UIEVENT_MOUSELEAVE:
            // Hot is cleared even on a disabled row, so it cannot stay lit.
            state &= ~UISTATE_HOT;
            row->Invalidate();
            return true;
        case UIEVENT_SCROLLWHEEL:
            // The wheel goes to the owner, so the list scrolls instead of the row.
            if (owner) {
                owner->DoOwnerEvent(event);
                return true;
            }
            return false;
        default:
            return false;
    }
}
}  // namespace

// ---- label element ----

CListLabelElementUI::CListLabelElementUI() {
    // A fixed height of 0 leaves the height to EstimateSize, which falls back to the item height.
    m_cxyFixed.setHeight(0);
}

QString CListLabelElementUI::GetClass() const {
    return QStringLiteral("ListLabelElementUI");
}
void* CListLabelElementUI::GetInterface(const QString& name) {
    if (name == QLatin1String("ListItem"))
        return static_cast<CListElementBase*>(this);
    if (name == QLatin1String("ListLabelElement"))
        return this;
    return CLabelUI::GetInterface(name);
}

bool CListLabelElementUI::Select(bool select, bool triggerEvent) {
    // A disabled row cannot be selected but can still be unselected.
    if (!IsEnabled() && select)
        return false;
    // m_bSelected is set before calling the owner. UnselectRows then skips this row, and
    // SelectSingleRow sees it already selected, so it does not call Select(true) again.
    if (m_pOwner && select && !m_bSelected) {
        m_bSelected = true;  // the owner clears the others
        m_pOwner->SelectItem(m_iIndex, false, triggerEvent);
    }
    m_bSelected = select;
    Invalidate();
    return true;
}

bool CListLabelElementUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_ITEMACTIVATE));
    return true;
}

QSize CListLabelElementUI::EstimateSize(const QSize& available) {
    QSize sz = CLabelUI::EstimateSize(available);
    // A zero estimated height falls back to the owner's item height, or 30 without an owner,
    // scaled for the display.
    if (sz.height() == 0)
        sz.setHeight(Scale(m_pOwner ? m_pOwner->GetListInfo()->nItemHeight : 30));
    return sz;
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
    // With the mouse disabled, mouse events go to the owner, so a click reaches the list; without
    // an owner this row drops them.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pOwner)
            m_pOwner->DoOwnerEvent(event);
        return;
    }
    if (rowEvent(this, this, event, m_uButtonState))
        return;
    CLabelUI::DoEvent(event);
}

void CListLabelElementUI::DoPaint(QPainter& p, const QRect& rcPaint) {
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    if (!info) {
        CLabelUI::DoPaint(p, rcPaint);
        return;
    }
    CControlUI::PaintBkColor(p);
    paintRowBackground(p, this, info, m_bSelected, m_uButtonState, m_pManager);
    CControlUI::PaintBkImage(p);
    CControlUI::PaintStatusImage(p);
    const QString text = GetText();
    if (!text.isEmpty() && m_pManager) {
        // Text colour follows the same priority as the background: disabled, then selected, then
        // hot.
        DWORD c = info->dwTextColor;
        if (!IsEnabled())
            c = info->dwDisabledTextColor;
        else if (m_bSelected)
            c = info->dwSelectedTextColor;
        else if (m_uButtonState & UISTATE_HOT)
            c = info->dwHotTextColor;
        // A text colour set on the row itself replaces the list's colour only on an enabled,
        // unselected row.
        if (m_dwTextColor && !m_bSelected && IsEnabled())
            c = m_dwTextColor;
        // The padding is scaled for DPI, and the row's own font index wins over the list's when it
        // is 0 or more.
        const TMargins t = m_pManager->GetDPIObj()->Scale(info->rcTextPadding);
        CRenderEngine::DrawText(p, m_rcItem.adjusted(t.left, t.top, -t.right, -t.bottom), text, c,
                                m_pManager->GetFont(m_iFont >= 0 ? m_iFont : info->nFont),
                                info->uTextStyle, true);
    }
    CControlUI::PaintBorder(p);
}

void CListLabelElementUI::SetAttribute(const QString& name, const QString& value) {
    // Selecting from markup sends no ItemSelect notification.
    if (name.compare(QLatin1String("selected"), Qt::CaseInsensitive) == 0)
        Select(ParseBool(value), false);
    else
        CLabelUI::SetAttribute(name, value);
}

// ---- container element ----

CListContainerElementUI::CListContainerElementUI() = default;

QString CListContainerElementUI::GetClass() const {
    return QStringLiteral("ListContainerElementUI");
}
void* CListContainerElementUI::GetInterface(const QString& name) {
    if (name == QLatin1String("ListItem"))
        return static_cast<CListElementBase*>(this);
    if (name == QLatin1String("ListContainerElement"))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

bool CListContainerElementUI::Select(bool select, bool triggerEvent) {
    if (!IsEnabled() && select)
        return false;
    // Marked selected before calling the owner, for the same reason as in the label row: the
    // owner's callback then skips it.
    if (m_pOwner && select && !m_bSelected) {
        m_bSelected = true;
        m_pOwner->SelectItem(m_iIndex, false, triggerEvent);
    }
    m_bSelected = select;
    Invalidate();
    return true;
}

bool CListContainerElementUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_ITEMACTIVATE));
    return true;
}

QSize CListContainerElementUI::EstimateSize(const QSize& available) {
    QSize sz = CHorizontalLayoutUI::EstimateSize(available);
    if (sz.height() == 0)
        sz.setHeight(Scale(m_pOwner ? m_pOwner->GetListInfo()->nItemHeight : 30));
    return sz;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    // Unlike the label row, a container row with no owner passes mouse events to its layout base.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pOwner)
            m_pOwner->DoOwnerEvent(event);
        else
            CHorizontalLayoutUI::DoEvent(event);
        return;
    }
    if (rowEvent(this, this, event, m_uButtonState))
        return;
    CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(QPainter& p) {
    CHorizontalLayoutUI::PaintBkColor(p);
    // The list's row background is drawn over the container's own background colour.
    paintRowBackground(p, this, m_pOwner ? m_pOwner->GetListInfo() : nullptr, m_bSelected,
                       m_uButtonState, m_pManager);
}

// ---- list ----

CListUI::CListUI() {
    // Only the vertical scroll bar is enabled.
    EnableScrollBar(true, false);
}

QString CListUI::GetClass() const {
    return QStringLiteral("ListUI");
}
void* CListUI::GetInterface(const QString& name) {
    if (name == QLatin1String("List"))
        return this;
    if (name == QLatin1String("IListOwner"))
        return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

void CListUI::Reindex() {
    ReindexRows(this);
}

bool CListUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
    // In virtual mode the children belong to the row source, so adding is refused.
    if (m_pSource || !CVerticalLayoutUI::AddAt(control, index))
        return false;
    if (CListElementBase* e = AsListElement(control)) {
        e->SetOwner(this);
        // A row inserted at or before the selection pushes it down: selection 3 with an insert at
        // 2 becomes 4.
        if (m_iCurSel >= index)
            ++m_iCurSel;
        Reindex();
        // A row that arrives already selected becomes the current row only when there is none yet.
        if (e->IsItemSelected() && m_iCurSel < 0)
            m_iCurSel = e->GetIndex();
    }
    return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int i = GetItemIndex(control);
    return i >= 0 && RemoveAt(i, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
    if (m_pSource || !CVerticalLayoutUI::RemoveAt(index, doNotDestroy))
        return false;
    // Removing the selected row clears the selection; removing one above it shifts it up, e.g.
    // selection 5 with row 2 removed becomes 4.
    if (index == m_iCurSel)
        m_iCurSel = -1;
    else if (index < m_iCurSel)
        --m_iCurSel;
    Reindex();
    return true;
}

void CListUI::RemoveAll() {
    m_iCurSel = -1;
    m_shownRow.clear();
    // In virtual mode the controls go too (RemoveAt refuses there); the
    // next layout makes the ones in view again.
    IListRowSource* source = std::exchange(m_pSource, nullptr);
    CVerticalLayoutUI::RemoveAll();
    // The source is restored so the list stays virtual.
    m_pSource = source;
    if (source)
        NeedUpdate();
}

bool CListUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
    // In virtual mode an index below -1 clamps to -1, which means no selection, and an index at or
    // past the row count fails. Focus goes only to a row that currently has a control.
    if (m_pSource) {
        if (index >= GetRowCount())
            return false;
        const int old = m_iCurSel;
        m_iCurSel = std::max(-1, index);
        MarkShownSelection();
        if (m_iCurSel < 0)
            return true;
        EnsureItemVisible(index);
        if (takeFocus)
            if (CControlUI* c = GetRowControl(index))
                c->SetFocus();
        // The notification carries the new index and the previous one, and is sent only when the
        // selection changes.
        if (triggerEvent && old != index && m_pManager)
            m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_ITEMSELECT),
                                   static_cast<WPARAM>(index), old);
        return true;
    }
    // Any negative index clears every row.
    if (index < 0) {
        UnselectRows(this, -1, true);
        m_iCurSel = -1;
        return true;
    }
    const int old = m_iCurSel;
    m_iCurSel = index;  // before the rows call back into us
    // The old selection is restored when the row cannot be selected, so a failed call changes
    // nothing.
    if (!SelectSingleRow(this, index)) {
        m_iCurSel = old;
        return false;
    }
    CControlUI* c = GetItemAt(index);
    EnsureVisible(c);
    if (takeFocus)
        c->SetFocus();
    if (triggerEvent && old != index && m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_ITEMSELECT),
                               static_cast<WPARAM>(index), old);
    return true;
}

// Without multi-select this falls back to single selection. Otherwise the row is added without
// clearing others, m_iCurSel moves to it, and the notification fires even when nothing changed.
bool CListUI::SelectMultiItem(int index, bool triggerEvent) {
    if (!m_bMultiSelect)
        return SelectItem(index, false, triggerEvent);
    CControlUI* c = GetItemAt(index);
    CListElementBase* e = AsListElement(c);
    if (!e || !c->IsEnabled())
        return false;
    const int old = m_iCurSel;
    m_iCurSel = index;
    e->Select(true);
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, QString::fromLatin1(DUI_MSGTYPE_ITEMSELECT),
                               static_cast<WPARAM>(index), old);
    return true;
}

bool CListUI::UnSelectItem(int index, bool others) {
    if (m_pSource) {
        // Only one row can be selected in virtual mode: others=true keeps the selection only when
        // index is that row, and others=false drops it only when index is that row.
        if (others ? index != m_iCurSel : index == m_iCurSel)
            m_iCurSel = -1;
        MarkShownSelection();
        return true;
    }
    UnselectRows(this, index, others);
    if (!others && index == m_iCurSel)
        m_iCurSel = -1;
    return true;
}

void CListUI::SetMultiSelect(bool on) {
    // Multi-select stays off in virtual mode; turning it off keeps only the current row selected.
    m_bMultiSelect = on && !m_pSource;
    if (!on && m_iCurSel >= 0)
        UnSelectItem(m_iCurSel, true);
}

QVector<int> CListUI::GetSelectedItems() const {
    // In virtual mode at most one index is returned.
    if (m_pSource)
        return m_iCurSel >= 0 ? QVector<int>{m_iCurSel} : QVector<int>{};
    QVector<int> out;
    for (int i = 0; i < GetCount(); ++i)
        if (CListElementBase* e = AsListElement(GetItemAt(i)); e && e->IsItemSelected())
            out.push_back(i);
    return out;
}

void CListUI::SetAttribute(const QString& name, const QString& value) {
    if (ApplyListInfoAttribute(m_info, name, value)) {
        Invalidate();
        return;
    }
    if (name.compare(QLatin1String("multiselect"), Qt::CaseInsensitive) == 0)
        SetMultiSelect(ParseBool(value));
    else
        CVerticalLayoutUI::SetAttribute(name, value);
}

// ---- virtual mode ----

namespace {
bool HoldsFocus(const QWidget* row) {
    // A window without a focus widget means no row holds the focus.
    const QWidget* focus = row->window() ? row->window()->focusWidget() : nullptr;
    return focus && (focus == row || row->isAncestorOf(focus));
}
}  // namespace

void CListUI::SetRowSource(IListRowSource* source) {
    if (source == m_pSource)
        return;
    // The old source is cleared first, so RemoveAll restores nothing and just drops the old
    // source's controls; a new source turns multi-select off.
    m_pSource = nullptr;
    RemoveAll();
    m_pSource = source;
    if (source)
        m_bMultiSelect = false;
    NeedUpdate();
}

int CListUI::GetRowCount() const {
    // A negative count from the source counts as 0.
    return m_pSource ? std::max(0, m_pSource->RowCount()) : GetCount();
}

CControlUI* CListUI::GetRowControl(int index) const {
    if (!m_pSource)
        return GetItemAt(index);
    if (index < 0)
        return nullptr;
    // A linear search of the slot map; null when no control shows that row right now.
    for (int i = 0; i < m_shownRow.size(); ++i)
        if (m_shownRow[i] == index)
            return m_items[i];
    return nullptr;
}

// Without a source, each child is visited with its position; in virtual mode only slots that show
// a row are visited, with that row's index.
void CListUI::ForEachShownRow(const std::function<void(CControlUI*, int)>& visit) const {
    if (!m_pSource) {
        for (int i = 0; i < GetCount(); ++i)
            visit(m_items[i], i);
        return;
    }
    for (int i = 0; i < m_shownRow.size(); ++i)
        if (m_shownRow[i] >= 0)
            visit(m_items[i], m_shownRow[i]);
}

void CListUI::EnsureItemVisible(int index) {
    if (!m_pSource) {
        EnsureVisible(GetItemAt(index));
        return;
    }
    // Nothing happens when the vertical scroll bar is absent or hidden.
    if (index < 0 || index >= GetRowCount() || !m_pVScroll || !m_pVScroll->IsVisible())
        return;
    const int h = std::max(1, Scale(m_info.nItemHeight));
    const int view = ContentRect(m_rcItem, true).height();
    const int top = index * h;
    QSize pos = GetScrollPos();
    // For example, with h 20, view 100 and scroll 0, row 7 spans 140 to 160, so the scroll moves
    // to 60; a row already fully in view leaves it unchanged.
    if (top < pos.height())
        pos.setHeight(top);
    else if (top + h > pos.height() + view)
        pos.setHeight(top + h - view);
    else
        return;
    SetScrollPos(pos);
}

void CListUI::RowsChanged() {
    if (!m_pSource)
        return;
    // Every control is filled again, nothing given back: the model moved.
    bool focusInRows = false;
    // Slots are freed without ReleaseRow; any slot that held the focused control is noted first.
    for (int i = 0; i < m_shownRow.size(); ++i) {
        focusInRows = focusInRows || (m_shownRow[i] >= 0 && HoldsFocus(m_items[i]));
        m_shownRow[i] = -1;
    }
    // A selection past the new row count is cleared.
    if (m_iCurSel >= GetRowCount())
        m_iCurSel = -1;
    // The focus leaves the rows: its control may show another row now, and
    // keys typed next must not change that one.
    if (focusInRows)
        SetFocus();
    // Layout runs at once when the list already has a position, so the free slots are filled
    // again; otherwise it waits for the next update.
    if (!m_rcItem.isEmpty())
        SetPos(m_rcItem, true);
    else
        NeedUpdate();
}

void CListUI::MarkShownSelection() {
    // Each control's selected mark is brought in line with m_iCurSel, and only controls whose mark
    // changes are repainted.
    for (int i = 0; i < m_shownRow.size(); ++i) {
        CListElementBase* e = AsListElement(m_items[i]);
        const bool selected = m_shownRow[i] >= 0 && m_shownRow[i] == m_iCurSel;
        if (e && e->IsItemSelected() != selected) {
            e->MarkSelected(selected);
            m_items[i]->Invalidate();
        }
    }
}

QSize CListUI::LayoutChildren(const QRect& rc) {
    if (!m_pSource)
        return CVerticalLayoutUI::LayoutChildren(rc);
    // Rows all have the same height; at least 1 keeps the divisions below defined.
    const int h = std::max(1, Scale(m_info.nItemHeight));
    const int count = GetRowCount();
    // rc is the content area moved up by the scroll position.
    const int scroll = GetScrollPos().height();
    const int first = std::clamp(scroll / h, 0, count);
    // For example, h 20, scroll 45 and height 100 give first 2 and end (45+100+19)/20 = 8, so rows
    // 2 to 7 are laid out.
    const int end = std::clamp((scroll + std::max(0, rc.height()) + h - 1) / h, first, count);

    // Controls showing rows now out of view give them back, except one
    // holding the keyboard focus: it keeps its row (laid out of view) so
    // what is typed next still goes to that row.
    for (int i = 0; i < m_shownRow.size(); ++i) {
        const int shown = m_shownRow[i];
        if (shown < 0 || (shown >= first && shown < end))
            continue;
        if (shown < count && HoldsFocus(m_items[i])) {
            m_items[i]->SetPos(QRect(rc.left(), rc.top() + shown * h, rc.width(), h));
            continue;
        }
        // A row past the current count is not handed back to the source.
        if (shown < count)
            m_pSource->ReleaseRow(m_items[i], shown);
        m_shownRow[i] = -1;
    }
    for (int index = first; index < end; ++index) {
        // A control already showing this row keeps it without being filled again; otherwise a free
        // slot is used, and only when none is free does the source create a new control.
        int slot = static_cast<int>(m_shownRow.indexOf(index));
        if (slot < 0) {
            slot = static_cast<int>(m_shownRow.indexOf(-1));
            if (slot < 0) {
                CControlUI* row = m_pSource->CreateRow();
                CListElementBase* e = AsListElement(row);
                // A control that is not a list row, or cannot be added, is deleted and layout
                // stops, so later rows in view get no control.
                if (!row || !e || !CVerticalLayoutUI::AddAt(row, GetCount())) {
                    delete row;
                    break;
                }
                e->SetOwner(this);
                m_shownRow.push_back(-1);
                slot = static_cast<int>(m_shownRow.size()) - 1;
            }
            CControlUI* row = m_items[slot];
            m_shownRow[slot] = index;
            if (CListElementBase* e = AsListElement(row)) {
                e->SetIndex(index);
                // A reused control is given its new index and selected mark before the source
                // fills it.
                e->MarkSelected(index == m_iCurSel);
            }
            m_pSource->FillRow(row, index);
            row->Invalidate();
        }
        CControlUI* row = m_items[slot];
        row->SetInternVisible(true);
        // Positions are relative to rc, which already includes the scroll offset, so row index
        // sits at index*h.
        row->SetPos(QRect(rc.left(), rc.top() + index * h, rc.width(), h));
    }
    // Spare controls wait hidden, out of the way.
    for (int i = 0; i < m_shownRow.size(); ++i)
        if (m_shownRow[i] < 0) {
            // Index -1 marks a spare control as showing no row.
            m_items[i]->SetInternVisible(false);
            if (CListElementBase* e = AsListElement(m_items[i]))
                e->SetIndex(-1);
        }
    // The height reported covers every row, so the scroll range spans the whole list, not just the
    // controls in view.
    return {rc.width(), count * h};
}

bool CListUI::MoveSelectionByKey(int key) {
    const int count = GetRowCount();
    if (count == 0)
        return false;
    const int h = std::max(1, Scale(m_info.nItemHeight));
    // A page is the number of rows that fit, minus one, and at least 1: a 100-pixel view with h 20
    // gives 4.
    const int page = std::max(1, ContentRect(m_rcItem, true).height() / h - 1);
    const int at = m_iCurSel;
    int to = at;
    switch (key) {
        case Qt::Key_Up:
            // With no selection, both Up and Down land on row 0, since Down gives -1+1.
            to = at < 0 ? 0 : at - 1;
            break;
        case Qt::Key_Down:
            to = at + 1;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = count - 1;
            break;
        case Qt::Key_PageUp:
            to = at - page;
            break;
        case Qt::Key_PageDown:
            to = at + page;
            break;
        default:
            return false;
    }
    to = std::clamp(to, 0, count - 1);
    // The key is consumed even when the selection is already at an end and does not move.
    if (to != at)
        SelectItem(to, true, true);
    return true;
}

void CListUI::DoEvent(TEventUI& event) {
    // Only virtual mode handles navigation keys here; other lists and other keys go to the base
    // class.
    if (m_pSource && event.Type == UIEVENT_KEYDOWN && MoveSelectionByKey(event.key))
        return;
    CVerticalLayoutUI::DoEvent(event);
}

}  // namespace ui
