/*
 * Edits the macros of a device folder: a list of macro names and, for the selected macro, a step
 * list that asks this control for its rows, with commands to add, rename, delete, import and
 * export macros, to move, delete and insert steps, and to record keyboard and mouse hook records
 * as steps. m_files holds the macro rows and the selected macro's steps, and every command changes
 * those steps first and then tells the step list, which keeps controls only for rows in view.
 * Delays typed into visible rows live only in their edits until TakeTypedDelays or ReleaseRow
 * copies them back, so each step change and each save calls TakeTypedDelays first. SetDeviceFolder
 * must come before LoadMacroList. Recording runs from StartRecording through the Record and
 * Replace calls to StopRecording, which unlocks the panel and saves.
 */
#include "panels/MacroControlUI.h"

#include "macros/InputHook.h"
#include "macros/MouseCodeTable.h"
#include "macros/WindowInputHook.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/KeyCodeTable.h"
#include "ui/UIButton.h"
#include "ui/UIControlFactory.h"
#include "ui/UIEdit.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cstring>

namespace panels {

namespace {

namespace json = profiles::json;

// Names of skin controls looked up under this control; kStepList is also the one name that List
// caches.
constexpr char kNameList[] = "macro_name_list";
constexpr char kNameEdit[] = "macro_edit_macroname";
constexpr char kStepList[] = "macro_action_list";
constexpr char kStepRowName[] = "macro_action";
constexpr char kDelayEdit[] = "macro_delay";
constexpr char kFixedDelayEdit[] = "macro_fixed_time_edit";
constexpr char kFixedDelayCheck[] = "macro_check_time";
constexpr char kStartButton[] = "macro_btn_starredio";
constexpr char kStopButton[] = "macro_btn_stopredio";

// Enabled only while a macro is selected.
constexpr const char* kMacroTools[] = {"macro_action_layout", "mouse_move_layout",
                                       "macro_btn_export", "macro_btn_name_sub",
                                       "macro_btn_name_edit"};
// Take no mouse input while recording.
constexpr const char* kMouseLocked[] = {"macro_name_tab", kStepList};
// Disabled while recording.
constexpr const char* kDisabledLocked[] = {"macro_tab_macroaction_edit",
                                           "macro_tab_macrodelay_edit"};

// The step row's looks: the skin's style of that name when it has one.
struct RowStyle {
    // Name of a skin style asked of the paint manager.
    const char* name;
    // Attribute list used when the skin has no such style or the control has no manager.
    const char* fallback;
};
constexpr RowStyle kKeyboardStyle{
    "macro_label_keyboard_style",
    "width=\"150\" font=\"7\" textcolor=\"#FFE8EAF0\" align=\"left\" valign=\"vcenter\" "
    "textpadding=\"10,0,4,0\""};
constexpr RowStyle kMouseStyle{
    "macro_label_mouse_style",
    "width=\"150\" font=\"7\" textcolor=\"#FF19C6E6\" align=\"left\" valign=\"vcenter\" "
    "textpadding=\"10,0,4,0\""};
constexpr RowStyle kDownStyle{"macro_label_down_style",
                              "width=\"90\" font=\"8\" textcolor=\"#FF7ED957\" align=\"left\" "
                              "valign=\"vcenter\""};
constexpr RowStyle kUpStyle{"macro_label_up_style",
                            "width=\"90\" font=\"8\" textcolor=\"#FFF0A04B\" align=\"left\" "
                            "valign=\"vcenter\""};
constexpr RowStyle kTextStyle{"macro_label_text_style",
                              "width=\"90\" font=\"8\" textcolor=\"#FFE8EAF0\" align=\"left\" "
                              "valign=\"vcenter\""};
constexpr char kDelayEditLook[] =
    "width=\"80\" font=\"8\" textcolor=\"#FFE8EAF0\" align=\"right\" textpadding=\"6,0,8,0\" "
    "bordercolor=\"#FF3A404C\" focusbordercolor=\"#FF19C6E6\" bordersize=\"1\" borderround=\"6,6\"";

// The skin style replaces the fallback whole rather than being merged with it, so a skin style
// must carry every attribute the row needs.
void ApplyStyle(ui::CControlUI* control, const RowStyle& style) {
    ui::CPaintManagerUI* pm = control->GetManager();
    const QString skin = pm ? pm->GetStyle(QString::fromLatin1(style.name)) : QString();
    control->ApplyAttributeList(skin.isEmpty() ? QString::fromLatin1(style.fallback) : skin);
}

// Any other Action, a missing one included, counts as up.
bool IsDown(const Json::Value& event) {
    return json::ToUtf8(json::Member(event, "Action")) == "down";
}

// The two step types that StepTextId looks up in the key table: 10 by usage, 9 by modifier bit.
bool IsKeyType(int type) {
    return type == 9 || type == 10;
}

// Movement types: InsertMouseStep gives left and right moves type 4 and up and down moves type 5.
bool IsMoveType(int type) {
    return type == 4 || type == 5;
}

// The text id of a step: key and modifier rows by usage or bit, mouse rows
// by button bit, movements by direction.
QString StepTextId(const Json::Value& event) {
    // For a key step, Button holds the usage or modifier bit; for a mouse button step, the button
    // bit; for a movement, the distance.
    const int type = json::ToInt(json::Member(event, "Type"));
    const int button = json::ToInt(json::Member(event, "Button"));
    int row = -1;
    if (type == 10)
        row = profiles::FindKeyRowByUsage(button);
    else if (type == 9)
        row = profiles::FindModifierRow(button);
    // A key row found in the table ends the search; a key type with no row falls through and
    // yields an empty id, since the mouse branches only take types 1, 4 and 5.
    if (row >= 0)
        return QString::fromLatin1(profiles::KeyCodeTable()[std::size_t(row)].textId);
    const auto& mouse = macros::MouseCodeTable();
    if (type == 1) {
        for (const macros::MouseCodeRow& r : mouse)
            if (r.category == 0x10 && r.button == button)
                return QString::fromLatin1(r.textId);
    } else if (IsMoveType(type)) {
        // Movement rows are found by type plus the down bit, e.g. a step with Type 4 and Action
        // "down" matches the row with flags 0x84, the same value InsertMouseStep uses for a left
        // move.
        const int flags = type | (IsDown(event) ? 0x80 : 0);
        for (const macros::MouseCodeRow& r : mouse)
            if (r.category == 0x15 && r.flags == flags)
                return QString::fromLatin1(r.textId);
    }
    // Empty when no row matches, so the name label then shows no text.
    return QString();
}

// Writes an event in the stored step text form that ParseStep reads back.
QString EventText(const Json::Value& event) {
    return QString::fromStdString(profiles::StyledText(event));
}

Json::Value ParseStep(const QString& text) {
    return profiles::ParseJsonText(text);
}

}  // namespace

// Stops this control's timers so the scroll timer cannot reach a destroyed object.
CMacroControlUI::~CMacroControlUI() {
    if (m_pManager)
        m_pManager->KillTimer(this);
    // The step list outlives this object's own part: it must not ask it for rows.
    if (m_stepList)
        m_stepList->SetRowSource(nullptr);
}

QString CMacroControlUI::GetClass() const {
    return QString::fromLatin1(kClassName);
}

// Lets code holding only a control pointer find this panel by class name or as an IMacroPanel;
// other names go to the layout base.
void* CMacroControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    if (name == QLatin1String(devices::kMacroPanelInterface))
        return static_cast<devices::IMacroPanel*>(this);
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

void CMacroControlUI::DoEvent(ui::TEventUI& event) {
    // The scroll timer is stopped on its first tick, so each ScrollToSelectedSoon gives one
    // scroll, 50 ms later, to whatever row is selected then.
    if (event.Type == ui::UIEVENT_TIMER && event.wParam == kScrollTimerId) {
        m_pManager->KillTimer(this, kScrollTimerId);
        if (ui::CListUI* list = List(kStepList))
            list->EnsureItemVisible(list->GetCurSel());
        return;
    }
    ui::CHorizontalLayoutUI::DoEvent(event);
}

// --- Lookup ------------------------------------------------------------------------

ui::CControlUI* CMacroControlUI::Control(const QString& name) const {
    // Searches only this control's subtree; nullptr while the control has no manager.
    return m_pManager ? m_pManager->FindSubControlByName(const_cast<CMacroControlUI*>(this), name)
                      : nullptr;
}

ui::CListUI* CMacroControlUI::List(const char* name) const {
    // The step list is looked up once: with thousands of rows a search of
    // the tree for every row would make saving slow.
    const bool steps = std::strcmp(name, kStepList) == 0;
    if (steps && m_stepList)
        return m_stepList;
    auto* list = dynamic_cast<ui::CListUI*>(Control(QString::fromLatin1(name)));
    // The first successful lookup also makes this control the list's row source, so the list then
    // calls CreateRow, FillRow and ReleaseRow here; the destructor undoes it.
    if (steps && list) {
        m_stepList = list;
        list->SetRowSource(const_cast<CMacroControlUI*>(this));
    }
    return list;
}

ui::CEditUI* CMacroControlUI::Edit(const char* name) const {
    return dynamic_cast<ui::CEditUI*>(Control(QString::fromLatin1(name)));
}

// --- Macro list --------------------------------------------------------------------

void CMacroControlUI::SetDeviceFolder(const QString& folder) {
    // Only sets the folder; LoadMacroList must follow before its macros appear.
    m_files.SetMacroFolder(folder);
}

void CMacroControlUI::LoadMacroList() {
    // The files are read before the name rows are rebuilt, and the rows before the selection is
    // shown, since each step reads what the one before left.
    m_files.LoadMacroList();
    ShowMacroRows();
    ShowSelectedMacro();
}

void CMacroControlUI::ShowMacroRows() {
    ui::CListUI* list = List(kNameList);
    if (!list)
        return;
    // Rebuilds every name row; each row keeps its macro's guid as user data and the list
    // re-selects m_files' selected index.
    list->RemoveAll();
    for (const macros::MacroRow& row : m_files.Rows()) {
        auto* item = new ui::CListLabelElementUI();
        item->SetText(row.name);
        item->SetUserData(row.guid);
        item->SetFixedHeight(30);
        list->Add(item);
    }
    list->SelectItem(m_files.GetSelectedMacro(), false, false);
}

void CMacroControlUI::EnableMacroTools(bool enable) {
    for (const char* name : kMacroTools)
        if (ui::CControlUI* c = Control(QString::fromLatin1(name)))
            c->SetEnabled(enable);
}

void CMacroControlUI::SetNameEdit(const QString& text) {
    if (ui::CEditUI* edit = Edit(kNameEdit))
        edit->SetText(text);
}

void CMacroControlUI::ShowSelectedMacro() {
    const int selected = m_files.GetSelectedMacro();
    // A row with an empty guid counts as no selection, so the tools stay disabled for it.
    const bool has = selected >= 0 && !m_files.Rows()[std::size_t(selected)].guid.isEmpty();
    EnableMacroTools(has);
    if (has) {
        // Reloads the file: edits not saved are thrown away.
        m_files.SelectMacro(selected);
        SetNameEdit(m_files.Rows()[std::size_t(selected)].name);
    } else {
        m_files.SelectMacro(-1);
        // A single space is shown with no selection; DeleteMacro later writes an empty string when
        // no macros are left.
        SetNameEdit(QStringLiteral(" "));
    }
    // Runs in both branches so the step list always matches the steps of the macro now selected
    // (none when nothing is).
    RebuildStepRows();
}

void CMacroControlUI::SelectMacro(int index) {
    // Ignored while recording, so every recorded step lands in the macro open at StartRecording.
    if (m_recording)
        return;
    // An index outside the list means no selection, e.g. 5 with five macros becomes -1.
    m_files.SelectMacro(index >= 0 && index < MacroCount() ? index : -1);
    ShowSelectedMacro();
}

bool CMacroControlUI::SayIfListFull() {
    // Returns true at kMaxMacros macros even with no prompt callback set; the message is shown
    // only when one is.
    if (MacroCount() < macros::MacroFiles::kMaxMacros)
        return false;
    if (m_prompts.ask)
        m_prompts.ask(QStringLiteral("macro_list_full"), false);
    return true;
}

int CMacroControlUI::NewMacro() {
    // Order matters: without a prompt callback nothing is made, a full list stops before the
    // confirm question, and a No answer gives -1 with nothing changed.
    if (m_recording || !m_prompts.ask || SayIfListFull() ||
        !m_prompts.ask(QStringLiteral("message_text_29"), true))
        return -1;
    const int index = m_files.AddMacroEntry();
    // A negative index from AddMacroEntry means no entry was added.
    if (index < 0)
        return -1;
    ShowMacroRows();
    ShowSelectedMacro();
    return index;
}

bool CMacroControlUI::RenameMacro() {
    const int index = m_files.GetSelectedMacro();
    ui::CEditUI* edit = Edit(kNameEdit);
    if (m_recording || index < 0 || !edit)
        return false;
    const QString name = edit->GetText();
    // On success both the list row and the edit show the name as m_files stored it, not the text
    // as typed.
    switch (m_files.RenameMacroEntry(index, name)) {
        case macros::MacroFiles::kRenameDone:
            if (ui::CListUI* list = List(kNameList))
                if (ui::CControlUI* row = list->GetItemAt(index))
                    row->SetText(m_files.Rows()[std::size_t(index)].name);
            SetNameEdit(m_files.Rows()[std::size_t(index)].name);
            return true;
        case macros::MacroFiles::kRenameAmpersand:
            if (m_prompts.ask)
                m_prompts.ask(QStringLiteral("message_text_5_3"), false);
            return false;
        case macros::MacroFiles::kRenameNameInUse:
            if (m_prompts.ask)
                m_prompts.ask(QStringLiteral("message_text_5"), false);
            return false;
        default:  // blank: ignored; not written: the list is as it was
            return false;
    }
}

// Returns the removed index, or -1 when nothing was removed; activeProfileUses may be empty, which
// skips the second question.
int CMacroControlUI::DeleteMacro(const std::function<bool(int)>& activeProfileUses) {
    const int index = m_files.GetSelectedMacro();
    if (m_recording || index < 0 || !m_prompts.ask)
        return -1;
    if (!m_prompts.ask(QStringLiteral("message_text_4"), true))
        return -1;
    // Both questions come before anything changes, so Cancel keeps every
    // profile and the macro as they were.
    if (activeProfileUses && activeProfileUses(index) &&
        !m_prompts.ask(QStringLiteral("message_text_2"), true))
        return -1;
    // Reached only after every question was answered Yes.
    if (!m_files.RemoveMacroEntry(index))
        return -1;
    ShowMacroRows();
    ShowSelectedMacro();
    // Overrides the name ShowSelectedMacro just wrote: empty with no macros left, otherwise
    // m_files' name field text.
    if (m_files.Rows().empty())
        SetNameEdit(QString());
    else
        SetNameEdit(m_files.NameFieldText());
    return index;
}

bool CMacroControlUI::SaveMacro() {
    if (m_files.GetSelectedMacro() < 0)
        return false;
    // Delays still in visible edits must reach Steps before the file is written, or the save would
    // miss them.
    TakeTypedDelays();
    const bool saved = m_files.SaveSelectedMacro();
    // Normalised delays ("007" -> "7", "" -> "0") are shown as saved.
    if (ui::CListUI* list = List(kStepList))
        list->ForEachShownRow([this](ui::CControlUI*, int index) {
            // The list may show more rows than there are steps while it catches up, hence the
            // bound check.
            if (index < StepCount())
                ShowStepDelay(index, m_files.Steps()[std::size_t(index)].delayText);
        });
    return saved;
}

bool CMacroControlUI::ExportMacro() {
    const int index = m_files.GetSelectedMacro();
    if (index < 0 || !m_prompts.chooseFile)
        return false;
    // Offers the macro's name plus ".mac" as the file name; an empty answer means the user
    // cancelled.
    const QString target =
        m_prompts.chooseFile(true, QString::fromLatin1(kMacroFileFilter),
                             m_files.Rows()[std::size_t(index)].name + QStringLiteral(".mac"));
    if (target.isEmpty())
        return false;
    if (m_files.ExportMacroFile(target))
        return true;
    if (m_prompts.ask)
        m_prompts.ask(QStringLiteral("macro_export_failed"), false);
    return false;
}

int CMacroControlUI::ImportMacro() {
    if (m_recording || !m_prompts.chooseFile || SayIfListFull())
        return -1;
    const QString source = m_prompts.chooseFile(false, QString::fromLatin1(kMacroFileFilter), {});
    if (source.isEmpty())
        return -1;
    // Kept even when the import below is refused.
    m_importPath = source;
    const int index = m_files.ImportMacroFile(source);
    if (index < 0) {
        if (m_prompts.ask)
            m_prompts.ask(QStringLiteral("macro_import_refused"), false);
        return -1;
    }
    ShowMacroRows();
    ShowSelectedMacro();
    return index;
}

// --- Step rows ---------------------------------------------------------------------
//
// The step list shows the rows of m_files.Steps() and makes controls only for
// the rows in view: CreateRow makes an empty row, FillRow shows a step in it,
// ReleaseRow keeps a typed delay when the row scrolls away.

ui::CControlUI* CMacroControlUI::CreateRow() {
    // FillRow and StepRowPart read the parts back by position, so the order of the three Add calls
    // below must agree with kRowName, kRowAction and kRowDelay.
    auto* row = new ui::CListContainerElementUI();
    row->SetName(QString::fromLatin1(kStepRowName));
    row->SetFixedHeight(30);
    row->SetChildPadding(4);
    row->SetManager(m_pManager, nullptr, false);

    auto* name = new ui::CLabelUI();
    name->SetManager(m_pManager, row, false);
    auto* action = new ui::CLabelUI();
    action->SetManager(m_pManager, row, false);

    auto* delay = new ui::CEditUI();
    delay->SetManager(m_pManager, row, false);
    delay->SetName(QString::fromLatin1(kDelayEdit));
    ApplyStyle(delay, kTextStyle);
    // Applied after the text style, so where both lists set an attribute, such as width 90 then
    // 80, this list comes last.
    delay->ApplyAttributeList(QString::fromLatin1(kDelayEditLook));
    delay->SetBkColor(0xFF444444);
    delay->SetFixedHeight(25);
    delay->SetPadding({0, 2, 0, 3});
    // At most six digits, numbers only, 0 to kMaxDelay.
    delay->SetMaxChar(6);
    delay->SetNumberOnly(true);
    delay->SetMinNumber(0);
    delay->SetMaxNumber(kMaxDelay);
    delay->SetAccessibleNameId(QStringLiteral("macro_delay_label"));

    row->Add(name);
    row->Add(action);
    row->Add(delay);
    return row;
}

void CMacroControlUI::FillRow(ui::CControlUI* rowControl, int index) {
    auto* row = dynamic_cast<ui::CContainerUI*>(rowControl);
    // Rows with fewer than three parts or an index past the steps are left as they are.
    if (!row || row->GetCount() <= kRowDelay || index < 0 || index >= StepCount())
        return;
    const macros::MacroStepRow& step = m_files.Steps()[std::size_t(index)];
    const Json::Value event = ParseStep(step.eventText);
    const int type = json::ToInt(json::Member(event, "Type"));
    // The row carries its step's text as user data; SetStepEvent keeps it in step.
    row->SetUserData(step.eventText);

    // Styles are applied only when the row changes kind: scrolling refills
    // rows often.
    ui::CControlUI* name = row->GetItemAt(kRowName);
    const RowStyle& nameStyle = IsKeyType(type) ? kKeyboardStyle : kMouseStyle;
    // The label's user data remembers the style last applied, so a refill of the same kind skips
    // ApplyStyle.
    if (name->GetUserData() != QLatin1String(nameStyle.name)) {
        ApplyStyle(name, nameStyle);
        name->SetUserData(QString::fromLatin1(nameStyle.name));
    }
    name->SetTextId(StepTextId(event));

    ui::CControlUI* action = row->GetItemAt(kRowAction);
    const RowStyle& actionStyle =
        IsMoveType(type) ? kTextStyle : (IsDown(event) ? kDownStyle : kUpStyle);
    if (action->GetUserData() != QLatin1String(actionStyle.name)) {
        ApplyStyle(action, actionStyle);
        action->SetUserData(QString::fromLatin1(actionStyle.name));
    }
    // A movement shows its distance as plain text, with any earlier text id cleared first; other
    // steps show the down or up text id.
    if (IsMoveType(type)) {
        action->SetTextId(QString());
        action->SetText(StepActionText(index));
    } else {
        action->SetTextId(StepActionText(index));
    }
    // The stored delay; a delay typed here goes back to Steps through ReleaseRow or
    // TakeTypedDelays.
    row->GetItemAt(kRowDelay)->SetText(step.delayText);
}

void CMacroControlUI::ReleaseRow(ui::CControlUI* row, int index) {
    auto* container = dynamic_cast<ui::CContainerUI*>(row);
    // A row leaving view gives back its typed delay, since its control will be refilled with
    // another step.
    if (container && index >= 0 && index < StepCount() && container->GetCount() > kRowDelay)
        m_files.Steps()[std::size_t(index)].delayText = container->GetItemAt(kRowDelay)->GetText();
}

void CMacroControlUI::RebuildStepRows() {
    if (ui::CListUI* list = List(kStepList)) {
        // Selection is cleared before the row count changes, so no old index selects a row of the
        // new step list.
        list->SelectItem(-1, false, false);
        list->RowsChanged();
    }
}

void CMacroControlUI::InsertStep(int index, const macros::MacroStepRow& step) {
    auto& steps = m_files.Steps();
    // Out-of-range indexes are clamped, e.g. 10 with three steps appends at 3.
    index = std::clamp(index, 0, StepCount());
    steps.insert(steps.begin() + index, step);
    if (ui::CListUI* list = List(kStepList)) {
        // The selected step stays selected, one row further down.
        const int selected = list->GetCurSel();
        list->RowsChanged();
        // A selection at or after the insertion point moves down one: selected 2, insert at 1 or
        // 2, then 3 is selected.
        if (selected >= index)
            list->SelectItem(selected + 1, false, false);
    }
}

void CMacroControlUI::RemoveStep(int index) {
    auto& steps = m_files.Steps();
    if (index < 0 || index >= StepCount())
        return;
    steps.erase(steps.begin() + index);
    if (ui::CListUI* list = List(kStepList)) {
        const int selected = list->GetCurSel();
        list->RowsChanged();
        // Removing the selected step clears the selection; a later selection moves up one, e.g.
        // selected 4, remove 2, then 3.
        if (selected == index)
            list->SelectItem(-1, false, false);
        else if (selected > index)
            list->SelectItem(selected - 1, false, false);
    }
}

ui::CControlUI* CMacroControlUI::StepRowPart(int index, int part) const {
    ui::CListUI* list = List(kStepList);
    auto* row = list ? dynamic_cast<ui::CContainerUI*>(list->GetRowControl(index)) : nullptr;
    // nullptr when the list gives no control for that row or the row has too few parts.
    return row && part < row->GetCount() ? row->GetItemAt(part) : nullptr;
}

void CMacroControlUI::ShowStepDelay(int index, const QString& text) {
    // Callers pass a valid step index; the stored text changes even when the row is out of view.
    m_files.Steps()[std::size_t(index)].delayText = text;
    if (ui::CControlUI* delay = StepRowPart(index, kRowDelay))
        delay->SetText(text);
}

void CMacroControlUI::SetStepEvent(int index, const Json::Value& event) {
    macros::MacroStepRow& step = m_files.Steps()[std::size_t(index)];
    step.eventText = EventText(event);
    ui::CListUI* list = List(kStepList);
    // Keeps the row's user data equal to the stored text, as FillRow set it.
    if (ui::CControlUI* row = list ? list->GetRowControl(index) : nullptr)
        row->SetUserData(step.eventText);
}

void CMacroControlUI::TakeTypedDelays() {
    // Only rows in view can hold a typed delay; the others gave theirs
    // back when they scrolled away.
    if (ui::CListUI* list = List(kStepList))
        list->ForEachShownRow([this](ui::CControlUI*, int index) {
            if (index < StepCount())
                if (ui::CControlUI* delay = StepRowPart(index, kRowDelay))
                    m_files.Steps()[std::size_t(index)].delayText = delay->GetText();
        });
}

int CMacroControlUI::GetSelectedStep() const {
    ui::CListUI* list = List(kStepList);
    return list ? list->GetCurSel() : -1;
}

void CMacroControlUI::SelectStep(int index) {
    if (ui::CListUI* list = List(kStepList))
        list->SelectItem(index < list->GetRowCount() ? index : -1, false, false);
}

Json::Value CMacroControlUI::StepEvent(int index) const {
    // A null value for an out-of-range index, which StepActionText turns into empty text.
    if (index < 0 || index >= StepCount())
        return Json::Value();
    return ParseStep(m_files.Steps()[std::size_t(index)].eventText);
}

QString CMacroControlUI::StepDelayText(int index) const {
    // Text in a visible row's edit wins over the stored delay, since it may hold a delay not yet
    // taken back.
    if (ui::CControlUI* delay = StepRowPart(index, kRowDelay))
        return delay->GetText();
    return index >= 0 && index < StepCount() ? m_files.Steps()[std::size_t(index)].delayText
                                             : QString();
}

QString CMacroControlUI::StepNameId(int index) const {
    return StepTextId(StepEvent(index));
}

QString CMacroControlUI::StepActionText(int index) const {
    const Json::Value event = StepEvent(index);
    if (!event.isObject())
        return QString();
    // A movement gives its distance as digits, e.g. Button 20 gives "20"; other steps give a text
    // id.
    if (IsMoveType(json::ToInt(json::Member(event, "Type"))))
        return QString::asprintf("%d", json::ToInt(json::Member(event, "Button")));
    return IsDown(event) ? QStringLiteral("macro_action_down") : QStringLiteral("macro_action_up");
}

void CMacroControlUI::ScrollToSelectedSoon() {
    if (m_pManager)
        m_pManager->SetTimer(this, kScrollTimerId, 50);
}

bool CMacroControlUI::MoveStep(int to) {
    // Returns false, changing nothing, while recording, with no step selected or when the step
    // would stay put.
    const int from = GetSelectedStep();
    if (m_recording || from < 0 || from >= StepCount() || to == from)
        return false;
    // A delay typed into the row survives the move.
    TakeTypedDelays();
    auto& steps = m_files.Steps();
    const macros::MacroStepRow step = steps[std::size_t(from)];
    steps.erase(steps.begin() + from);
    // The target is clamped to the shortened list: with five steps, moving step 1 to 4 erases it
    // (four left) and inserts at 4, the end; MoveStepBottom's StepCount()-1 lands there the same
    // way.
    to = std::clamp(to, 0, StepCount());
    steps.insert(steps.begin() + to, step);
    if (ui::CListUI* list = List(kStepList))
        list->RowsChanged();
    SelectStep(to);
    ScrollToSelectedSoon();
    // Every move is written to the file at once.
    SaveMacro();
    return true;
}

bool CMacroControlUI::MoveStepUp() {
    const int i = GetSelectedStep();
    // False on the first step or with no selection.
    return i > 0 && MoveStep(i - 1);
}

bool CMacroControlUI::MoveStepDown() {
    const int i = GetSelectedStep();
    // False on the last step or with no selection.
    return i >= 0 && i < StepCount() - 1 && MoveStep(i + 1);
}

bool CMacroControlUI::MoveStepTop() {
    // On the first step MoveStep returns false, as from equals to.
    return MoveStep(0);
}

bool CMacroControlUI::MoveStepBottom() {
    return MoveStep(StepCount() - 1);
}

bool CMacroControlUI::DeleteStep() {
    const int i = GetSelectedStep();
    if (m_recording || i < 0 || i >= StepCount())
        return false;
    // Typed delays are taken back before the removal shifts the rows, so each stays with its own
    // step.
    TakeTypedDelays();
    RemoveStep(i);
    SelectStep(-1);
    SaveMacro();
    return true;
}

bool CMacroControlUI::DeleteAllSteps() {
    if (m_recording || m_files.GetSelectedMacro() < 0)
        return false;
    // The selection is cleared by RebuildStepRows; the empty macro is saved at once.
    m_files.Steps().clear();
    RebuildStepRows();
    SaveMacro();
    return true;
}

// --- Inserted mouse steps ----------------------------------------------------------

bool CMacroControlUI::InsertMouseStep(InsertKind kind) {
    // Inserts one mouse step after the selected step from a button row of the mouse table, a fixed
    // button and flag pair or a distance edit; the down bit 0x80 of flags gives the Action and the
    // low seven bits give the Type.
    if (m_recording || m_files.GetSelectedMacro() < 0)
        return false;
    // button is the button value or distance, flags holds the down bit and type, distanceEdit
    // names the edit that holds a movement's distance.
    struct Made {
        int button;
        int flags;
        const char* distanceEdit;
    };
    // Reads a button and its flags from the given row of the mouse table.
    auto button = [](int row) {
        const macros::MouseCodeRow& r = macros::MouseCodeTable()[std::size_t(row)];
        return Made{r.button, r.flags, nullptr};
    };
    Made made{};
    switch (kind) {
        case InsertKind::LeftDown:
            made = button(0);
            break;
        case InsertKind::LeftUp:
            made = button(1);
            break;
        case InsertKind::RightDown:
            made = button(2);
            break;
        case InsertKind::RightUp:
            made = button(3);
            break;
        case InsertKind::MiddleDown:
            made = button(4);
            break;
        case InsertKind::MiddleUp:
            made = button(5);
            break;
        case InsertKind::ForwardDown:
            made = {0x10, 0x81, nullptr};
            break;
        case InsertKind::ForwardUp:
            made = {0x10, 0x01, nullptr};
            break;
        case InsertKind::BackDown:
            made = {0x08, 0x81, nullptr};
            break;
        case InsertKind::BackUp:
            made = {0x08, 0x01, nullptr};
            break;
        case InsertKind::MoveLeft:
            made = {0, 0x84, "mouse_x_left_edit"};
            break;
        case InsertKind::MoveRight:
            made = {0, 0x04, "mouse_x_right_edit"};
            break;
        case InsertKind::MoveUp:
            made = {0, 0x85, "mouse_y_up_edit"};
            break;
        case InsertKind::MoveDown:
            made = {0, 0x05, "mouse_y_down_edit"};
            break;
    }
    if (made.distanceEdit) {
        // A distance is one byte on the device: kept inside 0..255 and
        // shown as kept, never cut to its low byte.
        ui::CEditUI* edit = Edit(made.distanceEdit);
        const QString text = edit ? edit->GetText() : QString();
        // E.g. "300" becomes 255 and the edit is rewritten to show 255.
        made.button = std::clamp(json::DecimalTextToInt(text.toStdString()), 0, 255);
        if (edit && text != QString::number(made.button))
            edit->SetText(QString::number(made.button));
    }
    // The delay of the edit as it is now, not of the last constant start.
    const int delay = ReadFixedDelay();

    Json::Value event(Json::objectValue);
    // E.g. MoveLeft, flags 0x84, gives Action "down", Type 4 and the distance as Button; Delay is
    // stored as text.
    event["Action"] = (made.flags & 0x80) ? "down" : "up";
    event["Button"] = made.button;
    event["Type"] = made.flags & 0x7F;
    event["Delay"] = QString::number(delay).toStdString();

    const int selected = GetSelectedStep();
    // With no selection the step goes after the first step, and at 0 in an empty list.
    const int k = selected < 0 ? 0 : selected;
    TakeTypedDelays();
    // Selection is cleared before InsertStep so it is not shifted; the new row at k + 1 is
    // selected explicitly afterwards.
    SelectStep(-1);
    const int at = StepCount() == 0 ? 0 : k + 1;
    InsertStep(at, macros::MacroFiles::MakeStepRow(event));
    SelectStep(k + 1);
    ScrollToSelectedSoon();
    SaveMacro();
    return true;
}

// Returns true for any known item name even when nothing was inserted, and false only for an
// unknown name.
bool CMacroControlUI::RunInsertItem(const QString& name) {
    struct Item {
        const char* name;
        InsertKind first;
        InsertKind second;
        bool click;
    };
    using I = InsertKind;
    static constexpr Item kItems[] = {
        {"left_down", I::LeftDown, I::LeftDown, false},
        {"left_up", I::LeftUp, I::LeftUp, false},
        {"left_click", I::LeftDown, I::LeftUp, true},
        {"middle_down", I::MiddleDown, I::MiddleDown, false},
        {"middle_up", I::MiddleUp, I::MiddleUp, false},
        {"middle_click", I::MiddleDown, I::MiddleUp, true},
        {"right_down", I::RightDown, I::RightDown, false},
        {"right_up", I::RightUp, I::RightUp, false},
        {"right_click", I::RightDown, I::RightUp, true},
        {"forward_down", I::ForwardDown, I::ForwardDown, false},
        {"forward_up", I::ForwardUp, I::ForwardUp, false},
        {"forward_click", I::ForwardDown, I::ForwardUp, true},
        {"back_down", I::BackDown, I::BackDown, false},
        {"back_up", I::BackUp, I::BackUp, false},
        {"back_click", I::BackDown, I::BackUp, true},
        {"macro_inset_moveleftkey_btn", I::MoveLeft, I::MoveLeft, false},
        {"macro_inset_moverightkey_btn", I::MoveRight, I::MoveRight, false},
        {"macro_inset_moveupkey_btn", I::MoveUp, I::MoveUp, false},
        {"macro_inset_movedownkey_btn", I::MoveDown, I::MoveDown, false},
    };
    for (const Item& item : kItems) {
        if (name != QLatin1String(item.name))
            continue;
        // A click inserts its down step and then its up step; the up step goes after the down
        // step, which is then the selected step, and is skipped when the first insert fails.
        if (!InsertMouseStep(item.first))
            return true;
        if (item.click)
            InsertMouseStep(item.second);
        return true;
    }
    return false;
}

// --- Recording ---------------------------------------------------------------------

bool CMacroControlUI::UsesFixedDelay() const {
    // False when the skin has no such option control.
    auto* check = dynamic_cast<ui::COptionUI*>(Control(QString::fromLatin1(kFixedDelayCheck)));
    return check && check->IsSelected();
}

int CMacroControlUI::ReadFixedDelay() {
    ui::CEditUI* edit = Edit(kFixedDelayEdit);
    // Without the edit the last value read is returned.
    if (!edit)
        return m_fixedDelay;
    const QString text = edit->GetText().trimmed();
    bool ok = false;
    const qulonglong read = text.toULongLong(&ok);
    // Text that is no number (or too long to read) counts as the most.
    const qulonglong value = ok ? read : (text.isEmpty() ? 0 : qulonglong(kMaxDelay) + 1);
    // The value is held to kMaxDelay and then raised to kMinFixedDelay with a message: "" gives 0
    // and so the minimum, "abc" gives kMaxDelay.
    int kept = int(std::min<qulonglong>(value, kMaxDelay));
    if (kept < kMinFixedDelay) {
        kept = kMinFixedDelay;
        if (m_prompts.ask)
            m_prompts.ask(QStringLiteral("message_text_31"), false);
    }
    // The edit is rewritten only when it differs, e.g. " 0050 " becomes "50", with the cursor put
    // at the end.
    if (text != QString::asprintf("%d", kept)) {
        edit->SetText(QString::asprintf("%d", kept));
        if (QLineEdit* line = edit->GetLineEdit())
            line->end(false);
    }
    m_fixedDelay = kept;
    return kept;
}

// While locked, the name tab and the step list take no mouse input, the two edit tabs are disabled
// and the stop button replaces the start button.
void CMacroControlUI::SetLocked(bool locked) {
    for (const char* name : kMouseLocked)
        if (ui::CControlUI* c = Control(QString::fromLatin1(name))) {
            c->SetMouseEnabled(!locked);
            if (auto* container = dynamic_cast<ui::CContainerUI*>(c))
                container->SetMouseChildEnabled(!locked);
        }
    for (const char* name : kDisabledLocked)
        if (ui::CControlUI* c = Control(QString::fromLatin1(name)))
            c->SetEnabled(!locked);
    if (ui::CControlUI* start = Control(QString::fromLatin1(kStartButton)))
        start->SetVisible(!locked);
    if (ui::CControlUI* stop = Control(QString::fromLatin1(kStopButton)))
        stop->SetVisible(locked);
}

bool CMacroControlUI::StartRecording(int delayMode, int hookMode) {
    // Refused when already recording, with no macro selected, or for a hook mode that
    // IsRecordingMode does not accept.
    if (m_recording || m_files.GetSelectedMacro() < 0 || !macros::IsRecordingMode(hookMode))
        return false;
    TakeTypedDelays();
    m_delayMode = delayMode;
    m_hookMode = hookMode;
    // Constant-time recording uses the edit's value as read now.
    if (delayMode == kConstantTime)
        ReadFixedDelay();
    // The injected clock, when set, replaces the monotonic clock; the time from here to the first
    // record feeds RecordedDelay.
    m_lastStepTime = m_clock ? m_clock() : macros::MonotonicMs();
    // Nothing held at the last stop may hide a press of this recording.
    m_memories.ClearAll();
    m_recording = true;
    SetLocked(true);
    return true;
}

void CMacroControlUI::StopRecording() {
    if (!m_recording)
        return;
    m_recording = false;
    // Hook mode 0 leaves no mode set after the stop; the recorded steps are then saved.
    m_hookMode = 0;
    SetLocked(false);
    SaveMacro();
}

// Lets the left press and release that click Stop be left out of the recording.
bool CMacroControlUI::IsOnStopButton(const macros::MouseHookRecord& rec) const {
    ui::CControlUI* stop = Control(QString::fromLatin1(kStopButton));
    if (!stop || !stop->IsVisible())
        return false;
    if (!rec.positionKnown)
        return (stop->GetButtonState() & ui::UISTATE_HOT) != 0;
    QWidget* window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    if (!window)
        return false;
    // The window's origin on the screen and the button's place in it, both
    // in device pixels, as the record's position is.
    const QPoint origin = macros::DevicePixelsFromLogical(window->mapToGlobal(QPointF(0, 0)));
    return stop->GetPos().translated(origin).contains(QPoint(rec.x, rec.y));
}

// Puts one recorded event into the steps and returns false when the list is full or a before or
// after mode has no selected step; other modes append.
bool CMacroControlUI::AddRecordedStep(int hookMode, Json::Value event, std::uint32_t eventTime) {
    if (IsStepListFull())
        return false;
    const int count = StepCount();
    const int selected = GetSelectedStep();
    int at = count;
    if (hookMode == macros::kHookMacroBefore || hookMode == macros::kHookMacroAfter) {
        if (selected < 0)
            return false;
        at = hookMode == macros::kHookMacroBefore ? selected : selected + 1;
    }
    // The delay measured for the step before this one.
    std::uint32_t d = 0;
    // d is the delay that belongs to the step before the new one: the fixed delay, or the time
    // since the last recorded step in record-time mode, which also moves the last time on.
    if (m_delayMode == kConstantTime)
        d = std::uint32_t(m_fixedDelay);
    else if (m_delayMode == kRecordTime) {
        d = macros::RecordedDelay(m_lastStepTime, eventTime);
        m_lastStepTime = eventTime;
    }

    const bool first = count == 0 || (hookMode == macros::kHookMacroBefore && at == 0);
    // A first step gets delay 0, stored as a number rather than text; later steps get the fixed
    // delay in constant mode, or "0" until the next recorded step sets it.
    const QString own = first ? QStringLiteral("0")
                              : (m_delayMode == kConstantTime ? QString::number(m_fixedDelay)
                                                              : QStringLiteral("0"));
    if (first)
        event["Delay"] = 0;
    else
        event["Delay"] = own.toStdString();

    TakeTypedDelays();
    InsertStep(at, macros::MacroFiles::MakeStepRow(event));
    // The step before takes d only after something has been recorded; until then it keeps its
    // delay. E.g. with a fixed delay of 50 the new step and the one before both show 50.
    if (!first && m_recorded && at > 0) {
        Json::Value before = StepEvent(at - 1);
        before["Delay"] = QString::number(d).toStdString();
        SetStepEvent(at - 1, before);
        ShowStepDelay(at - 1, QString::asprintf("%u", unsigned(d)));
    }
    m_recorded = true;

    if (hookMode == macros::kHookMacroBefore)
        SelectStep(selected + 1);  // the row selected before, now one further
    else
        SelectStep(at);
    ScrollToSelectedSoon();
    return true;
}

bool CMacroControlUI::RecordKeyStep(int hookMode, std::uint32_t message,
                                    const macros::KeyboardHookRecord& rec) {
    if (!m_recording)
        return false;
    const bool down = macros::IsKeyDownMessage(message);
    const bool extended = (rec.flags & macros::kKeyFlagExtended) != 0;
    // The memory of this hook mode decides whether the key event is passed on; a dropped event
    // adds no step.
    if (!m_memories.ForMode(hookMode).PassKey(rec.scanCode, extended, down))
        return false;
    Json::Value event = macros::KeyStepEvent(rec, down);
    // An event KeyStepEvent cannot express is not recorded.
    if (event.isNull())
        return false;
    return AddRecordedStep(hookMode, event, rec.time);
}

bool CMacroControlUI::RecordMouseStep(int hookMode, std::uint32_t message,
                                      const macros::MouseHookRecord& rec) {
    if (!m_recording)
        return false;
    // Messages with no row in the mouse table, and events the mode's memory drops, add no step.
    const int row = macros::FindMouseRow(message, rec.mouseData);
    if (row < 0 || !m_memories.ForMode(hookMode).PassMouse(row))
        return false;
    // A left press or release on the stop button is not recorded.
    if ((message == macros::kMsgLeftDown || message == macros::kMsgLeftUp) && IsOnStopButton(rec))
        return false;
    return AddRecordedStep(hookMode, macros::MouseStepEvent(row), rec.time);
}

// Only Button and Type are taken from the new event; the selected step keeps its Action and Delay.
bool CMacroControlUI::ReplaceSelected(const Json::Value& stepEvent) {
    const int selected = GetSelectedStep();
    if (selected < 0 || selected >= StepCount() || stepEvent.isNull())
        return false;
    TakeTypedDelays();
    Json::Value event = StepEvent(selected);
    if (!event.isObject())
        return false;
    event["Button"] = stepEvent["Button"];
    event["Type"] = stepEvent["Type"];
    SetStepEvent(selected, event);
    // Rows in view are refilled so the changed step shows its new name.
    if (ui::CListUI* list = List(kStepList))
        list->RowsChanged();
    SelectStep(selected);
    return true;
}

bool CMacroControlUI::ReplaceKeyStep(std::uint32_t message, const macros::KeyboardHookRecord& rec) {
    // Replacement needs recording on and a step selected; it uses the replace mode's own memory.
    if (!m_recording || GetSelectedStep() < 0)
        return false;
    const bool down = macros::IsKeyDownMessage(message);
    const bool extended = (rec.flags & macros::kKeyFlagExtended) != 0;
    if (!m_memories.ForMode(macros::kHookMacroReplace).PassKey(rec.scanCode, extended, down))
        return false;
    return ReplaceSelected(macros::KeyStepEvent(rec, down));
}

bool CMacroControlUI::ReplaceMouseStep(std::uint32_t message, const macros::MouseHookRecord& rec) {
    if (!m_recording || GetSelectedStep() < 0)
        return false;
    const int row = macros::FindMouseRow(message, rec.mouseData);
    // The same filters as RecordMouseStep, with the replace mode's memory.
    if (row < 0 || !m_memories.ForMode(macros::kHookMacroReplace).PassMouse(row))
        return false;
    if ((message == macros::kMsgLeftDown || message == macros::kMsgLeftUp) && IsOnStopButton(rec))
        return false;
    return ReplaceSelected(macros::MouseStepEvent(row));
}

// Lets the control factory create this panel from the class name "CMacroControlUI" when building
// the skin.
void RegisterMacroControl() {
    ui::CControlFactory::GetInstance()->RegistControl<CMacroControlUI>(
        QStringLiteral("CMacroControlUI"));
}

}  // namespace panels
