/*
 * Implements the key assignment panel. It shows a stored action by selecting the matching item of
 * the function combo and its page, then filling that page's combos, option buttons and number
 * edits; it also reads the user's choices back into an action. Controls are found by name and
 * cached by BindKeyControls, and number edits are tracked through EditNumbers so that unread
 * typing can be detected. SetKeyEntry must set the current and default actions before anything is
 * shown, and ReadAction then updates the current action from whichever function is selected. For
 * keyboard families, mouse-only items are withheld from the function combo and put back later.
 */
#include "panels/KeySetControlUI.h"

#include "panels/EditNumbers.h"
#include "panels/KeyActionCodes.h"
#include "panels/PanelOptionGroups.h"
#include "profiles/KeyCodeTable.h"
#include "profiles/KeyFunctionTables.h"
#include "ui/UIButton.h"
#include "ui/UICombo.h"
#include "ui/UIControlFactory.h"
#include "ui/UIEdit.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"
#include "ui/UIResourceManager.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <span>

namespace panels {

using namespace keycodes;
using profiles::FunctionCodeRow;
using profiles::KeyAction;

namespace {

constexpr char kLayout[] = "keyset_layout";
constexpr char kHint[] = "keyset_hint";
constexpr char kFunctionCombo[] = "keyset_function_combo";
constexpr char kPages[] = "function_switch_tablayout";
constexpr char kMouseKeyCombo[] = "keyset_mousekey_combo";
constexpr char kMoveCombo[] = "keyset_mouseswing_combo";
constexpr char kMoveCount[] = "keyset_mouseswing_num_edit";
constexpr char kMoveDelay[] = "keyset_mouseswing_delay_edit";
constexpr char kMoveSpeed[] = "keyset_mouseswing_speed_edit";
constexpr char kWheelCombo[] = "keyset_mousewheel_combo";
constexpr char kWheelCount[] = "keyset_mousewheel_num_edit";
constexpr char kWheelDelay[] = "keyset_mousewheel_delay_edit";
constexpr char kWheelSpeed[] = "keyset_mousewheel_speed_edit";
constexpr char kDpiCombo[] = "keyset_mousedpi_combo";
constexpr char kFireInterval[] = "keyset_mousefire_interval_edit";
constexpr char kFireShots[] = "keyset_mousefire_num_edit";
constexpr char kKeyEdit[] = "keyset_keyboard_text_edit";
constexpr char kMediaCombo[] = "keyset_media_combo";
constexpr char kSystemCombo[] = "keyset_system_combo";
constexpr char kMacroCombo[] = "keyset_macro_combo";
constexpr char kRepeatCombo[] = "keyset_macro_over_combo";
constexpr char kRepeatLayout[] = "keyset_macro_cycle_layout";
constexpr char kRepeatEdit[] = "keyset_macro_cycle_edit";
constexpr char kGunCombo[] = "keyset_gunkey_combo";
constexpr char kShortcutCombo[] = "keyset_combokey_combo";
constexpr char kSaveButton[] = "key_butt_keysave";
constexpr char kCancelButton[] = "key_butt_keycancel";
constexpr char kDefaultButton[] = "key_butt_keydefalut";
constexpr char kDownloadButton[] = "key_butt_prosave";
constexpr const char* kModifierOptions[kModifierOptionCount] = {
    "key_ComBox_check_0", "key_ComBox_check_1", "key_ComBox_check_2", "key_ComBox_check_3",
    "key_ComBox_check_4"};

// These are the edits m_numbers tracks for pending typing; an edit left out of this list would
// never report unread text.
constexpr const char* kNumberEdits[] = {kMoveCount,    kMoveDelay,  kMoveSpeed,
                                        kWheelCount,   kWheelDelay, kWheelSpeed,
                                        kFireInterval, kFireShots,  kRepeatEdit};

// BindKeyControls needs every one of these names for m_bound to be true; kHint is not listed and
// is cached only when it is found.
constexpr const char* kNamedControls[] = {kLayout,
                                          kFunctionCombo,
                                          kPages,
                                          kMouseKeyCombo,
                                          kMoveCombo,
                                          kMoveCount,
                                          kMoveDelay,
                                          kMoveSpeed,
                                          kWheelCombo,
                                          kWheelCount,
                                          kWheelDelay,
                                          kWheelSpeed,
                                          kDpiCombo,
                                          kFireInterval,
                                          kFireShots,
                                          kKeyEdit,
                                          kMediaCombo,
                                          kSystemCombo,
                                          kMacroCombo,
                                          kRepeatCombo,
                                          kRepeatLayout,
                                          kRepeatEdit,
                                          kGunCombo,
                                          kShortcutCombo,
                                          kSaveButton,
                                          kCancelButton,
                                          kDefaultButton,
                                          kDownloadButton,
                                          kModifierOptions[0],
                                          kModifierOptions[1],
                                          kModifierOptions[2],
                                          kModifierOptions[3],
                                          kModifierOptions[4]};

// Functions the keyboard is not offered.
constexpr int kMouseOnlyFunctions[] = {kFnDpi, kFnGunKey};

// Values that ResetKeyInputs writes into the rapid-fire and repeat edits.
constexpr int kFireIntervalDefault = 50;
constexpr int kFireShotsDefault = 2;
constexpr int kRepeatCountDefault = 1;
// Fixed height of each macro row that SetMacroNames adds.
constexpr int kMacroItemHeight = 30;

bool IsKeyboardFamily(int family) {
    // Families 1 and 9 are the ones whose function combo withholds the mouse-only items.
    return family == 1 || family == 9;
}

int RowOf(std::span<const FunctionCodeRow> table, const KeyAction& action) {
    return profiles::FindFunctionRow(table, action);
}

std::optional<KeyAction> ActionOfRow(std::span<const FunctionCodeRow> table, int row) {
    // A combo with no selection (-1) or a row past the end of the table gives no action, so
    // ReadAction keeps the stored one.
    if (row < 0 || row >= int(table.size()))
        return std::nullopt;
    return table[std::size_t(row)].action;
}

// The function number an item of the function combo stands for.
int FunctionOfItem(const ui::CControlUI* item) {
    bool ok = false;
    // An item that is null, or whose user data is missing or not an integer, stands for no
    // function.
    const int n = item ? item->GetUserData().toInt(&ok) : -1;
    return ok ? n : kNoFunction;
}

}  // namespace

CKeySetControlUI::~CKeySetControlUI() {
    // Items withheld from the function combo are deleted here, since they are out of the combo
    // while the panel lives.
    for (auto& [index, item] : m_withheldItems)
        delete item;
}

QString CKeySetControlUI::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CKeySetControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    // The key panel interface is returned as the IKeyPanel base of this object.
    if (name == QLatin1String(devices::kKeyPanelInterface))
        return static_cast<devices::IKeyPanel*>(this);
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

void CKeySetControlUI::Init() {
    ui::CHorizontalLayoutUI::Init();
    // The mouse and the keyboard page each have a key panel: the modifier
    // options of this one form a group of their own.
    MakeOptionGroupsOwn(this);
}

void CKeySetControlUI::ReloadText() {
    ui::CHorizontalLayoutUI::ReloadText();
    // Only a chosen key is refilled; its name is looked up again from the key row's text id, so it
    // follows the texts just reloaded.
    if (m_keyRow >= 0)
        if (ui::CEditUI* edit = Edit(kKeyEdit))
            edit->SetText(
                Text(QString::fromLatin1(profiles::KeyCodeTable()[std::size_t(m_keyRow)].textId)));
}

// --- Lookup ------------------------------------------------------------------

ui::CControlUI* CKeySetControlUI::Control(const char* name) const {
    const QString key = QString::fromLatin1(name);
    // Cached controls are used first. Before BindKeyControls runs, or for names it did not find,
    // each call searches the manager again.
    if (auto it = m_controls.find(key); it != m_controls.end())
        return it->second;
    if (!m_pManager)
        return nullptr;
    // The manager's search takes a non-const root, hence the const_cast; without a manager nothing
    // is found.
    return m_pManager->FindSubControlByName(const_cast<CKeySetControlUI*>(this), key);
}

ui::CComboUI* CKeySetControlUI::Combo(const char* name) const {
    return dynamic_cast<ui::CComboUI*>(Control(name));
}

ui::CEditUI* CKeySetControlUI::Edit(const char* name) const {
    return dynamic_cast<ui::CEditUI*>(Control(name));
}

ui::COptionUI* CKeySetControlUI::Option(const char* name) const {
    return dynamic_cast<ui::COptionUI*>(Control(name));
}

void CKeySetControlUI::BindKeyControls() {
    // Clearing first drops controls from an earlier binding that may be gone now.
    m_controls.clear();
    bool all = true;
    for (const char* name : kNamedControls) {
        ui::CControlUI* c = Control(name);
        all = all && c;
        if (c)
            m_controls[QString::fromLatin1(name)] = c;
    }
    if (ui::CControlUI* hint = Control(kHint))
        m_controls[QString::fromLatin1(kHint)] = hint;
    m_bound = all;
    for (const char* name : kNumberEdits)
        m_numbers.Remember(QString::fromLatin1(name), Edit(name));
}

// Gives -1 when the combo is missing as well as when nothing is selected.
int CKeySetControlUI::ComboRow(const char* name) const {
    const ui::CComboUI* combo = Combo(name);
    return combo ? combo->GetCurSel() : -1;
}

void CKeySetControlUI::SelectComboRow(const char* name, int row) {
    ui::CComboUI* combo = Combo(name);
    if (!combo)
        return;
    // Rows out of range clear the selection instead of selecting past the end.
    combo->SelectItem(row >= 0 && row < combo->GetCount() ? row : -1);
}

void CKeySetControlUI::ShowEditNumber(const char* name, int value) {
    m_numbers.Show(QString::fromLatin1(name), Edit(name), value);
}

int CKeySetControlUI::ReadEditNumber(const char* name, int low, int high) {
    return m_numbers.Read(QString::fromLatin1(name), Edit(name), low, high);
}

void CKeySetControlUI::SetControlVisible(const char* name, bool visible) {
    if (ui::CControlUI* c = Control(name))
        c->SetVisible(visible);
}

QString CKeySetControlUI::Text(const QString& id) const {
    return ui::CResourceManager::GetInstance()->GetText(id);
}

// --- Family, macros, panel ------------------------------------------------------

void CKeySetControlUI::SetKeyFamily(int family) {
    m_family = family;
    // The function combo is refitted at once. Calling this twice with the same kind of family
    // changes nothing the second time, because the withheld items are already out or already back.
    OfferFamilyFunctions();
}

void CKeySetControlUI::OfferFamilyFunctions() {
    ui::CComboUI* combo = Combo(kFunctionCombo);
    if (!combo)
        return;
    // For keyboard families the mouse-only items are removed; for any other family every withheld
    // item goes back.
    if (IsKeyboardFamily(m_family)) {
        // Walking from the end keeps the indexes of the items not yet visited valid while items
        // are removed.
        for (int i = combo->GetCount() - 1; i >= 0; --i) {
            ui::CControlUI* item = combo->GetItemAt(i);
            const int function = FunctionOfItem(item);
            if (std::find(std::begin(kMouseOnlyFunctions), std::end(kMouseOnlyFunctions),
                          function) == std::end(kMouseOnlyFunctions))
                continue;
            // Only items the combo actually gave up are kept, each with the index it had when it
            // was removed.
            if (combo->RemoveAt(i, true))
                m_withheldItems.emplace_back(i, item);
        }
        return;
    }
    // Back in the places they came from, lowest first.
    std::sort(m_withheldItems.begin(), m_withheldItems.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, item] : m_withheldItems)
        combo->AddAt(item, std::min(index, combo->GetCount()));
    m_withheldItems.clear();
}

void CKeySetControlUI::ShowKeyPanel(bool show) {
    // The layout and the hint are shown in turn, never both; m_shown also gates CaptureKey.
    m_shown = show;
    SetControlVisible(kLayout, show);
    SetControlVisible(kHint, !show);
}

bool CKeySetControlUI::IsKeyPanelShown() const {
    return m_shown;
}

void CKeySetControlUI::SetMacroNames(const std::vector<QString>& names) {
    // The names are kept for bounds checks and descriptions even when the combo is missing.
    m_macroNames = names;
    ui::CComboUI* combo = Combo(kMacroCombo);
    if (!combo)
        return;
    combo->RemoveAll();
    // Each name becomes a plain list row in order, so a row index equals the macro index stored in
    // code 1.
    for (const QString& name : names) {
        auto* item = new ui::CListLabelElementUI();
        item->SetText(name);
        item->SetFixedHeight(kMacroItemHeight);
        combo->Add(item);
    }
    // A fresh list starts with no macro selected.
    combo->SelectItem(-1);
}

void CKeySetControlUI::RenameMacroItem(int index, const QString& name) {
    // Empty names and indexes outside the stored names are ignored.
    if (index < 0 || index >= int(m_macroNames.size()) || name.isEmpty())
        return;
    m_macroNames[std::size_t(index)] = name;
    if (ui::CComboUI* combo = Combo(kMacroCombo))
        if (ui::CControlUI* item = combo->GetItemAt(index))
            item->SetText(name);
}

// --- Showing ------------------------------------------------------------------------

void CKeySetControlUI::SetKeyEntry(const profiles::KeyAssignmentEntry& entry) {
    m_current = entry.current;
    m_default = entry.defaultAction;
    // m_selected keeps the entry's action so that RestoreSelectedAction can undo later reads.
    m_selected = m_current;
    ShowCurrentAction();
}

void CKeySetControlUI::ShowCurrentAction() {
    ShowAction(m_current);
}

void CKeySetControlUI::ShowDefaultAction() {
    ShowAction(m_default);
}

KeyAction CKeySetControlUI::RestoreSelectedAction() {
    // ReadAction overwrites m_current; this puts back the action the entry came with and shows it.
    m_current = m_selected;
    ShowCurrentAction();
    return m_current;
}

int CKeySetControlUI::ShowAction(const KeyAction& a) {
    // An action equal to the default is shown on the default page, even when it would decode to
    // another function.
    int function = a == m_default ? int(kFnDefault) : FunctionOfAction(a);
    switch (function) {
        case kFnMouseButton:
            SelectComboRow(kMouseKeyCombo, RowOf(profiles::MouseButtonTable(), a));
            break;
        case kFnDpi:
            SelectComboRow(kDpiCombo, RowOf(profiles::DpiTable(), a));
            break;
        case kFnMedia:
            SelectComboRow(kMediaCombo, RowOf(profiles::MediaTable(), a));
            break;
        case kFnSystem:
            SelectComboRow(kSystemCombo, RowOf(profiles::SystemTable(), a));
            break;
        case kFnShortcut:
            SelectComboRow(kShortcutCombo, RowOf(profiles::ShortcutTable(), a));
            break;
        case kFnGunKey:
            SelectComboRow(kGunCombo, RowOf(profiles::GunKeyTable(), a));
            break;
        case kFnMove: {
            const Motion m = DecodeMove(a);
            SelectComboRow(kMoveCombo, m.direction);
            // ShowEditNumber records the text too, so these edits do not count as pending
            // afterwards.
            ShowEditNumber(kMoveCount, m.count);
            ShowEditNumber(kMoveDelay, m.delay);
            ShowEditNumber(kMoveSpeed, m.speed);
            break;
        }
        case kFnWheel: {
            const Motion m = DecodeWheel(a);
            SelectComboRow(kWheelCombo, m.direction);
            ShowEditNumber(kWheelCount, m.count);
            ShowEditNumber(kWheelDelay, m.delay);
            ShowEditNumber(kWheelSpeed, m.speed);
            break;
        }
        case kFnRapidFire:
            // Rapid fire keeps the interval in code 1 and the shots in code 2 as they are, without
            // packing.
            ShowEditNumber(kFireInterval, a.code1);
            ShowEditNumber(kFireShots, a.code2);
            break;
        case kFnKeyboard: {
            // Usage 0 means no key, so no row is looked up.
            const int row = a.code2 ? profiles::FindKeyRowByUsage(a.code2) : -1;
            // Several modifier bits give -1, which selects no option.
            int option = ModifierOptionOfBits(a.code1);
            // A usage the table does not know shows no modifier either.
            if (a.code1 == 0 && row < 0)
                option = -1;
            SelectModifier(option);
            m_keyRow = row;
            // m_keyRow keeps the row so that ReloadText and ReadAction can use it later.
            if (ui::CEditUI* edit = Edit(kKeyEdit))
                edit->SetText(row >= 0 ? Text(QString::fromLatin1(
                                             profiles::KeyCodeTable()[std::size_t(row)].textId))
                                       : QString());
            break;
        }
        case kFnMacro: {
            // A macro index at or past the number of stored names selects no macro.
            const bool known = a.code1 < m_macroNames.size();
            SelectComboRow(kMacroCombo, known ? a.code1 : -1);
            if (a.group == kGroupMacroMode) {
                // Repeat modes 0..3 are combo rows in their own right, and the count row stays
                // hidden.
                SelectComboRow(kRepeatCombo, known && a.code2 < kRepeatModeCount ? a.code2 : -1);
                SetControlVisible(kRepeatLayout, false);
            } else {
                // Group 0x71 always selects the count row, but shows its edit only for a known
                // macro.
                SelectComboRow(kRepeatCombo, kRepeatCountMode);
                ShowEditNumber(kRepeatEdit, a.code2);
                SetControlVisible(kRepeatLayout, known);
            }
            break;
        }
        default:
            break;
    }
    // A function without an item in the combo, such as a withheld mouse-only one or kNoFunction,
    // hides the panel and shows the hint.
    if (!SelectFunction(function)) {
        ShowKeyPanel(false);
        return kNoFunction;
    }
    ShowKeyPanel(true);
    // Returns the page shown, which is the default page for an action equal to the default
    // whatever it decodes to.
    return function;
}

bool CKeySetControlUI::SelectFunction(int function) {
    ui::CComboUI* combo = Combo(kFunctionCombo);
    // Items are matched by their user data, not by position, because withheld items shift the
    // positions.
    if (!combo || function == kNoFunction)
        return false;
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (FunctionOfItem(combo->GetItemAt(i)) != function)
            continue;
        combo->SelectItem(i);
        ShowFunctionPage(function);
        return true;
    }
    return false;
}

void CKeySetControlUI::ShowFunctionPage(int function) {
    if (auto* pages = dynamic_cast<ui::CTabLayoutUI*>(Control(kPages)))
        if (function >= 0 && function < pages->GetCount())
            pages->SelectItem(function);
}

int CKeySetControlUI::GetSelectedFunction() const {
    const ui::CComboUI* combo = Combo(kFunctionCombo);
    return combo ? FunctionOfItem(combo->GetItemAt(combo->GetCurSel())) : kNoFunction;
}

int CKeySetControlUI::GetShownPage() const {
    const auto* pages = dynamic_cast<const ui::CTabLayoutUI*>(Control(kPages));
    return pages ? pages->GetCurSel() : -1;
}

void CKeySetControlUI::ShowSelectedFunction() {
    // Moves the page to the combo's choice. The keyboard page is then emptied, and the macro page
    // shows the count row only in count mode.
    const int function = GetSelectedFunction();
    ShowFunctionPage(function);
    if (function == kFnKeyboard)
        ClearKeyboardPage();
    if (function == kFnMacro)
        ShowRepeatCountRow();
}

void CKeySetControlUI::ShowRepeatCountRow() {
    // The edit row is visible only in count mode, not for modes 0..3 or when nothing is selected.
    SetControlVisible(kRepeatLayout, ComboRow(kRepeatCombo) == kRepeatCountMode);
}

void CKeySetControlUI::ClearKeyboardPage() {
    m_keyRow = -1;
    if (ui::CEditUI* edit = Edit(kKeyEdit))
        edit->SetText(QString());
    SelectModifier(-1);
}

// --- Reading ------------------------------------------------------------------------

KeyAction CKeySetControlUI::ReadAction() {
    KeyAction a = m_current;  // a choice that is missing keeps what is stored
    switch (GetSelectedFunction()) {
        case kFnDefault:
            // The default page stores the entry's default action unchanged.
            a = m_default;
            break;
        case kFnMouseButton:
            a = ActionOfRow(profiles::MouseButtonTable(), ComboRow(kMouseKeyCombo)).value_or(a);
            break;
        case kFnDpi:
            a = ActionOfRow(profiles::DpiTable(), ComboRow(kDpiCombo)).value_or(a);
            break;
        case kFnMedia:
            a = ActionOfRow(profiles::MediaTable(), ComboRow(kMediaCombo)).value_or(a);
            break;
        case kFnSystem:
            a = ActionOfRow(profiles::SystemTable(), ComboRow(kSystemCombo)).value_or(a);
            break;
        case kFnShortcut:
            a = ActionOfRow(profiles::ShortcutTable(), ComboRow(kShortcutCombo)).value_or(a);
            break;
        case kFnGunKey:
            a = ActionOfRow(profiles::GunKeyTable(), ComboRow(kGunCombo)).value_or(a);
            break;
        case kFnMove:
            // Direction row 1 gives direction 1, and any other selection, including none, gives 0.
            // ReadEditNumber clamps each number and writes it back, so the edits then show exactly
            // what EncodeMove stores.
            a = EncodeMove({ComboRow(kMoveCombo) == 1 ? 1 : 0,
                            ReadEditNumber(kMoveCount, kMoveCountRange.low, kMoveCountRange.high),
                            ReadEditNumber(kMoveDelay, kDelayRange.low, kDelayRange.high),
                            ReadEditNumber(kMoveSpeed, kSpeedRange.low, kSpeedRange.high)});
            break;
        case kFnWheel:
            // The wheel count starts at 1, so an empty or zero count edit is read, stored and
            // shown as 1.
            a = EncodeWheel(
                {ComboRow(kWheelCombo) == 1 ? 1 : 0,
                 ReadEditNumber(kWheelCount, kWheelCountRange.low, kWheelCountRange.high),
                 ReadEditNumber(kWheelDelay, kDelayRange.low, kDelayRange.high),
                 ReadEditNumber(kWheelSpeed, kSpeedRange.low, kSpeedRange.high)});
            break;
        case kFnRapidFire:
            // An interval typed as 5 is stored and shown as 10, and 300 shots become 255.
            a = EncodeRapidFire(
                ReadEditNumber(kFireInterval, kIntervalRange.low, kIntervalRange.high),
                ReadEditNumber(kFireShots, kShotsRange.low, kShotsRange.high));
            break;
        case kFnKeyboard:
            // No modifier or option 0 gives a code 1 of 0, and no chosen key gives usage 0.
            a = {kGroupKeyboard, ModifierBitOfOption(GetModifier()),
                 m_keyRow >= 0 ? profiles::KeyRowUsage(m_keyRow) : uint8_t(0)};
            break;
        case kFnMacro: {
            const int macro = ComboRow(kMacroCombo);
            // Without a valid macro selection the stored action is kept.
            if (macro < 0 || macro >= int(m_macroNames.size()))
                break;
            int mode = ComboRow(kRepeatCombo);
            // An unselected or unknown repeat mode falls back to mode 0, and the combo is updated
            // to show it.
            if (mode < 0 || mode > kRepeatCountMode) {
                mode = 0;
                SelectComboRow(kRepeatCombo, mode);
            }
            // Count mode stores group 0x71 with the clamped count; the other modes store group
            // 0x70 with the mode itself.
            if (mode == kRepeatCountMode)
                a = {kGroupMacroCount, uint8_t(macro),
                     uint8_t(ReadEditNumber(kRepeatEdit, kRepeatCountRange.low,
                                            kRepeatCountRange.high))};
            else
                a = {kGroupMacroMode, uint8_t(macro), uint8_t(mode)};
            break;
        }
        default:
            break;
    }
    // Whatever was read becomes the current action, so a later ShowCurrentAction shows it.
    m_current = a;
    return a;
}

bool CKeySetControlUI::HasPendingEdit() const {
    // True when any tracked edit exists and holds text that Show, Read or Remember did not write.
    return std::any_of(std::begin(kNumberEdits), std::end(kNumberEdits), [this](const char* name) {
        return m_numbers.IsPending(QString::fromLatin1(name), Edit(name));
    });
}

void CKeySetControlUI::ResetKeyInputs() {
    // Selects row 0 in each combo page and writes the default numbers; the move, wheel and
    // keyboard pages and the function combo are left as they are.
    SelectComboRow(kMouseKeyCombo, 0);
    SelectComboRow(kDpiCombo, 0);
    ShowEditNumber(kFireInterval, kFireIntervalDefault);
    ShowEditNumber(kFireShots, kFireShotsDefault);
    SelectComboRow(kMediaCombo, 0);
    SelectComboRow(kSystemCombo, 0);
    SelectComboRow(kMacroCombo, 0);
    SelectComboRow(kRepeatCombo, 0);
    ShowEditNumber(kRepeatEdit, kRepeatCountDefault);
    SetControlVisible(kRepeatLayout, false);
    SelectComboRow(kGunCombo, 0);
    SelectComboRow(kShortcutCombo, 0);
}

// --- Keyboard keys ------------------------------------------------------------------

void CKeySetControlUI::SelectModifier(int n) {
    for (int i = 0; i < kModifierOptionCount; ++i)
        if (ui::COptionUI* option = Option(kModifierOptions[i]))
            option->Selected(i == n);
}

int CKeySetControlUI::GetModifier() const {
    // The first selected option wins; when none is selected the result is -1.
    for (int i = 0; i < kModifierOptionCount; ++i)
        if (const ui::COptionUI* option = Option(kModifierOptions[i]);
            option && option->IsSelected())
            return i;
    return -1;
}

void CKeySetControlUI::SetKeyName(const QString& textId) {
    // Starting at -1 means a text id with no matching row clears any earlier key.
    m_keyRow = -1;
    const auto& table = profiles::KeyCodeTable();
    // Rows before kModifierRowCount are modifiers, so only key rows are matched by text id.
    for (int row = profiles::kModifierRowCount; row < profiles::kKeyCodeRowCount; ++row)
        if (textId == QLatin1String(table[std::size_t(row)].textId) &&
            table[std::size_t(row)].action.group == kGroupKeyboard) {
            m_keyRow = row;
            break;
        }
    if (ui::CEditUI* edit = Edit(kKeyEdit))
        edit->SetText(textId.isEmpty() ? QString() : Text(textId));
}

bool CKeySetControlUI::CaptureKey(int linuxCode) {
    // Keys are taken only while the panel is shown and both the page and the function combo are on
    // the keyboard function.
    if (!m_shown || GetShownPage() != kFnKeyboard || GetSelectedFunction() != kFnKeyboard)
        return false;
    const int row = CaptureRowOfLinuxCode(linuxCode);
    if (row < 0)
        return false;
    // A modifier key selects its option and clears the key name, so the action read holds only a
    // modifier.
    if (row < profiles::kModifierRowCount) {
        // The option comes from the row's modifier bit, so a right-hand modifier selects the same
        // option as its left one.
        SelectModifier(ModifierOptionOfBits(profiles::KeyRowModifierBit(row)));
        SetKeyName(QString());
        return true;
    }
    SetKeyName(QString::fromLatin1(profiles::KeyCodeTable()[std::size_t(row)].textId));
    // A plain key with no option selected gets option 0 (none), so one option is always selected
    // after a key is taken.
    if (GetModifier() < 0)
        SelectModifier(0);
    return true;
}

// --- Buttons ----------------------------------------------------------------------

void CKeySetControlUI::EnableKeyButtons(bool enable) {
    // Download is disabled along with save and cancel; EnableDownload switches it on its own.
    for (const char* name : {kSaveButton, kCancelButton, kDownloadButton})
        if (ui::CControlUI* c = Control(name))
            c->SetEnabled(enable);
}

void CKeySetControlUI::EnableDownload(bool enable) {
    if (ui::CControlUI* c = Control(kDownloadButton))
        c->SetEnabled(enable);
}

// --- Words ------------------------------------------------------------------------

QString CKeySetControlUI::ModifierNames(uint8_t bits) const {
    QStringList names;
    // Each modifier row whose bit is set in bits adds its name, so two such bits give two names
    // joined by " + ".
    for (int row = 0; row < profiles::kModifierRowCount; ++row)
        if (bits & profiles::KeyRowModifierBit(row))
            names << Text(QString::fromLatin1(profiles::KeyCodeTable()[std::size_t(row)].textId));
    return names.join(QStringLiteral(" + "));
}

QString CKeySetControlUI::DescribeAction(const KeyAction& a) const {
    const int function = FunctionOfAction(a);
    if (function == kNoFunction)
        return Text(QStringLiteral("keyset_desc_unknown"))
            .arg(QStringLiteral("%1").arg(a.ToInt(), 6, 16, QLatin1Char('0')).toUpper());
    // The function name comes from a text id built from its number, such as keyset_function_3_text
    // for the wheel.
    const QString name = Text(QStringLiteral("keyset_function_%1_text").arg(function));
    auto rowText = [&](std::span<const FunctionCodeRow> table) {
        const int row = RowOf(table, a);
        return row >= 0 ? Text(QString::fromLatin1(table[std::size_t(row)].textId)) : QString();
    };
    QString detail;
    switch (function) {
        case kFnMouseButton:
            detail = rowText(profiles::MouseButtonTable());
            break;
        case kFnDpi:
            detail = rowText(profiles::DpiTable());
            break;
        case kFnMedia:
            detail = rowText(profiles::MediaTable());
            break;
        case kFnSystem:
            detail = rowText(profiles::SystemTable());
            break;
        case kFnShortcut:
            detail = rowText(profiles::ShortcutTable());
            break;
        case kFnGunKey:
            detail = rowText(profiles::GunKeyTable());
            break;
        case kFnMove:
        case kFnWheel: {
            // Move and wheel share the Motion fields, so one branch decodes either kind.
            const Motion m = function == kFnMove ? DecodeMove(a) : DecodeWheel(a);
            const QString direction =
                Text(QString::fromLatin1(function == kFnMove ? "keyset_move_dir_%1_text"
                                                             : "keyset_wheel_dir_%1_text")
                         .arg(m.direction));
            // Delay and speed are left out of the description; only the direction and the count
            // appear.
            detail = Text(QStringLiteral("keyset_desc_motion")).arg(direction).arg(m.count);
            break;
        }
        case kFnRapidFire:
            // The shots (code 2) are passed before the interval (code 1) to the format text.
            detail = Text(QStringLiteral("keyset_desc_fire")).arg(a.code2).arg(a.code1);
            break;
        case kFnKeyboard: {
            QStringList parts;
            if (a.code1)
                parts << ModifierNames(a.code1);
            const int row = a.code2 ? profiles::FindKeyRowByUsage(a.code2) : -1;
            if (row >= 0)
                parts << Text(
                    QString::fromLatin1(profiles::KeyCodeTable()[std::size_t(row)].textId));
            else if (a.code2)
                parts << QStringLiteral("0x") +
                             QStringLiteral("%1").arg(a.code2, 2, 16, QLatin1Char('0')).toUpper();
            detail = parts.join(QStringLiteral(" + "));
            break;
        }
        case kFnMacro: {
            // A macro index past the stored names shows the no-macro text instead.
            const QString macro = a.code1 < m_macroNames.size()
                                      ? m_macroNames[a.code1]
                                      : Text(QStringLiteral("keyset_desc_no_macro"));
            QString repeat;
            // Group 0x71 shows the repeat count, a known mode shows its text, and any other mode
            // shows its raw number.
            if (a.group == kGroupMacroCount)
                repeat = Text(QStringLiteral("keyset_desc_repeat")).arg(a.code2);
            else if (a.code2 < kRepeatModeCount)
                repeat = Text(QStringLiteral("keyset_repeat_mode_%1_text").arg(a.code2));
            else
                repeat = QString::number(a.code2);
            detail = macro + QStringLiteral(", ") + repeat;
            break;
        }
        default:
            break;
    }
    // Functions with nothing to add, such as the default page or an action with no matching table
    // row, show only their name.
    if (detail.isEmpty())
        return name;
    return Text(QStringLiteral("keyset_desc_format")).arg(name, detail);
}

void RegisterKeySetControl() {
    // Registers the class under its own name so that layouts can create it by that name.
    ui::CControlFactory::GetInstance()->RegistControl<CKeySetControlUI>(
        QStringLiteral("CKeySetControlUI"));
}

}  // namespace panels
