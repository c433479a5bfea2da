// The macro editor built from its skin over a temporary device folder:
// macros kept (new, rename, delete, import, export), recording from hook
// records with given times (repeat filter, positions, delays, the stop
// button, replace, the step limit), steps moved, inserted and saved.
#include <gtest/gtest.h>

#include "PanelHost.h"
#include "macros/HookRecords.h"
#include "macros/WindowInputHook.h"
#include "panels/MacroControlUI.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/MacroEvent.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIList.h"
#include "ui/UIMenu.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <deque>

namespace {

using macros::KeyboardHookRecord;
using macros::MouseHookRecord;
using panels::CMacroControlUI;
namespace json = profiles::json;

// Builder callback for the skin: the "MacroControl" tag, compared without regard to case, becomes
// a CMacroControlUI, and any other tag yields nullptr.
struct MacroCallback : ui::IDialogBuilderCallback {
    ui::CControlUI* CreateControl(const QString& tag) override {
        if (tag.compare(QLatin1String("MacroControl"), Qt::CaseInsensitive) == 0)
            return new CMacroControlUI();
        return nullptr;
    }
};

// A file that cannot be opened reads as an empty QByteArray, so a missing file and an empty one
// compare the same in the byte checks below.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates any old content and succeeds only if the open works and every byte is written, so a
// short write counts as failure.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Scan codes (set 1) of a few keys.
constexpr std::uint32_t kScanA = 0x1E, kScanB = 0x30, kScanC = 0x2E, kScanLCtrl = 0x1D;

// Fixture that hosts one macro editor in a window sized for the given dpi, for example 900x560 at
// 96 and 1800x1120 at 192. It scripts the editor's questions and file dialogs and feeds it a fixed
// clock, over a device folder that is removed with the QTemporaryDir.
struct MacroPanel {
    explicit MacroPanel(int dpi = 96, const char* language = "en") {
        paneltest::EnsureControlsRegistered();
        paneltest::UseLanguage(language);
        host = std::make_unique<uitest::Host>(QString::fromLatin1(CMacroControlUI::kSkinFile),
                                              QSize(900, 560) * dpi / 96, dpi, &callback);
        paneltest::AddMainFonts(*host->pm);
        // If the skin's root is not a CMacroControlUI, panel stays null and the rest of setup is
        // skipped, which is why tests assert p.panel first.
        panel = dynamic_cast<CMacroControlUI*>(host->root);
        if (!panel)
            return;
        // Each prompt id is appended to asked. Plain messages (okCancel false) return true.
        // Questions take answers from the front of the deque, and an empty deque answers yes, so a
        // test queues only the replies it needs to differ. The second hook stands in for the file
        // dialog: saveTo for save, openFrom for open.
        panel->SetPrompts({[this](const QString& id, bool okCancel) {
                               asked << id;
                               if (!okCancel)
                                   return true;
                               if (answers.empty())
                                   return true;
                               const bool a = answers.front();
                               answers.pop_front();
                               return a;
                           },
                           [this](bool save, const QString&, const QString&) {
                               return save ? saveTo : openFrom;
                           }});
        // The panel reads time through this hook, so a test sets now before StartRecording to fix
        // where the recording's clock begins.
        panel->SetClock([this] { return now; });
        // The trailing slash is added because the panel is given a folder path to which macro file
        // names are appended.
        panel->SetDeviceFolder(user.path() + QLatin1Char('/'));
        // The list is loaded before the layout pass so the name list and edits already hold the
        // macros when controls get their positions.
        panel->LoadMacroList();
        host->pm->UpdateLayout();
    }

    template <class T>
    T* As(const char* name) const {
        return host->Find<T>(QString::fromLatin1(name));
    }
    // Sets the text through the underlying QLineEdit, the way typing would, rather than through
    // the control's SetText.
    void Type(const char* name, const QString& text) {
        As<ui::CEditUI>(name)->GetLineEdit()->setText(text);
    }
    // The delay edit of step row i.
    ui::CEditUI* DelayEdit(int i) const {
        auto* list = As<ui::CListUI>("macro_action_list");
        auto* row = dynamic_cast<ui::CContainerUI*>(list->GetRowControl(i));
        return row ? dynamic_cast<ui::CEditUI*>(row->GetItemAt(2)) : nullptr;
    }
    // "down A/4" for a key step: action, button, type.
    std::string Step(int i) const {
        // Formats a step from the panel's JSON event as action, Button and Type. For example, an A
        // key down with Button 4 and Type 10 gives "down 4/10".
        const Json::Value e = panel->StepEvent(i);
        return json::ToUtf8(e["Action"]) + " " + std::to_string(json::ToInt(e["Button"])) + "/" +
               std::to_string(json::ToInt(e["Type"]));
    }
    std::vector<std::string> Steps() const {
        std::vector<std::string> s;
        for (int i = 0; i < panel->StepCount(); ++i)
            s.push_back(Step(i));
        return s;
    }
    std::vector<std::string> Delays() const {
        std::vector<std::string> d;
        for (int i = 0; i < panel->StepCount(); ++i)
            d.push_back(panel->StepDelayText(i).toStdString());
        return d;
    }
    // Reads the selected macro's file from disk, so it shows what was saved and not only what the
    // list displays.
    Json::Value SavedEvents() const {
        const int m = panel->GetSelectedMacro();
        return json::Member(profiles::readjsonFile(panel->Files().MacroFilePath(m)), "Events");
    }

    // Builds a keyboard hook record with the extended and up bits set from the arguments, and
    // picks the key-down or key-up message. Replace mode goes to ReplaceKeyStep and the other
    // modes to RecordKeyStep. The result says whether the panel took the step.
    bool Key(int mode, std::uint32_t scan, bool down, std::uint32_t time, bool extended = false) {
        KeyboardHookRecord r;
        r.scanCode = scan;
        r.flags = (extended ? macros::kKeyFlagExtended : 0) | (down ? 0 : macros::kKeyFlagUp);
        r.time = time;
        const std::uint32_t msg = down ? macros::kMsgKeyDown : macros::kMsgKeyUp;
        return mode == macros::kHookMacroReplace ? panel->ReplaceKeyStep(msg, r)
                                                 : panel->RecordKeyStep(mode, msg, r);
    }
    // The side button goes into the high 16 bits of mouseData. positionKnown marks whether x and y
    // mean anything, which the stop-button test uses to tell a click on the button from one whose
    // position is unknown.
    bool Mouse(int mode, std::uint32_t msg, std::uint32_t time, std::uint32_t side = 0,
               QPoint at = {}, bool known = false) {
        MouseHookRecord r;
        r.mouseData = side << 16;
        r.time = time;
        r.x = at.x();
        r.y = at.y();
        r.positionKnown = known ? 1 : 0;
        return mode == macros::kHookMacroReplace ? panel->ReplaceMouseStep(msg, r)
                                                 : panel->RecordMouseStep(mode, msg, r);
    }
    // A new macro, selected.
    void NewMacro() {
        answers.push_back(true);
        ASSERT_GE(panel->NewMacro(), 0);
    }

    MacroCallback callback;
    QTemporaryDir user;
    std::unique_ptr<uitest::Host> host;
    CMacroControlUI* panel = nullptr;
    QStringList asked;
    std::deque<bool> answers;
    QString saveTo, openFrom;
    // Start time of the fake clock. The delay tests overwrite it per case.
    std::uint32_t now = 1000;
};

using Steps = std::vector<std::string>;

// With no macro, the step area starts disabled. A no at the question returns -1 after asking
// exactly message_text_29 and creates nothing. Names count up from macro_1, the newest is selected
// (index 1), the step area becomes enabled and its file exists.
TEST(MacroPanel, NewMacroAsksFirstAndNamesInOrder) {
    MacroPanel p;
    ASSERT_TRUE(p.panel);
    EXPECT_FALSE(p.As<ui::CControlUI>("macro_action_layout")->IsEnabled());
    p.answers = {false};
    EXPECT_EQ(p.panel->NewMacro(), -1);
    EXPECT_EQ(p.asked, QStringList{QStringLiteral("message_text_29")});
    EXPECT_EQ(p.panel->MacroCount(), 0);
    p.NewMacro();
    p.NewMacro();
    EXPECT_EQ(p.panel->MacroNames(), (std::vector<QString>{"macro_1", "macro_2"}));
    EXPECT_EQ(p.As<ui::CListUI>("macro_name_list")->GetCount(), 2);
    EXPECT_EQ(p.panel->GetSelectedMacro(), 1);
    EXPECT_TRUE(p.As<ui::CControlUI>("macro_action_layout")->IsEnabled());
    EXPECT_EQ(p.As<ui::CEditUI>("macro_edit_macroname")->GetText(), QStringLiteral("macro_2"));
    EXPECT_TRUE(QFile::exists(p.panel->Files().MacroFilePath(1)));
    // The 51st is refused with a message, before the question.
    while (p.panel->MacroCount() < 50)
        p.NewMacro();
    // Cleared so only the refusal of the 51st macro is left to compare.
    p.asked.clear();
    EXPECT_EQ(p.panel->NewMacro(), -1);
    EXPECT_EQ(p.asked, QStringList{QStringLiteral("macro_list_full")});
    EXPECT_EQ(p.panel->MacroCount(), 50);
}

// The same name in another case and another macro's name both count as taken (message_text_5). '&'
// has its own message. A blank name is refused silently. Only "Boss" is accepted, and it shows in
// both the names and the list row.
TEST(MacroPanel, RenameChecksTheName) {
    MacroPanel p;
    p.NewMacro();
    p.NewMacro();
    struct Case {
        const char* name;
        bool renamed;
        const char* message;  // "" for none
    } cases[] = {
        {"MACRO_2", false, "message_text_5"},  // its own name, other case
        {"macro_1", false, "message_text_5"},
        {"a&b", false, "message_text_5_3"},
        {"   ", false, ""},
        {"Boss", true, ""},
    };
    // Each case types the name and renames. The messages are joined with commas, so an empty
    // string means none was shown.
    for (const Case& c : cases) {
        p.asked.clear();
        p.Type("macro_edit_macroname", QString::fromUtf8(c.name));
        EXPECT_EQ(p.panel->RenameMacro(), c.renamed) << c.name;
        EXPECT_EQ(p.asked.join(','), QString::fromLatin1(c.message)) << c.name;
    }
    EXPECT_EQ(p.panel->MacroNames()[1], QStringLiteral("Boss"));
    EXPECT_EQ(p.As<ui::CListUI>("macro_name_list")->GetItemAt(1)->GetText(),
              QStringLiteral("Boss"));
}

// Cancelling at either question leaves both macros in place. When the callback returns false, only
// message_text_4 is asked. Deleting index 0 then returns 0 and shows the remaining macro_2 in the
// name edit.
TEST(MacroPanel, DeleteAsksBeforeAnythingChanges) {
    MacroPanel p;
    p.NewMacro();
    p.NewMacro();
    p.panel->SelectMacro(0);
    // Cancel at the first question, then at the one about this profile's keys.
    p.answers = {false};
    EXPECT_EQ(p.panel->DeleteMacro([](int) { return true; }), -1);
    p.answers = {true, false};
    EXPECT_EQ(p.panel->DeleteMacro([](int) { return true; }), -1);
    EXPECT_EQ(p.panel->MacroCount(), 2);
    p.asked.clear();
    p.answers = {true};
    EXPECT_EQ(p.panel->DeleteMacro([](int) { return false; }), 0);
    EXPECT_EQ(p.asked, QStringList{QStringLiteral("message_text_4")});
    EXPECT_EQ(p.panel->MacroNames(), std::vector<QString>{QStringLiteral("macro_2")});
    EXPECT_EQ(p.As<ui::CEditUI>("macro_edit_macroname")->GetText(), QStringLiteral("macro_2"));
}

// In kIgnoreTime append mode, recording swaps the start button for the stop button. The expected
// list shows A as Button 4, B as 5 and Ctrl as Button 1 with Type 9. The second left-down with no
// release between is dropped, the back and forward side buttons appear as 8 and 16, and the last
// step (11) stays selected. Stopping saves all 12 events and shows the start button again.
TEST(MacroPanel, RecordingFiltersRepeatsAndLostReleases) {
    MacroPanel p;
    p.NewMacro();
    ASSERT_TRUE(p.panel->StartRecording(CMacroControlUI::kIgnoreTime, macros::kHookMacroAppend));
    EXPECT_FALSE(p.As<ui::CControlUI>("macro_btn_starredio")->IsVisible());
    EXPECT_TRUE(p.As<ui::CControlUI>("macro_btn_stopredio")->IsVisible());
    const int m = macros::kHookMacroAppend;
    // Held A: one down, one up. A, B, release A, A again: all four.
    p.Key(m, kScanA, true, 1);
    p.Key(m, kScanA, true, 2);
    p.Key(m, kScanA, false, 3);
    p.Key(m, kScanA, true, 4);
    p.Key(m, kScanB, true, 5);
    p.Key(m, kScanA, false, 6);
    p.Key(m, kScanA, true, 7);
    // A modifier is a Type 9 step with its bit; a lost release records once.
    p.Key(m, kScanLCtrl, true, 8);
    p.Mouse(m, macros::kMsgLeftDown, 9);
    p.Mouse(m, macros::kMsgLeftDown, 10);
    // Back and forward share their messages but are different buttons.
    p.Mouse(m, macros::kMsgSideDown, 11, macros::kSideButtonBack);
    p.Mouse(m, macros::kMsgSideDown, 12, macros::kSideButtonForward);
    p.Mouse(m, macros::kMsgSideUp, 13, macros::kSideButtonBack);
    p.Mouse(m, macros::kMsgSideUp, 14, macros::kSideButtonForward);
    EXPECT_EQ(p.Steps(),
              (Steps{"down 4/10", "up 4/10", "down 4/10", "down 5/10", "up 4/10", "down 4/10",
                     "down 1/9", "down 1/1", "down 8/1", "down 16/1", "up 8/1", "up 16/1"}));
    EXPECT_EQ(p.panel->GetSelectedStep(), 11);
    p.panel->StopRecording();
    EXPECT_EQ(p.SavedEvents().size(), 12u);
    EXPECT_TRUE(p.As<ui::CControlUI>("macro_btn_starredio")->IsVisible());
}

// A and the right button are still held when recording stops. After a restart, the same presses
// are accepted again, so the state that filters repeats and lost releases does not carry across
// recordings: 4 steps in all.
TEST(MacroPanel, AKeyHeldAtStopDoesNotHideTheNextPress) {
    MacroPanel p;
    p.NewMacro();
    const int m = macros::kHookMacroAppend;
    p.panel->StartRecording(CMacroControlUI::kIgnoreTime, m);
    p.Key(m, kScanA, true, 1);
    p.Mouse(m, macros::kMsgRightDown, 2);
    p.panel->StopRecording();
    p.panel->StartRecording(CMacroControlUI::kIgnoreTime, m);
    EXPECT_TRUE(p.Key(m, kScanA, true, 3));
    EXPECT_TRUE(p.Mouse(m, macros::kMsgRightDown, 4));
    p.panel->StopRecording();
    EXPECT_EQ(p.panel->StepCount(), 4);
}

// With kRecordTime, each step's delay is the time to the next record and the last step gets 0. For
// example, 1100, 1350 and 1400 give 250, 50 and 0, and the start time does not enter. Across the
// 32-bit wrap, 0xFFFFFFF0 to 0x40 is 0x50, which is 80. A gap of 79990 is capped at 65535.
// kConstantTime gives 50 for every step and kIgnoreTime gives 0.
TEST(MacroPanel, RecordedDelaysByMode) {
    struct Case {
        const char* what;
        int mode;
        std::uint32_t start;
        std::vector<std::uint32_t> times;
        std::vector<std::string> delays;
    } cases[] = {
        {"record time", CMacroControlUI::kRecordTime, 1000, {1100, 1350, 1400}, {"250", "50", "0"}},
        {"32-bit wrap",
         CMacroControlUI::kRecordTime,
         0xFFFFFF00u,
         {0xFFFFFFF0u, 0x40u},
         {"80", "0"}},
        {"cap", CMacroControlUI::kRecordTime, 0, {10, 80000}, {"65535", "0"}},
        {"constant", CMacroControlUI::kConstantTime, 0, {10, 20, 30}, {"50", "50", "50"}},
        {"ignore", CMacroControlUI::kIgnoreTime, 0, {10, 5000}, {"0", "0"}},
    };
    // Keys alternate between A and B so the repeat filter never drops a press. The shown delays
    // and the saved events (read through EventDelay) must agree.
    for (const Case& c : cases) {
        MacroPanel p;
        p.NewMacro();
        p.now = c.start;
        const int m = macros::kHookMacroAppend;
        p.panel->StartRecording(c.mode, m);
        for (std::size_t i = 0; i < c.times.size(); ++i)
            p.Key(m, i % 2 ? kScanB : kScanA, true, c.times[i]);
        EXPECT_EQ(p.Delays(), c.delays) << c.what;
        p.panel->StopRecording();
        std::vector<std::string> saved;
        for (const Json::Value& e : p.SavedEvents())
            saved.push_back(std::to_string(profiles::EventDelay(e)));
        EXPECT_EQ(saved, c.delays) << c.what;
    }
}

// Append records down A and up A with constant time. Recording before row 0 puts down B first with
// delay 0 and moves the selection to 1, the same step. Recording after the selection puts down C
// at 2 and selects it. With no selection, nothing is added. Replacing step 3 (up A, with a typed
// delay of 77) keeps the action "up" and the delay 77 but takes the right button's Button 2, Type
// 1 and name id, and the count stays 4.
TEST(MacroPanel, RecordingBeforeAndAfterTheSelectionAndReplacing) {
    MacroPanel p;
    p.NewMacro();
    const int append = macros::kHookMacroAppend;
    p.panel->StartRecording(CMacroControlUI::kConstantTime, append);
    p.Key(append, kScanA, true, 1);
    p.Key(append, kScanA, false, 2);
    p.panel->StopRecording();

    // Before row 0: the new step is first with delay 0, row 0 stays selected.
    p.panel->SelectStep(0);
    p.panel->StartRecording(CMacroControlUI::kConstantTime, macros::kHookMacroBefore);
    p.Key(macros::kHookMacroBefore, kScanB, true, 3);
    EXPECT_EQ(p.Steps(), (Steps{"down 5/10", "down 4/10", "up 4/10"}));
    EXPECT_EQ(p.panel->StepDelayText(0), QStringLiteral("0"));
    EXPECT_EQ(p.panel->GetSelectedStep(), 1);
    p.panel->StopRecording();

    // After the selection: inserted behind it and selected.
    p.panel->StartRecording(CMacroControlUI::kIgnoreTime, macros::kHookMacroAfter);
    p.Key(macros::kHookMacroAfter, kScanC, true, 4);
    EXPECT_EQ(p.Step(2), "down 6/10");
    EXPECT_EQ(p.panel->GetSelectedStep(), 2);
    p.panel->StopRecording();
    // Without a selection the two positions add nothing.
    p.panel->SelectStep(-1);
    p.panel->StartRecording(CMacroControlUI::kIgnoreTime, macros::kHookMacroAfter);
    EXPECT_FALSE(p.Key(macros::kHookMacroAfter, kScanA, true, 5));
    p.panel->StopRecording();

    // Replace: only Button and Type change.
    p.panel->SelectStep(3);  // up A, delay 50
    p.DelayEdit(3)->SetText(QStringLiteral("77"));
    p.panel->StartRecording(CMacroControlUI::kIgnoreTime, macros::kHookMacroReplace);
    p.Mouse(macros::kHookMacroReplace, macros::kMsgRightDown, 6);
    p.panel->StopRecording();
    EXPECT_EQ(p.Step(3), "up 2/1");
    EXPECT_EQ(p.panel->StepDelayText(3), QStringLiteral("77"));
    EXPECT_EQ(p.panel->StepNameId(3), QStringLiteral("mouse_key_right"));
    EXPECT_EQ(p.panel->StepCount(), 4);
}

// Screen positions are in device pixels: the host widget's global origin, converted by
// DevicePixelsFromLogical, plus the control rectangle. A left down and left up on the stop button
// are refused. A right click on it and a left click 40 pixels past its corner are recorded, as is
// a left up with no known position, giving the three steps checked at the end.
TEST(MacroPanel, TheStopButtonsLeftClickIsNotRecorded) {
    MacroPanel p;
    p.NewMacro();
    const int m = macros::kHookMacroAppend;
    p.panel->StartRecording(CMacroControlUI::kIgnoreTime, m);
    p.host->pm->UpdateLayout();
    auto* stop = p.As<ui::CControlUI>("macro_btn_stopredio");
    const QPoint origin =
        macros::DevicePixelsFromLogical(p.host->widget->mapToGlobal(QPointF(0, 0)));
    const QPoint on = stop->GetPos().center() + origin;
    const QPoint off = stop->GetPos().bottomRight() + origin + QPoint(40, 40);
    EXPECT_FALSE(p.Mouse(m, macros::kMsgLeftDown, 1, 0, on, true));
    EXPECT_FALSE(p.Mouse(m, macros::kMsgLeftUp, 2, 0, on, true));
    EXPECT_TRUE(p.Mouse(m, macros::kMsgRightDown, 3, 0, on, true));
    EXPECT_TRUE(p.Mouse(m, macros::kMsgLeftDown, 4, 0, off, true));
    // No position known: the button is not hovered, so the click counts.
    EXPECT_TRUE(p.Mouse(m, macros::kMsgLeftUp, 5, 0, {}, false));
    p.panel->StopRecording();
    EXPECT_EQ(p.Steps(), (Steps{"down 2/1", "down 1/1", "up 1/1"}));
}

// 3999 events are written straight into the macro file and shown with ShowSelectedMacro. One
// recorded key makes 4000, the list reports full, the next key is refused, and the saved file
// holds exactly kMaxSteps.
TEST(MacroPanel, TheStepListHoldsAtMost4000Steps) {
    MacroPanel p;
    p.NewMacro();
    Json::Value file(Json::objectValue);
    Json::Value event(Json::objectValue);
    event["Action"] = "down";
    event["Button"] = 4;
    event["Type"] = 10;
    event["Delay"] = "1";
    for (int i = 0; i < CMacroControlUI::kMaxSteps - 1; ++i)
        file["Events"].append(event);
    ASSERT_EQ(profiles::WriteJsonFile(p.panel->Files().MacroFilePath(0), file), 0);
    p.panel->ShowSelectedMacro();
    ASSERT_EQ(p.panel->StepCount(), CMacroControlUI::kMaxSteps - 1);
    const int m = macros::kHookMacroAppend;
    p.panel->StartRecording(CMacroControlUI::kIgnoreTime, m);
    EXPECT_TRUE(p.Key(m, kScanB, true, 1));
    EXPECT_TRUE(p.panel->IsStepListFull());
    EXPECT_FALSE(p.Key(m, kScanB, false, 2));
    p.panel->StopRecording();
    EXPECT_EQ(p.SavedEvents().size(), Json::ArrayIndex(CMacroControlUI::kMaxSteps));
}

// Button 4 + i % 26 cycles through the key usages A to Z. The list has 4000 rows but fewer than 40
// controls, because only rows in view get controls.
TEST(MacroPanel, ALongMacroHasControlsOnlyForTheStepsInViewAndKeepsTypedDelays) {
    MacroPanel p;
    p.NewMacro();
    Json::Value file(Json::objectValue);
    for (int i = 0; i < CMacroControlUI::kMaxSteps; ++i) {
        Json::Value event(Json::objectValue);
        event["Action"] = "down";
        event["Button"] = 4 + i % 26;
        event["Type"] = 10;
        event["Delay"] = "1";
        file["Events"].append(event);
    }
    ASSERT_EQ(profiles::WriteJsonFile(p.panel->Files().MacroFilePath(0), file), 0);
    p.panel->ShowSelectedMacro();
    auto* list = p.As<ui::CListUI>("macro_action_list");
    ASSERT_EQ(list->GetRowCount(), CMacroControlUI::kMaxSteps);
    EXPECT_LT(list->GetCount(), 40);

    // A delay typed into a step survives the step scrolling out of view.
    ASSERT_TRUE(p.DelayEdit(1));
    p.DelayEdit(1)->SetText(QStringLiteral("123"));
    p.panel->SelectStep(3999);
    EXPECT_FALSE(p.DelayEdit(1));
    ASSERT_TRUE(p.DelayEdit(3999));
    EXPECT_EQ(p.panel->StepNameId(3999), QStringLiteral("keyboard_key_V"));  // usage 4 + 21
    EXPECT_EQ(p.panel->StepActionText(3999), QStringLiteral("macro_action_down"));
    // Moving step 3999 to the top shifts the old row 1 to row 2. Its saved Delay of "123" shows
    // the typed text was kept and that the move saved the file. Clearing all steps leaves no rows
    // and no edits.
    EXPECT_TRUE(p.panel->MoveStepTop());
    EXPECT_EQ(p.panel->GetSelectedStep(), 0);
    EXPECT_TRUE(p.DelayEdit(0));
    const Json::Value saved = p.SavedEvents();
    ASSERT_EQ(saved.size(), Json::ArrayIndex(CMacroControlUI::kMaxSteps));
    EXPECT_EQ(saved[0]["Button"].asInt(), 4 + 3999 % 26);
    EXPECT_EQ(saved[2]["Delay"], Json::Value("123"));
    EXPECT_TRUE(p.panel->DeleteAllSteps());
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_FALSE(p.DelayEdit(0));
}

// Records A, B and C without delays. Moving the first step up or the last step down returns false
// and changes nothing.
TEST(MacroPanel, MovesKeepTypedDelaysAndSave) {
    MacroPanel p;
    p.NewMacro();
    const int m = macros::kHookMacroAppend;
    p.panel->StartRecording(CMacroControlUI::kIgnoreTime, m);
    p.Key(m, kScanA, true, 1);
    p.Key(m, kScanB, true, 2);
    p.Key(m, kScanC, true, 3);
    p.panel->StopRecording();
    p.panel->SelectStep(0);
    EXPECT_FALSE(p.panel->MoveStepUp());
    p.panel->SelectStep(2);
    EXPECT_FALSE(p.panel->MoveStepDown());

    // "007" typed into row 1 goes with the step when it moves up to row 0, and is shown and saved
    // as "7". MoveStepBottom then moves that selected step from 0 to 2, and MoveStepTop brings it
    // back. DeleteStep and DeleteAllSteps each save at once: 2 events, then 0.
    p.DelayEdit(1)->SetText(QStringLiteral("007"));
    p.panel->SelectStep(1);
    EXPECT_TRUE(p.panel->MoveStepUp());
    EXPECT_EQ(p.Steps(), (Steps{"down 5/10", "down 4/10", "down 6/10"}));
    EXPECT_EQ(p.panel->GetSelectedStep(), 0);
    EXPECT_EQ(p.panel->StepDelayText(0), QStringLiteral("7"));
    EXPECT_EQ(p.SavedEvents()[0]["Delay"], Json::Value("7"));
    EXPECT_TRUE(p.panel->MoveStepBottom());
    EXPECT_EQ(p.Step(2), "down 5/10");
    p.panel->SelectStep(2);
    EXPECT_TRUE(p.panel->MoveStepTop());
    EXPECT_EQ(p.Step(0), "down 5/10");
    EXPECT_TRUE(p.panel->DeleteStep());
    EXPECT_EQ(p.SavedEvents().size(), 2u);
    EXPECT_TRUE(p.panel->DeleteAllSteps());
    EXPECT_EQ(p.SavedEvents().size(), 0u);
    // Cancel reloads what was saved.
    p.panel->InsertMouseStep(CMacroControlUI::InsertKind::LeftDown);
    p.DelayEdit(0)->SetText(QStringLiteral("999"));
    p.panel->ShowSelectedMacro();
    EXPECT_EQ(p.panel->StepDelayText(0), QStringLiteral("50"));
}

// A click is inserted as a down and an up. On an empty list they go to rows 0 and 1. With no
// selection, the back click goes after row 0, between the left click's down and up.
TEST(MacroPanel, InsertedStepsTakeTheEditsAsTheyAre) {
    MacroPanel p;
    p.NewMacro();
    // A click on an empty list: down at 0, up at 1.
    EXPECT_TRUE(p.panel->RunInsertItem(QStringLiteral("left_click")));
    EXPECT_EQ(p.Steps(), (Steps{"down 1/1", "up 1/1"}));
    // Without a selection: after row 0.
    p.panel->SelectStep(-1);
    p.panel->RunInsertItem(QStringLiteral("back_click"));
    EXPECT_EQ(p.Steps(), (Steps{"down 1/1", "down 8/1", "up 8/1", "up 1/1"}));
    // A distance is kept in 0..255 and shown so; the delay is the edit's now.
    p.Type("mouse_x_left_edit", QStringLiteral("300"));
    p.Type("macro_fixed_time_edit", QStringLiteral("5"));
    p.panel->SelectStep(3);
    p.panel->RunInsertItem(QStringLiteral("macro_inset_moveleftkey_btn"));
    EXPECT_EQ(p.Step(4), "down 255/4");
    EXPECT_EQ(p.As<ui::CEditUI>("mouse_x_left_edit")->GetText(), QStringLiteral("255"));
    EXPECT_EQ(p.panel->StepActionText(4), QStringLiteral("255"));
    EXPECT_EQ(p.panel->StepNameId(4), QStringLiteral("mouse_move_to_left_text"));
    EXPECT_EQ(p.panel->StepDelayText(4), QStringLiteral("10"));
    EXPECT_TRUE(p.asked.contains(QStringLiteral("message_text_31")));
    p.Type("macro_fixed_time_edit", QStringLiteral("70000"));
    p.asked.clear();
    p.panel->RunInsertItem(QStringLiteral("macro_inset_movedownkey_btn"));
    EXPECT_EQ(p.panel->StepDelayText(5), QStringLiteral("65535"));
    EXPECT_TRUE(p.asked.isEmpty());
    EXPECT_EQ(p.SavedEvents().size(), 6u);
    EXPECT_FALSE(p.panel->RunInsertItem(QStringLiteral("about_menu")));
}

// Import refuses text that is not JSON, an array, a file without Events, Events that are not an
// array, 4001 events, and a file padded with a mebibyte of spaces. An accepted file is stored byte
// for byte under a name built from its base name: '&' becomes '_', an empty base becomes macro_1,
// and "boss" after "Boss" becomes boss_1.
TEST(MacroPanel, ImportTakesOnlyMacrosAndExportKeepsTargetsOnFailure) {
    MacroPanel p;
    QTemporaryDir outside;
    const QByteArray good = R"({"Events":[{"Action":"down","Button":4,"Type":10,"Delay":"5"}]})";
    QByteArray many = "{\"Events\":[";
    for (int i = 0; i < 4001; ++i)
        many += i ? ",{}" : "{}";
    many += "]}";
    const std::string longName = std::string(100, 'x') + ".mac";
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* name;  // "" when refused
    } cases[] = {
        {"text.mac", "not json", ""},
        {"array.mac", "[1,2]", ""},
        {"noevents.mac", "{\"Name\":1}", ""},
        {"string.mac", "{\"Events\":\"x\"}", ""},
        {"many.mac", many, ""},
        {"huge.mac", "{\"Events\":[]," + QByteArray(1 << 20, ' ') + "}", ""},
        {"a&b.mac", good, "a_b"},
        {".mac", good, "macro_1"},
        {"Boss.mac", good, "Boss"},
        {"boss.mac", good, "boss_1"},
        {longName.c_str(), good, nullptr},  // cut to 64 characters
    };
    for (const Case& c : cases) {
        p.openFrom = outside.filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(WriteAll(p.openFrom, c.bytes));
        p.asked.clear();
        const int index = p.panel->ImportMacro();
        // A non-null empty name marks a refusal. The case with nullptr instead checks the
        // 100-character base name cut to 64 'x'.
        if (c.name && !*c.name) {
            EXPECT_EQ(index, -1) << c.file;
            EXPECT_EQ(p.asked, QStringList{QStringLiteral("macro_import_refused")}) << c.file;
            continue;
        }
        ASSERT_GE(index, 0) << c.file;
        const QString name = p.panel->MacroNames()[std::size_t(index)];
        if (c.name)
            EXPECT_EQ(name, QString::fromUtf8(c.name));
        else
            EXPECT_EQ(name, QString(64, QLatin1Char('x')));
        // The imported bytes are kept exactly as read, not rewritten, and the imported macro is
        // shown with its one step.
        EXPECT_EQ(ReadAll(p.panel->Files().MacroFilePath(index)), c.bytes) << c.file;
        EXPECT_EQ(p.panel->StepCount(), 1) << c.file;
    }
    // Export copies byte for byte; a macro file that cannot be read leaves
    // the chosen file as it was and says so.
    p.saveTo = outside.filePath(QStringLiteral("out.mac"));
    EXPECT_TRUE(p.panel->ExportMacro());
    EXPECT_EQ(ReadAll(p.saveTo),
              ReadAll(p.panel->Files().MacroFilePath(p.panel->GetSelectedMacro())));
    QFile::remove(p.panel->Files().MacroFilePath(p.panel->GetSelectedMacro()));
    ASSERT_TRUE(WriteAll(p.saveTo, "keep me"));
    p.asked.clear();
    EXPECT_FALSE(p.panel->ExportMacro());
    EXPECT_EQ(ReadAll(p.saveTo), QByteArray("keep me"));
    EXPECT_EQ(p.asked, QStringList{QStringLiteral("macro_export_failed")});
}

// For each language and dpi, records Ctrl+C and a right click with real times, selects step 4 and
// lays out again. It then requires that no text is clipped and saves screenshots.
TEST(MacroPanel, LooksAt96And192InBothLanguages) {
    for (const char* language : {"en", "cn"}) {
        for (int dpi : {96, 192}) {
            MacroPanel p(dpi, language);
            p.NewMacro();
            const int m = macros::kHookMacroAppend;
            p.panel->StartRecording(CMacroControlUI::kRecordTime, m);
            p.Key(m, kScanLCtrl, true, 1100);
            p.Key(m, kScanC, true, 1180);
            p.Key(m, kScanC, false, 1260);
            p.Key(m, kScanLCtrl, false, 1300);
            p.Mouse(m, macros::kMsgRightDown, 1700);
            p.Mouse(m, macros::kMsgRightUp, 1790);
            p.panel->StopRecording();
            p.panel->SelectStep(4);
            p.host->pm->UpdateLayout();
            EXPECT_TRUE(paneltest::ClippedTexts(*p.host->pm, p.panel).isEmpty())
                << language << dpi
                << paneltest::ClippedTexts(*p.host->pm, p.panel).join(", ").toStdString();
            paneltest::SaveScreenshot(*p.host->widget,
                                      QStringLiteral("macro_panel_%1_%2").arg(language).arg(dpi));
            // The step menu as a double click on a step opens it.
            auto* menu = new ui::CMenuWnd();
            menu->GetPaintManager().SetDPI(dpi);
            ASSERT_TRUE(menu->Init(nullptr, QString::fromLatin1(CMacroControlUI::kMenuFile),
                                   QPoint(40, 40)));
            EXPECT_TRUE(menu->GetPaintManager().FindControl(QStringLiteral("left_click")));
            EXPECT_GT(menu->height(), 0);
            paneltest::SaveScreenshot(*menu,
                                      QStringLiteral("macro_menu_%1_%2").arg(language).arg(dpi));
            delete menu;
        }
    }
}

}  // namespace

namespace {

// Collects capture group 1 of every match of pattern in the file's text. An unreadable file reads
// as empty and gives no ids.
QStringList IdsIn(const QString& path, const QString& pattern) {
    QStringList ids;
    const QString text = QString::fromUtf8(ReadAll(path));
    QRegularExpression re(pattern);
    for (auto it = re.globalMatch(text); it.hasNext();)
        ids << it.next().captured(1);
    return ids;
}

}  // namespace

// Ids come from the editor's skin attributes, its menu, and the ids the code shows. Each language
// file must list every one of them and must not repeat any Text id.
TEST(MacroPanelTexts, EveryTextTheEditorShowsExistsOnceInBothLanguages) {
    const QString skin = platform::SkinFolder();
    QStringList used =
        IdsIn(skin + "XML/CustomControlXML/MacroControl.xml",
              QStringLiteral("(?:textid|tooltipid|accessiblename)=\"([^\"]+)\"")) +
        IdsIn(skin + "XML/Menus/macro_action_menu.xml", QStringLiteral("textid=\"([^\"]+)\""));
    // Texts the editor and its routes show from code.
    used << "message_text_29"
         << "message_text_2"
         << "message_text_4"
         << "message_text_5"
         << "message_text_5_3"
         << "message_text_31"
         << "macro_action_down"
         << "macro_action_up"
         << "macro_delay_label"
         << "macro_export_failed"
         << "macro_import_refused"
         << "macro_hook_refused"
         << "macro_steps_full";
    for (const char* file : {"lan_en.xml", "lan_cn.xml"}) {
        const QStringList ids = IdsIn(skin + file, QStringLiteral("<Text id=\"([^\"]+)\""));
        // A duplicate id makes the list longer than the set built from it.
        EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size()) << file;
        for (const QString& id : std::as_const(used))
            EXPECT_TRUE(ids.contains(id)) << file << " lacks " << id.toStdString();
    }
}
