// The key assignment panel built from its skin: showing and reading every
// function, clamping, what looking must not change, the keyboard family,
// key capture, cancel, the words of the key list, its texts and looks.
#include <gtest/gtest.h>

#include "PanelHost.h"
#include "panels/KeyActionCodes.h"
#include "profiles/KeyCodeTable.h"
#include "profiles/KeyFunctionTables.h"
#include "ui/UIButton.h"
#include "ui/UICombo.h"
#include "ui/UIEdit.h"

#include <linux/input-event-codes.h>
#include <QLineEdit>

namespace {

using panels::CKeySetControlUI;
using profiles::KeyAction;
using profiles::KeyAssignmentEntry;
namespace kc = panels::keycodes;

// Select uses the left button as the key's default action unless a test gives another.
constexpr KeyAction kLeftButton{0x10, 0x01, 0x00};
constexpr KeyAction kRightButton{0x10, 0x02, 0x00};

struct KeyPanel : paneltest::PanelHost<CKeySetControlUI> {
    // If the skin fails to build, `panel` is null and the constructor stops there, so each test's
    // own check of `panel` reports it. The family defaults to 2, and the panel is given three
    // macro names, Reload, Combo and Sprint, in that order.
    explicit KeyPanel(int family = 2, int dpi = 96, const char* language = "en")
        : PanelHost(CKeySetControlUI::kSkinFile, QSize(376, 444), dpi, language) {
        if (!panel)
            return;
        panel->BindKeyControls();
        panel->SetKeyFamily(family);
        panel->SetMacroNames(
            {QStringLiteral("Reload"), QStringLiteral("Combo"), QStringLiteral("Sprint")});
        Layout();
    }
    // Selects a key whose default is `defaultAction` and shows `current`.
    void Select(KeyAction current, KeyAction defaultAction = kLeftButton) {
        // The entry carries the action to show and the key's default. Both zero fields stay as
        // given.
        panel->SetKeyEntry(KeyAssignmentEntry{0, current, 0, defaultAction});
    }
    ui::CComboUI* Combo(const char* name) const { return As<ui::CComboUI>(name); }
    ui::CEditUI* Edit(const char* name) const { return As<ui::CEditUI>(name); }
    // GetCurSel gives -1 when no row is selected.
    int Row(const char* name) const { return Combo(name)->GetCurSel(); }
    QString Text(const char* name) const { return Edit(name)->GetText(); }
    // What a user does: picks a combo row, types into an edit.
    void Pick(const char* name, int row) { Combo(name)->SelectItem(row); }
    // The text is set on the inner QLineEdit as typing would set it. HasPendingEdit then reports
    // it until ReadAction takes it in.
    void Type(const char* name, const QString& text) { Edit(name)->GetLineEdit()->setText(text); }
    // Picks a function as the user does and lets the panel show its page.
    void PickFunction(int function) {
        // Items are found by their user data, not by row, because keyboard families remove items
        // and so rows stop matching function numbers. Every matching item is selected, and
        // ShowSelectedFunction is then called just as the main window calls it after a pick.
        ui::CComboUI* combo = Combo("keyset_function_combo");
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemAt(i)->GetUserData().toInt() == function)
                combo->SelectItem(i);
        panel->ShowSelectedFunction();
    }
};

TEST(KeyPanel, BuiltFromItsSkinWithEveryControl) {
    KeyPanel p;
    ASSERT_NE(p.panel, nullptr);
    EXPECT_EQ(p.panel->GetClass(), QStringLiteral("KeySetControl"));
    // The interface name must give back the panel itself, seen as IKeyPanel.
    EXPECT_EQ(p.panel->GetInterface(QString::fromLatin1(devices::kKeyPanelInterface)),
              static_cast<devices::IKeyPanel*>(p.panel));
    EXPECT_TRUE(p.panel->AreControlsBound());
    // One function item per function number, in order; combo rows follow
    // the code tables.
    ui::CComboUI* functions = p.Combo("keyset_function_combo");
    // On the default family 2 every function has an item, and the user data of item i is i.
    ASSERT_EQ(functions->GetCount(), kc::kFunctionCount);
    for (int i = 0; i < kc::kFunctionCount; ++i)
        EXPECT_EQ(functions->GetItemAt(i)->GetUserData(), QString::number(i));
    const std::pair<const char*, std::size_t> combos[] = {
        {"keyset_mousekey_combo", profiles::MouseButtonTable().size()},
        {"keyset_mousedpi_combo", profiles::DpiTable().size()},
        {"keyset_media_combo", profiles::MediaTable().size()},
        {"keyset_system_combo", profiles::SystemTable().size()},
        {"keyset_gunkey_combo", profiles::GunKeyTable().size()},
        {"keyset_combokey_combo", profiles::ShortcutTable().size()}};
    for (const auto& [name, rows] : combos)
        EXPECT_EQ(p.Combo(name)->GetCount(), int(rows)) << name;
    // Items carry the table's text ids, not translated text, so the check holds in any language.
    EXPECT_EQ(p.Combo("keyset_media_combo")->GetItemAt(17)->GetTextId(),
              QString::fromLatin1(profiles::MediaTable()[17].textId));
    EXPECT_EQ(p.Combo("keyset_macro_combo")->GetCount(), 3);
    // Three macro names are loaded, but no row is selected until a key is shown.
    EXPECT_EQ(p.Row("keyset_macro_combo"), -1);
    // Until a key is selected the panel shows its hint.
    p.panel->ShowKeyPanel(false);
    EXPECT_FALSE(p.C("keyset_layout")->IsVisible());
    EXPECT_TRUE(p.C("keyset_hint")->IsVisible());
}

// `shown` is handed to Select and `page` is the page it must show. `read` is what ReadAction must
// then give, and it may differ from `shown` where the panel normalises it.
struct RoundTrip {
    const char* what;
    KeyAction shown;
    int page;
    KeyAction read;
};

class KeyPanelRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(KeyPanelRoundTrip, ShowsItsPageAndReadsBack) {
    const RoundTrip c = GetParam();
    KeyPanel p;
    p.Select(c.shown);
    EXPECT_EQ(p.panel->GetSelectedFunction(), c.page);
    EXPECT_EQ(p.panel->GetShownPage(), c.page);
    EXPECT_TRUE(p.panel->IsKeyPanelShown());
    // Showing must leave the current action alone. Reading then stores the action it read as the
    // current one.
    EXPECT_EQ(p.panel->GetCurrentAction(), c.shown) << "showing changed the action";
    const KeyAction read = p.panel->ReadAction();
    EXPECT_EQ(read.ToInt(), c.read.ToInt());
    EXPECT_EQ(p.panel->GetCurrentAction(), read);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, KeyPanelRoundTrip,
    ::testing::Values(
        RoundTrip{"default", kLeftButton, 0, kLeftButton},
        RoundTrip{"mouse button", kRightButton, 1, kRightButton},
        RoundTrip{"movement", {0x11, 0x23, 0x85}, 2, {0x11, 0x23, 0x85}},
        RoundTrip{"wheel down 3", {0x12, 0x00, 0xFD}, 3, {0x12, 0x00, 0xFD}},
        RoundTrip{"wheel up 127", {0x12, 0xF1, 0x7F}, 3, {0x12, 0xF1, 0x7F}},
        RoundTrip{"DPI cycle", {0x13, 0x03, 0x00}, 4, {0x13, 0x03, 0x00}},
        RoundTrip{"rapid fire", {0x14, 50, 2}, 5, {0x14, 50, 2}},
        RoundTrip{"right Shift + A reads as left Shift", {0x20, 0x20, 0x04}, 6, {0x20, 0x02, 0x04}},
        RoundTrip{"Num Enter", {0x20, 0x00, 0x58}, 6, {0x20, 0x00, 0x58}},
        RoundTrip{"Shift alone", {0x20, 0x02, 0x00}, 6, {0x20, 0x02, 0x00}},
        RoundTrip{"media play", {0x30, 0xCD, 0x00}, 7, {0x30, 0xCD, 0x00}},
        RoundTrip{"system sleep", {0x40, 0x02, 0x00}, 8, {0x40, 0x02, 0x00}},
        RoundTrip{"macro mode", {0x70, 0x01, 0x02}, 9, {0x70, 0x01, 0x02}},
        RoundTrip{"macro count", {0x71, 0x02, 0x07}, 9, {0x71, 0x02, 0x07}},
        RoundTrip{"gun key", {0x72, 0x02, 0x00}, 10, {0x72, 0x02, 0x00}},
        RoundTrip{"copy shortcut", {0x20, 0x10, 0x06}, 11, {0x20, 0x10, 0x06}},
        // Shortcut group without a table row: page 11, nothing to read.
        RoundTrip{"group 0xB0", {0xB0, 0x00, 0x00}, 11, {0xB0, 0x00, 0x00}},
        RoundTrip{
            "right Ctrl + B is a key, not a shortcut", {0x20, 0x10, 0x05}, 6, {0x20, 0x01, 0x05}}),
    [](const auto& info) {
        // gtest names may hold only letters, digits and underscores, so every other character in
        // the description becomes '_'.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

struct Typed {
    const char* what;
    int function;
    // Direction is used only by the movement and wheel cases. It is the row picked in that page's
    // direction combo.
    int direction;  // movement and wheel
    // Edits are typed in order. shownAfter lists the texts the edits must show once reading has
    // clamped them, and an empty list means no text is checked.
    std::vector<std::pair<const char*, const char*>> edits;
    KeyAction read;
    std::vector<std::pair<const char*, const char*>> shownAfter;
};

class KeyPanelNumbers : public ::testing::TestWithParam<Typed> {};

TEST_P(KeyPanelNumbers, AreClampedToTheirFieldsAndShownClamped) {
    const Typed c = GetParam();
    KeyPanel p;
    p.Select(kLeftButton, kRightButton);
    // The order copies the user's: choose the function, set its combos, then type. For a macro,
    // macro row 1 and the repeat-count mode are chosen so the count edit is read.
    p.PickFunction(c.function);
    if (c.function == kc::kFnMove)
        p.Pick("keyset_mouseswing_combo", c.direction);
    if (c.function == kc::kFnWheel)
        p.Pick("keyset_mousewheel_combo", c.direction);
    if (c.function == kc::kFnMacro) {
        p.Pick("keyset_macro_combo", 1);
        p.Pick("keyset_macro_over_combo", kc::kRepeatCountMode);
    }
    for (const auto& [edit, text] : c.edits)
        p.Type(edit, QString::fromUtf8(text));
    EXPECT_TRUE(p.panel->HasPendingEdit());
    // Reading clears the pending edit and writes the clamped values back into the edits, as the
    // last two checks show.
    EXPECT_EQ(p.panel->ReadAction().ToInt(), c.read.ToInt());
    for (const auto& [edit, text] : c.shownAfter)
        EXPECT_EQ(p.Text(edit), QString::fromUtf8(text)) << edit;
    EXPECT_FALSE(p.panel->HasPendingEdit());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, KeyPanelNumbers,
    ::testing::Values(
        Typed{"movement 1 5 2 3",
              2,
              1,
              {{"keyset_mouseswing_num_edit", "5"},
               {"keyset_mouseswing_delay_edit", "2"},
               {"keyset_mouseswing_speed_edit", "3"}},
              {0x11, 0x23, 0x85},
              {}},
        Typed{"delay 16 is 15 not 0",
              2,
              0,
              {{"keyset_mouseswing_num_edit", "200"},
               {"keyset_mouseswing_delay_edit", "16"},
               {"keyset_mouseswing_speed_edit", "x"}},
              {0x11, 0xF0, 0x7F},
              {{"keyset_mouseswing_num_edit", "127"},
               {"keyset_mouseswing_delay_edit", "15"},
               {"keyset_mouseswing_speed_edit", "0"}}},
        Typed{"wheel down 3", 3, 1, {{"keyset_mousewheel_num_edit", "3"}}, {0x12, 0x00, 0xFD}, {}},
        Typed{"wheel count 0 is 1, never -128",
              3,
              1,
              {{"keyset_mousewheel_num_edit", "0"}, {"keyset_mousewheel_speed_edit", "99"}},
              {0x12, 0x0F, 0xFF},
              {{"keyset_mousewheel_num_edit", "1"}, {"keyset_mousewheel_speed_edit", "15"}}},
        Typed{"rapid fire 5 is 10",
              5,
              0,
              {{"keyset_mousefire_interval_edit", "5"}, {"keyset_mousefire_num_edit", "0"}},
              {0x14, 10, 1},
              {{"keyset_mousefire_interval_edit", "10"}, {"keyset_mousefire_num_edit", "1"}}},
        Typed{"rapid fire above 255",
              5,
              0,
              {{"keyset_mousefire_interval_edit", "300"}, {"keyset_mousefire_num_edit", "256"}},
              {0x14, 255, 255},
              {{"keyset_mousefire_interval_edit", "255"}}},
        Typed{"repeat 7", 9, 0, {{"keyset_macro_cycle_edit", "7"}}, {0x71, 0x01, 0x07}, {}},
        Typed{"repeat 0 is 1",
              9,
              0,
              {{"keyset_macro_cycle_edit", "0"}},
              {0x71, 0x01, 0x01},
              {{"keyset_macro_cycle_edit", "1"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(KeyPanel, NothingIsReadPastATable) {
    KeyPanel p;
    // No row chosen in a combo of functions 1, 4, 7, 8, 10, 11: the stored
    // action stays.
    for (const auto& [function, combo] :
         std::vector<std::pair<int, const char*>>{{1, "keyset_mousekey_combo"},
                                                  {4, "keyset_mousedpi_combo"},
                                                  {7, "keyset_media_combo"},
                                                  {8, "keyset_system_combo"},
                                                  {10, "keyset_gunkey_combo"},
                                                  {11, "keyset_combokey_combo"}}) {
        // Each pass starts from a rapid-fire action. Clearing the combo's row leaves nothing to
        // read, so the stored action must come back unchanged.
        p.Select({0x14, 30, 3});
        p.PickFunction(function);
        p.Pick(combo, -1);
        EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x14, 30, 3})) << combo;
    }
    // A macro index equal to the macro count is no macro; reading keeps it.
    p.Select({0x70, 3, 0});
    EXPECT_EQ(p.panel->GetShownPage(), kc::kFnMacro);
    EXPECT_EQ(p.Row("keyset_macro_combo"), -1);
    EXPECT_EQ(p.Row("keyset_macro_over_combo"), -1);
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x70, 3, 0}));
    // Group 0x71 selects the repeat-count mode, yet the count row stays hidden while no macro row
    // is selected.
    p.Select({0x71, 3, 9});
    EXPECT_EQ(p.Row("keyset_macro_combo"), -1);
    EXPECT_EQ(p.Row("keyset_macro_over_combo"), kc::kRepeatCountMode);
    EXPECT_FALSE(p.C("keyset_macro_cycle_layout")->IsVisible());
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x71, 3, 9}));
    // Repeat modes and gun indexes above 3 select nothing.
    p.Select({0x70, 1, 4});
    EXPECT_EQ(p.Row("keyset_macro_combo"), 1);
    EXPECT_EQ(p.Row("keyset_macro_over_combo"), -1);
    p.Select({0x72, 4, 0});
    EXPECT_EQ(p.panel->GetShownPage(), kc::kFnGunKey);
    EXPECT_EQ(p.Row("keyset_gunkey_combo"), -1);
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x72, 4, 0}));
    // A macro picked while no repeat mode is chosen plays once.
    p.Select({0x70, 1, 4});
    // Picking macro 2 while the mode row is -1 reads mode 0, which plays the macro once.
    p.Pick("keyset_macro_combo", 2);
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x70, 2, 0}));
    // Renaming past the list, or to nothing, changes nothing.
    p.panel->RenameMacroItem(3, QStringLiteral("Ghost"));
    p.panel->RenameMacroItem(-1, QStringLiteral("Ghost"));
    p.panel->RenameMacroItem(1, QString());
    EXPECT_EQ(p.Combo("keyset_macro_combo")->GetCount(), 3);
    EXPECT_EQ(p.Combo("keyset_macro_combo")->GetItemAt(1)->GetText(), QStringLiteral("Combo"));
    p.panel->RenameMacroItem(1, QStringLiteral("Burst"));
    EXPECT_EQ(p.Combo("keyset_macro_combo")->GetItemAt(1)->GetText(), QStringLiteral("Burst"));
    // Without macros a macro is never read.
    p.panel->SetMacroNames({});
    p.Select({0x14, 30, 3});
    p.PickFunction(kc::kFnMacro);
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x14, 30, 3}));
}

TEST(KeyPanel, LookingChangesNothing) {
    KeyPanel p;
    struct Case {
        KeyAction action;
        int page;
        int modifier;
        QString name;
    };
    // Each action has a part the panel cannot show. Modifier 0x03 has two bits and shows option -1
    // but still names key A. Modifier 0x02 shows option 2 with an unknown usage. The unknown
    // button and media code show no row.
    const Case cases[] = {
        {{0x20, 0x00, 0xF0}, kc::kFnKeyboard, -1, QString()},            // unknown usage
        {{0x20, 0x03, 0x04}, kc::kFnKeyboard, -1, QStringLiteral("A")},  // Ctrl and Shift
        {{0x20, 0x02, 0xF0}, kc::kFnKeyboard, 2, QString()},             // Shift + unknown
        {{0x10, 0x40, 0x00}, kc::kFnMouseButton, -1, QString()},         // unknown button
        {{0x30, 0x34, 0x12}, kc::kFnMedia, -1, QString()}};
    for (const Case& c : cases) {
        p.Select(c.action);
        EXPECT_EQ(p.panel->GetShownPage(), c.page);
        EXPECT_EQ(p.panel->GetCurrentAction(), c.action);
        if (c.page == kc::kFnKeyboard) {
            EXPECT_EQ(p.panel->GetModifier(), c.modifier);
            EXPECT_EQ(p.Text("keyset_keyboard_text_edit"), c.name);
        } else {
            EXPECT_EQ(
                p.Row(c.page == kc::kFnMedia ? "keyset_media_combo" : "keyset_mousekey_combo"), -1);
        }
    }
    // An unknown group hides the panel and keeps the action.
    p.Select({0x55, 1, 2});
    EXPECT_FALSE(p.panel->IsKeyPanelShown());
    EXPECT_FALSE(p.C("keyset_layout")->IsVisible());
    EXPECT_EQ(p.panel->GetCurrentAction(), (KeyAction{0x55, 1, 2}));
    // A new modifier keeps the stored usage.
    p.Select({0x20, 0x20, 0x04});
    // Choosing option 1 replaces the stored right Shift with left Ctrl 0x01 and keeps usage 0x04.
    p.panel->SelectModifier(1);
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x20, 0x01, 0x04}));
    // Showing the default never touches the current action.
    p.Select({0x14, 60, 4}, kRightButton);
    // ShowDefaultAction shows page 0 and reads the key's default, kRightButton. The stored
    // rapid-fire action stays current until a read happens.
    p.panel->ShowDefaultAction();
    EXPECT_EQ(p.panel->GetShownPage(), kc::kFnDefault);
    EXPECT_EQ(p.panel->GetCurrentAction(), (KeyAction{0x14, 60, 4}));
    EXPECT_EQ(p.panel->ReadAction(), kRightButton);
    // Nothing typed: nothing pending, also for values the edits show as
    // stored (wheel count 128).
    p.Select({0x12, 0x00, 0x80});
    EXPECT_EQ(p.Text("keyset_mousewheel_num_edit"), QStringLiteral("128"));
    EXPECT_FALSE(p.panel->HasPendingEdit());
}

TEST(KeyPanel, KeyboardIsOfferedNoDpiAndNoGunKey) {
    // Families 1 and 9 drop the DPI and gun key items, so rows and function numbers no longer line
    // up.
    for (const int family : {1, 9}) {
        KeyPanel p(family);
        ui::CComboUI* functions = p.Combo("keyset_function_combo");
        EXPECT_EQ(functions->GetCount(), kc::kFunctionCount - 2);
        for (int i = 0; i < functions->GetCount(); ++i) {
            const int f = functions->GetItemAt(i)->GetUserData().toInt();
            EXPECT_NE(f, kc::kFnDpi);
            EXPECT_NE(f, kc::kFnGunKey);
        }
        // A DPI action has no page on the keyboard: the panel hides.
        p.Select({0x13, 1, 0}, {0x20, 0, 0x04});
        EXPECT_FALSE(p.panel->IsKeyPanelShown());
        p.Select({0x20, 0, 0x05}, {0x20, 0, 0x04});
        EXPECT_TRUE(p.panel->IsKeyPanelShown());
        EXPECT_EQ(p.panel->GetShownPage(), kc::kFnKeyboard);
        // Back to a mouse family: the items return in order.
        p.panel->SetKeyFamily(6);
        ASSERT_EQ(functions->GetCount(), kc::kFunctionCount);
        for (int i = 0; i < kc::kFunctionCount; ++i)
            EXPECT_EQ(functions->GetItemAt(i)->GetUserData(), QString::number(i));
    }
}

TEST(KeyPanel, CapturesThePhysicalKey) {
    KeyPanel p;
    p.Select(kRightButton, kRightButton);
    // Not on the keyboard page: nothing is taken.
    EXPECT_FALSE(p.panel->CaptureKey(KEY_A));
    p.PickFunction(kc::kFnKeyboard);
    EXPECT_EQ(p.panel->GetModifier(), -1);
    EXPECT_TRUE(p.Text("keyset_keyboard_text_edit").isEmpty());
    // Shift then A.
    ASSERT_TRUE(p.panel->CaptureKey(KEY_LEFTSHIFT));
    EXPECT_EQ(p.panel->GetModifier(), 2);
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x20, 0x02, 0x00}));
    ASSERT_TRUE(p.panel->CaptureKey(KEY_A));
    EXPECT_EQ(p.Text("keyset_keyboard_text_edit"), QStringLiteral("A"));
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x20, 0x02, 0x04}));
    // The right-hand modifier selects the same option; the key stays.
    ASSERT_TRUE(p.panel->CaptureKey(KEY_RIGHTCTRL));
    EXPECT_EQ(p.panel->GetModifier(), 1);
    EXPECT_TRUE(p.Text("keyset_keyboard_text_edit").isEmpty());
    // A plain key with no modifier chosen selects "none".
    p.PickFunction(kc::kFnKeyboard);
    ASSERT_TRUE(p.panel->CaptureKey(KEY_KPENTER));
    EXPECT_EQ(p.panel->GetModifier(), 0);
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x20, 0x00, 0x58}));
    // Tab and Esc are keys too.
    ASSERT_TRUE(p.panel->CaptureKey(KEY_TAB));
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x20, 0x00, 0x2B}));
    ASSERT_TRUE(p.panel->CaptureKey(KEY_ESC));
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x20, 0x00, 0x29}));
    // Keys without a keyboard row are ignored: unknown codes, consumer
    // keys, nothing.
    for (const int code : {0, -5, KEY_VOLUMEUP, KEY_MAX + 1})
        EXPECT_FALSE(p.panel->CaptureKey(code)) << code;
    EXPECT_EQ(p.panel->GetCurrentAction(), (KeyAction{0x20, 0x00, 0x29}));
    // A hidden panel captures nothing.
    p.panel->ShowKeyPanel(false);
    EXPECT_FALSE(p.panel->CaptureKey(KEY_B));
}

TEST(KeyPanel, FunctionAndRepeatModeShowTheirParts) {
    KeyPanel p;
    p.Select({0x20, 0x02, 0x04});
    // Choosing the keyboard function resets the key even when a keyboard action is shown, so the
    // action reads with no modifier and no usage.
    p.PickFunction(kc::kFnKeyboard);  // picked again: a fresh key
    EXPECT_EQ(p.panel->GetModifier(), -1);
    EXPECT_TRUE(p.Text("keyset_keyboard_text_edit").isEmpty());
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x20, 0x00, 0x00}));
    p.PickFunction(kc::kFnMacro);
    p.Pick("keyset_macro_over_combo", kc::kRepeatCountMode);
    // Picking a repeat mode does not show or hide the count row by itself. ShowRepeatCountRow must
    // be called after the pick, and it shows the row only in repeat-count mode.
    p.panel->ShowRepeatCountRow();
    EXPECT_TRUE(p.C("keyset_macro_cycle_layout")->IsVisible());
    p.Pick("keyset_macro_over_combo", 1);
    p.panel->ShowRepeatCountRow();
    EXPECT_FALSE(p.C("keyset_macro_cycle_layout")->IsVisible());
}

TEST(KeyPanel, CancelRestoresTheActionOfTheSelection) {
    KeyPanel p;
    p.Select({0x14, 40, 3});
    p.PickFunction(kc::kFnMouseButton);
    p.Pick("keyset_mousekey_combo", 4);
    // Mouse button row 4 reads as button bit 0x08. Switching to System reads 0x40 0x01 without any
    // pick in its combo.
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x10, 0x08, 0x00}));
    p.PickFunction(kc::kFnSystem);
    EXPECT_EQ(p.panel->ReadAction(), (KeyAction{0x40, 0x01, 0x00}));
    // Restoring returns the action the key was selected with. It also shows that action's page and
    // edits again and makes it current, whatever was read in between.
    EXPECT_EQ(p.panel->RestoreSelectedAction(), (KeyAction{0x14, 40, 3}));
    EXPECT_EQ(p.panel->GetShownPage(), kc::kFnRapidFire);
    EXPECT_EQ(p.Text("keyset_mousefire_interval_edit"), QStringLiteral("40"));
    EXPECT_EQ(p.panel->GetCurrentAction(), (KeyAction{0x14, 40, 3}));
}

TEST(KeyPanel, ResetAndButtons) {
    KeyPanel p;
    p.Select({0x30, 0xB5, 0x00});
    // A reset selects row 0 in every combo and sets the edits to an interval of 50, a count of 2
    // and a repeat of 1.
    p.panel->ResetKeyInputs();
    for (const char* combo :
         {"keyset_mousekey_combo", "keyset_mousedpi_combo", "keyset_media_combo",
          "keyset_system_combo", "keyset_macro_combo", "keyset_macro_over_combo",
          "keyset_gunkey_combo", "keyset_combokey_combo"})
        EXPECT_EQ(p.Row(combo), 0) << combo;
    EXPECT_EQ(p.Text("keyset_mousefire_interval_edit"), QStringLiteral("50"));
    EXPECT_EQ(p.Text("keyset_mousefire_num_edit"), QStringLiteral("2"));
    EXPECT_EQ(p.Text("keyset_macro_cycle_edit"), QStringLiteral("1"));

    // Disabling affects the save, cancel and profile-save buttons but not the default button.
    // EnableDownload then enables only the profile-save button.
    p.panel->EnableKeyButtons(false);
    for (const char* b : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"})
        EXPECT_FALSE(p.C(b)->IsEnabled()) << b;
    EXPECT_TRUE(p.C("key_butt_keydefalut")->IsEnabled());
    p.panel->EnableDownload(true);
    EXPECT_TRUE(p.C("key_butt_prosave")->IsEnabled());
    EXPECT_FALSE(p.C("key_butt_keysave")->IsEnabled());
    p.panel->EnableKeyButtons(true);
    EXPECT_TRUE(p.C("key_butt_keysave")->IsEnabled());
}

TEST(KeyPanel, DescribesActionsInWords) {
    KeyPanel p;
    // The expected English words use the fixture's macro names, so index 2 is "Sprint". A missing
    // macro index gets its own words, and an unknown group prints its three bytes as hex digits:
    // 0x99, 1, 2 give "990102".
    const std::pair<KeyAction, const char*> cases[] = {
        {{0x00, 0, 0}, "Default"},
        {kRightButton, "Mouse button: Right button"},
        {{0x11, 0x23, 0x85}, "Pointer movement: Vertical, 5 times"},
        {{0x12, 0x00, 0xFD}, "Wheel: Down, 3 times"},
        {{0x14, 50, 2}, "Rapid fire: 2 shots, interval 50"},
        {{0x20, 0x02, 0x04}, "Keyboard key: Left Shift + A"},
        {{0x20, 0x03, 0x00}, "Keyboard key: Left Ctrl + Left Shift"},
        {{0x20, 0x10, 0x06}, "Shortcut: Copy (Ctrl+C)"},
        {{0x30, 0xE9, 0x00}, "Media: Volume up"},
        {{0x70, 2, 1}, "Macro: Sprint, Repeat while held"},
        {{0x71, 0, 7}, "Macro: Reload, 7 times"},
        {{0x71, 9, 7}, "Macro: missing macro, 7 times"},
        {{0x72, 3, 0}, "Gun key: Gun 4"},
        {{0x99, 1, 2}, "Unknown function (990102)"}};
    for (const auto& [action, words] : cases)
        EXPECT_EQ(p.panel->DescribeAction(action), QString::fromUtf8(words)) << words;
}

TEST(KeyPanel, EveryCodeTableTextIsInBothLanguages) {
    // The fixture is built first so the skin and its resources are loaded before the text ids are
    // looked up.
    KeyPanel p;
    auto* rm = ui::CResourceManager::GetInstance();
    QStringList ids;
    for (const auto& row : profiles::KeyCodeTable())
        ids << QString::fromLatin1(row.textId);
    // The text ids come from every code table, one text per function number, and the fixed
    // description and message ids. Each one must exist in both languages.
    for (auto table : {profiles::MouseButtonTable(), profiles::DpiTable(), profiles::SystemTable(),
                       profiles::MediaTable(), profiles::ShortcutTable(), profiles::GunKeyTable()})
        for (const auto& row : table)
            ids << QString::fromLatin1(row.textId);
    for (int i = 0; i < kc::kFunctionCount; ++i)
        ids << QStringLiteral("keyset_function_%1_text").arg(i);
    for (const char* id :
         {"keyset_move_dir_0_text", "keyset_move_dir_1_text", "keyset_wheel_dir_0_text",
          "keyset_wheel_dir_1_text", "keyset_desc_format", "keyset_desc_motion", "keyset_desc_fire",
          "keyset_desc_repeat", "keyset_desc_no_macro", "keyset_desc_unknown", "message_text_6",
          "message_text_7", "message_text_16"})
        ids << QString::fromLatin1(id);
    for (const char* language : {"en", "cn"}) {
        ASSERT_TRUE(paneltest::UseLanguage(language));
        for (const QString& id : ids)
            EXPECT_TRUE(rm->HasText(id)) << language << ": " << id.toStdString();
    }
    // Its number is steps beyond the memory, filled in as "%d".
    EXPECT_TRUE(rm->GetText(QStringLiteral("message_text_16")).contains(QStringLiteral("%d")));
    // The resource manager is shared across tests, so English is restored for the tests that
    // follow.
    paneltest::UseLanguage("en");
}

struct Look {
    int dpi;
    const char* language;
};

class KeyPanelLook : public ::testing::TestWithParam<Look> {};

// Every function page at both DPIs and in both languages: no text clipped,
// a screenshot each under build/screenshots.
TEST_P(KeyPanelLook, EveryPageFitsItsTexts) {
    // Each function page is picked in turn on mouse family 2 and checked after layout.
    const Look look = GetParam();
    KeyPanel p(2, look.dpi, look.language);
    ASSERT_NE(p.panel, nullptr);
    p.Select(kRightButton, kLeftButton);
    for (int f = 0; f < kc::kFunctionCount; ++f) {
        p.PickFunction(f);
        // The keyboard page captures Ctrl+C, and the macro page shows its count row, so both pages
        // have their longest parts in view.
        if (f == kc::kFnKeyboard) {
            p.panel->CaptureKey(KEY_LEFTCTRL);
            p.panel->CaptureKey(KEY_C);
        }
        if (f == kc::kFnMacro) {
            p.Pick("keyset_macro_combo", 0);
            p.Pick("keyset_macro_over_combo", kc::kRepeatCountMode);
            p.panel->ShowRepeatCountRow();
        }
        p.Layout();
        // gtest builds the streamed message only when the check fails, so ClippedTexts is run a
        // second time only to list the clipped texts.
        EXPECT_TRUE(paneltest::ClippedTexts(*p.host->pm, p.panel).isEmpty())
            << "page " << f << " " << look.dpi << " " << look.language << ": "
            << paneltest::ClippedTexts(*p.host->pm, p.panel)
                   .join(QStringLiteral("; "))
                   .toStdString();
        // The page number is padded to two digits, so page 3 at 96 DPI in English is saved as
        // keypanel_03_96_en.
        paneltest::SaveScreenshot(*p.host->widget, QStringLiteral("keypanel_%1_%2_%3")
                                                       .arg(f, 2, 10, QLatin1Char('0'))
                                                       .arg(look.dpi)
                                                       .arg(QString::fromLatin1(look.language)));
    }
    // The hint view is saved after the pages, once the panel is hidden and laid out again.
    p.panel->ShowKeyPanel(false);
    p.Layout();
    paneltest::SaveScreenshot(*p.host->widget, QStringLiteral("keypanel_hint_%1_%2")
                                                   .arg(look.dpi)
                                                   .arg(QString::fromLatin1(look.language)));
    // English is restored because the language set by the fixture stays in force for later tests.
    paneltest::UseLanguage("en");
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, KeyPanelLook,
                         ::testing::Values(Look{96, "en"}, Look{96, "cn"}, Look{192, "en"},
                                           Look{192, "cn"}),
                         [](const auto& info) {
                             // Test names join the DPI and the language, as in "96en" or "192cn".
                             return std::to_string(info.param.dpi) + info.param.language;
                         });

}  // namespace
