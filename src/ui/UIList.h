// Lists: CListUI (a scrolling vertical list of elements), the elements
// CListLabelElementUI (one text row) and CListContainerElementUI (a row
// holding other controls). A user press on a row selects it ("itemselect"
// from the list, wParam = new index, lParam = old), releasing gives
// "itemclick" and a double click "itemactivate" (both from the row).
// Selecting from code notifies only when asked.
//
// Virtual mode (SetRowSource): for long lists of rows of one height. The
// rows live in a model the source answers for; the list makes controls only
// for the rows that can be seen and fills them again as it scrolls.
// Selection, hover, clicks, double clicks, the scroll bar and the
// notifications work as in a plain list, with model row indexes; Up, Down,
// Home, End, Page Up and Page Down move the selection.
#pragma once

#include <functional>

#include "ui/UIContainer.h"
#include "ui/UILabel.h"

namespace ui {

// Row looks shared by all rows of a list or combo (96-DPI units).
struct TListInfoUI {
    int nFont = -1;
    int uTextStyle = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    TMargins rcTextPadding{10, 0, 10, 0};
    DWORD dwTextColor = 0xFFE8EAF0;
    DWORD dwBkColor = 0;
    DWORD dwSelectedTextColor = 0xFFFFFFFF;
    DWORD dwSelectedBkColor = 0xFF272B34;
    DWORD dwHotTextColor = 0xFFFFFFFF;
    DWORD dwHotBkColor = 0xFF232730;
    DWORD dwDisabledTextColor = 0xFF5A606C;
    DWORD dwSelectedBarColor = 0xFF19C6E6;  // accent bar at the row's left edge
    DWORD dwLineColor = 0;
    QString sBkImage, sHotImage, sSelectedImage, sDisabledImage;
    int nItemHeight = 30;
};

class IListOwnerUI {
public:
    virtual ~IListOwnerUI() = default;
    virtual TListInfoUI* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = false) = 0;
    virtual bool SelectMultiItem(int index, bool triggerEvent = false) = 0;
    virtual bool UnSelectItem(int index, bool others = false) = 0;
    virtual bool IsMultiSelect() const = 0;
    virtual CPaintManagerUI* GetOwnerManager() const = 0;
    virtual void DoOwnerEvent(TEventUI& event) = 0;
    // Whether the owner moves its selection with the arrow keys a focused
    // row receives.
    virtual bool TakesRowKeys() const { return false; }
};

// The model behind a list in virtual mode.
class IListRowSource {
public:
    virtual ~IListRowSource() = default;
    virtual int RowCount() const = 0;
    // A new, empty row control (a list element); the list owns it.
    virtual CControlUI* CreateRow() = 0;
    // `row` shows model row `index` from now on.
    virtual void FillRow(CControlUI* row, int index) = 0;
    // `row` stops showing model row `index` because it scrolled away: what
    // was typed into it goes back to the model.
    virtual void ReleaseRow(CControlUI* row, int index) {
        (void)row;
        (void)index;
    }
};

class CListElementBase {
public:
    virtual ~CListElementBase() = default;
    IListOwnerUI* GetOwner() const { return m_pOwner; }
    void SetOwner(IListOwnerUI* owner) { m_pOwner = owner; }
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int index) { m_iIndex = index; }
    bool IsItemSelected() const { return m_bSelected; }
    // Sets the mark alone (the owner already knows).
    void MarkSelected(bool selected) { m_bSelected = selected; }
    // Marks the row; selecting also tells the owner (which clears the others).
    virtual bool Select(bool select = true, bool triggerEvent = false) = 0;

protected:
    IListOwnerUI* m_pOwner = nullptr;
    int m_iIndex = -1;
    bool m_bSelected = false;
};

class CListLabelElementUI : public CLabelUI, public CListElementBase {
public:
    CListLabelElementUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    UINT GetControlFlags() const override { return UIFLAG_INTERACTIVE; }

    bool IsSelected() const { return m_bSelected; }
    // Marks the row; tells the owner to select it when `ownerToo`.
    bool Select(bool select = true, bool triggerEvent = false) override;
    bool Activate() override;  // "itemactivate"
    QSize EstimateSize(const QSize& available) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(QPainter& p, const QRect& rcPaint) override;
    void SetAttribute(const QString& name, const QString& value) override;
};

class CListContainerElementUI : public CHorizontalLayoutUI, public CListElementBase {
public:
    CListContainerElementUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    UINT GetControlFlags() const override { return UIFLAG_INTERACTIVE; }

    bool IsSelected() const { return m_bSelected; }
    bool Select(bool select = true, bool triggerEvent = false) override;
    bool Activate() override;
    QSize EstimateSize(const QSize& available) override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(QPainter& p) override;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    TListInfoUI* GetListInfo() override { return &m_info; }
    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = false) override;
    bool SelectMultiItem(int index, bool triggerEvent = false) override;
    bool UnSelectItem(int index, bool others = false) override;
    bool IsMultiSelect() const override { return m_bMultiSelect; }
    void SetMultiSelect(bool on);
    QVector<int> GetSelectedItems() const;
    CPaintManagerUI* GetOwnerManager() const override { return m_pManager; }
    void DoOwnerEvent(TEventUI& event) override { DoEvent(event); }
    bool TakesRowKeys() const override { return m_pSource != nullptr; }
    void SetAttribute(const QString& name, const QString& value) override;
    void DoEvent(TEventUI& event) override;

    // Virtual mode with `source` (kept, not owned); null returns to plain
    // rows. Either way the rows there were go. In virtual mode Add, AddAt,
    // Remove and RemoveAt refuse, multiple selection is off, GetCount and
    // GetItemAt see only the controls made for the rows in view.
    void SetRowSource(IListRowSource* source);
    bool IsVirtual() const { return m_pSource != nullptr; }
    // The source's rows changed (count, order or content): every row in
    // view is filled again and the scroll range follows. What was typed
    // into the rows must be in the model before.
    void RowsChanged();
    // Rows in either mode; the control showing row `index`, null when none
    // does (out of view in virtual mode).
    int GetRowCount() const;
    CControlUI* GetRowControl(int index) const;
    // Every control that shows a row, with the row's index.
    void ForEachShownRow(const std::function<void(CControlUI*, int)>& visit) const;
    // Scrolls so that row `index` is fully in view.
    void EnsureItemVisible(int index);

protected:
    QSize LayoutChildren(const QRect& rc) override;
    void Reindex();
    TListInfoUI m_info;
    int m_iCurSel = -1;
    bool m_bMultiSelect = false;

private:
    // Virtual mode: the row index each control of m_items shows (-1: none).
    void MarkShownSelection();
    bool MoveSelectionByKey(int key);
    IListRowSource* m_pSource = nullptr;
    QVector<int> m_shownRow;
};

// Reads the list-row attributes ("itemfont", "itemtextcolor", ...) into info.
bool ApplyListInfoAttribute(TListInfoUI& info, const QString& name, const QString& value);
CListElementBase* AsListElement(CControlUI* control);
// Shared by the list owners (list, combo): row indexes and clearing rows
// (every row but `index` with `others`, else only `index`).
void ReindexRows(const CContainerUI* owner);
void UnselectRows(const CContainerUI* owner, int index, bool others);
// Selects row `index` of `owner` alone; false for a row that cannot be selected.
bool SelectSingleRow(const CContainerUI* owner, int index);

}  // namespace ui
