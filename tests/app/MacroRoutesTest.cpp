// The macro editor in the real window over the virtual mouse, with the
// test-driven capture backend: a macro created, recorded and saved, put on
// a side button and downloaded; a flood of input stopped; deleting a macro
// renumbers the keys of every profile.
#include "DeviceWindowFixture.h"
#include "MacroTestSupport.h"

#include "app/KeyCapture.h"
#include "app/KeyRoutes.h"
#include "app/MacroRoutes.h"
#include "app/MainMessages.h"
#include "macros/FakeInputHook.h"
#include "panels/KeyActionCodes.h"
#include "panels/MacroControlUI.h"
#include "profiles/CBasicProfiledata.h"
#include "profiles/JsonAccess.h"
#include "profiles/MacroEvent.h"
#include "profiles/ProfileList.h"
#include "ui/UICombo.h"

#include <unistd.h>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <thread>

using namespace devwin;
using profiles::KeyAction;
using profiles::KeyAssignmentEntry;

namespace {

// These are the codes fed to the fake backend. The saved events show how they map: 29 becomes
// Button 1 Type 9, 46 becomes 6/10, and 0x111 becomes 2/1.
constexpr std::uint16_t kKeyLeftCtrl = 29, kKeyC = 46, kKeyA = 30;
constexpr std::uint16_t kBtnRight = 0x111;

using macrotest::Button;
using macrotest::Key;

// This host for KeyRoutes returns the page's mouse as the active key device. It records each
// message text id so a test can assert that none was shown. It returns no file and ignores hook
// switches.
struct KeyHost : app::KeyRouteHost {
    devices::CVelmoraMouseDevice* mouse = nullptr;
    QStringList messages;
    devices::CVelmoraMouseDevice* ActiveKeyDevice() const override { return mouse; }
    void ShowMessageText(const QString& textId, int) override { messages << textId; }
    QString ChooseFile(bool, const QString&) override { return {}; }
    void SwitchInputHook(bool) override {}
};

// The fixture plugs one simulated mouse, opens the real window, waits until the mouse page is
// ready and opens the macro tab. Every test then starts on the macro panel.
class MacroEndToEnd : public DeviceWindowTest {
protected:
    void SetUp() override {
        // The variable is set before the base SetUp and Open, so the window's capture starts on
        // the test-driven backend. The key-edit test confirms this by seeing BackendName "fake".
        qputenv("NUVARO_INPUT_BACKEND", "fake");
        DeviceWindowTest::SetUp();
        Plug({sim::Model::Mouse});
        app::CMainWnd::Options o;
        // Each message box records its text and returns answer(text). Tests replace answer to
        // cancel a single question.
        o.messageBox = [this](const QString&, const QString& text, int) {
            messages << text;
            return answer(text);
        };
        Open(o);
        // A failed ASSERT here aborts the test before any body runs.
        ASSERT_TRUE(WaitMouseReady());
        mouse = MousePage();
        Click("macro_Op_tab");
        panel = FindAs<panels::CMacroControlUI>("MacroControlItem");
        ASSERT_TRUE(panel);
    }
    // The variable is cleared only after the base TearDown, so the window is torn down with the
    // same backend it started with.
    void TearDown() override {
        DeviceWindowTest::TearDown();
        qunsetenv("NUVARO_INPUT_BACKEND");
    }
    std::shared_ptr<macros::FakeInputHook> Fake() { return macros::FakeInputHook::Shared(); }
    // This reads the selected macro's file from disk. Assertions therefore check what was written,
    // not what the panel holds in memory.
    Json::Value SavedEvents() {
        return profiles::readjsonFile(
            panel->Files().MacroFilePath(panel->GetSelectedMacro()))["Events"];
    }

    // A missing or unreadable file yields an empty array. The deletion test compares whole files
    // byte for byte.
    QByteArray ReadAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // This loads another profile's document into a fresh record without making that profile
    // active.
    devices::KeyTable KeysOf(const QString& path) {
        profiles::CBasicProfiledata record;
        record.LoadOtherProfileDocument(path);
        return record.GetOtherKeyAssignments();
    }

    // The key panel's key edit of side button 4, focused in the active window.
    ui::CEditUI* FocusKeyEdit() {
        Click("key_Op_tab");
        Click("key_4");
        auto* combo = FindAs<ui::CComboUI>("keyset_function_combo");
        auto* edit = FindAs<ui::CEditUI>(app::KeyCapture::kCaptureEditName);
        // The function returns null if the click did not select key 4 or a control is missing, and
        // callers ASSERT on the result.
        if (mouse->GetSelectedKey() != 4 || !combo || !edit)
            return nullptr;
        // The keyboard function is chosen in the combo, and every item whose user data matches is
        // selected.
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemAt(i)->GetUserData().toInt() == panels::keycodes::kFnKeyboard)
                combo->SelectItem(i, false, true);
        // The layout is refreshed and the window made active so the edit can take focus. Focus
        // arrives through events, so the wait below polls for it.
        window->GetPaintManager().UpdateLayout();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        edit->SetFocus();
        return testsupport::SpinUntil([&] { return edit->GetLineEdit()->hasFocus(); }) ? edit
                                                                                       : nullptr;
    }

    devices::CVelmoraMouseDevice* mouse = nullptr;
    panels::CMacroControlUI* panel = nullptr;
    // The default answer of 1 accepts every question.
    std::function<int(const QString&)> answer = [](const QString&) { return 1; };
};

}  // namespace

// Entries with first field 0x70 or 0x71 carry a macro index in the second field. Removing macro 1
// resets entries with index 1 to their default. Entries with higher indices move down by one and
// keep their third field. Lower indices and other kinds stay as they are.
TEST(MacroKeys, RemovingAMacroRenumbersTheKeys) {
    auto entry = [](KeyAction current) {
        return KeyAssignmentEntry{0, current, 0, KeyAction{0x10, 1, 0}};
    };
    // Tracing the table: {0x70,1} returns to default {0x10,1,0}. {0x71,2,5} becomes {0x71,1,5}.
    // {0x70,0,1} is unchanged. {0x20,4,0} is unchanged. {0x70,3,0} becomes {0x70,2,0}.
    devices::KeyTable keys = {entry({0x70, 1, 0}), entry({0x71, 2, 5}), entry({0x70, 0, 1}),
                              entry({0x20, 4, 0}), entry({0x70, 3, 0})};
    EXPECT_TRUE(app::KeysUseMacro(keys, 1));
    EXPECT_TRUE(app::RemoveMacroFromKeys(keys, 1));
    EXPECT_EQ(keys[0].current, (KeyAction{0x10, 1, 0}));  // its default back
    EXPECT_EQ(keys[1].current, (KeyAction{0x71, 1, 5}));  // moved down, count kept
    EXPECT_EQ(keys[2].current, (KeyAction{0x70, 0, 1}));
    EXPECT_EQ(keys[3].current, (KeyAction{0x20, 4, 0}));  // a plain key: untouched
    EXPECT_EQ(keys[4].current, (KeyAction{0x70, 2, 0}));
    // After the shift no entry refers to index 3, because the old 3 is now 2.
    EXPECT_FALSE(app::KeysUseMacro(keys, 3));
    devices::KeyTable none = {entry({0x70, 0, 0})};
    // When no entry refers to the removed macro, the function reports false, meaning nothing
    // changed.
    EXPECT_FALSE(app::RemoveMacroFromKeys(none, 1));
}

TEST_F(MacroEndToEnd, ARecordedMacroIsSavedPutOnASideButtonAndReachesTheMouse) {
    Click("macro_btn_name_add");
    // Adding a macro shows message_text_29, and the fixture's box hook records it.
    EXPECT_TRUE(messages.contains(QStringLiteral("message_text_29")));
    ASSERT_EQ(panel->MacroCount(), 1);

    Click("macro_btn_starredio");
    ASSERT_TRUE(window->MacroRouting().IsRecording());
    // The device strip is disabled while recording and enabled again after stop.
    EXPECT_FALSE(Find("device_select_layout")->IsEnabled());
    // Timestamps are offsets from the current monotonic time. The saved delay of each event is the
    // gap to the next one: 60−10=50, 120−60=60, 150−120=30, 400−150=250 and 480−400=80. The last
    // event gets 0.
    const std::uint32_t t = macros::MonotonicMs();
    for (const macros::InputEvent& e :
         {Key(kKeyLeftCtrl, true, t + 10), Key(kKeyC, true, t + 60), Key(kKeyC, false, t + 120),
          Key(kKeyLeftCtrl, false, t + 150), Button(kBtnRight, true, t + 400),
          Button(kBtnRight, false, t + 480)})
        ASSERT_TRUE(Fake()->Inject(e));
    // Injected events reach the panel asynchronously, so the test waits until all six are steps.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return panel->StepCount() == 6; }));
    Click("macro_btn_stopredio");
    EXPECT_FALSE(window->MacroRouting().IsRecording());
    EXPECT_TRUE(Find("device_select_layout")->IsEnabled());
    // The macro tab as a person sees it (screenshots/mouse-macro-en-96.png).
    window->GetPaintManager().UpdateLayout();
    // The screenshot goes to a screenshots folder beside the test binary's directory. A failed
    // save fails the test.
    const QString outDir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(outDir);
    EXPECT_TRUE(window->grab().toImage().save(outDir + QStringLiteral("/mouse-macro-en-96.png")));

    const Json::Value events = SavedEvents();
    ASSERT_EQ(events.size(), 6u);
    // Each expected string has the form "action button/type delay", built from the saved JSON in
    // the same format.
    const char* expected[] = {"down 1/9 50", "down 6/10 60", "up 6/10 30",
                              "up 1/9 250",  "down 2/1 80",  "up 2/1 0"};
    for (Json::ArrayIndex i = 0; i < events.size(); ++i)
        EXPECT_EQ(profiles::json::ToUtf8(events[i]["Action"]) + " " +
                      std::to_string(events[i]["Button"].asInt()) + "/" +
                      std::to_string(events[i]["Type"].asInt()) + " " +
                      std::to_string(profiles::EventDelay(events[i])),
                  expected[i])
            << i;

    // On the back side button, saved and downloaded as "key_butt_prosave" does.
    mouse->SelectKey(3);
    // This is kind 0x70 with index 0, which the renumbering test treats as a reference to the
    // first macro, now the only one.
    ASSERT_TRUE(mouse->StoreSelectedKeyAction(KeyAction{0x70, 0, 0}));
    KeyHost host;
    host.mouse = mouse;
    app::KeyRoutes routes(host);
    // DownloadKeys must finish without showing any message. The virtual mouse's "macro" region
    // must then hold one six-step macro, whose second event is the C press after 60 ms.
    routes.DownloadKeys();
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(',').toStdString();
    macrotest::ExpectOneCtrlCMacro(Virtual(sim::DeviceKind::Mouse)->RegionBytes("macro"), 6);
}

// A flood of injections runs on another thread while Stop is clicked. After that, the hook must be
// gone, further injections refused, and the saved file must match the step count taken at stop.
TEST_F(MacroEndToEnd, StoppingDuringAFloodLeavesNothingRunning) {
    Click("macro_btn_name_add");
    Click("macro_btn_starredio");
    ASSERT_TRUE(window->MacroRouting().IsRecording());
    std::atomic<bool> go{true};
    std::atomic<int> sent{0};
    // Presses and releases of A alternate with rising timestamps. The cap of 2,000,000 bounds the
    // loop if go never turns false.
    std::thread flood([&] {
        std::uint32_t t = 0;
        while (go && sent < 2000000) {
            Fake()->Inject(Key(kKeyA, (t & 1) == 0, t));
            ++t;
            ++sent;
        }
    });
    // The test waits for more than 10 steps so that Stop lands in the middle of the flood.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return panel->StepCount() > 10; }));
    Click("macro_btn_stopredio");
    // The count is read right after Stop while the flood is still running. The later checks prove
    // that nothing arrives after this point.
    const int steps = panel->StepCount();
    go = false;
    flood.join();
    EXPECT_FALSE(window->MacroRouting().IsRecording());
    EXPECT_FALSE(window->MacroRouting().Hook().IsInstalled());
    // With the hook uninstalled, Inject reports false.
    EXPECT_FALSE(Fake()->Inject(Key(kKeyA, true, 1)));
    // The 100 ms wait gives any queued delivery a chance to show up as an extra step.
    QTest::qWait(100);
    EXPECT_EQ(panel->StepCount(), steps);
    EXPECT_EQ(SavedEvents().size(), Json::ArrayIndex(steps));
}

// While the key edit has focus, the hook runs in single-key mode and feeds the edit. Losing focus
// uninstalls it. A recording holds the hook in append mode, and a switch message does not take it
// over.
TEST_F(MacroEndToEnd, TheKeyEditTakesKeysFromTheHookWhileItHasTheFocus) {
    macros::CDeviceHook& hook = window->MacroRouting().Hook();
    ui::CEditUI* edit = FocusKeyEdit();
    ASSERT_TRUE(edit);

    // Focus on the edit: the hook runs in single-key mode.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return hook.IsInstalled(); }));
    EXPECT_EQ(hook.Mode(), macros::kHookSingleKey);
    EXPECT_EQ(hook.BackendName(), QStringLiteral("fake"));
    ASSERT_TRUE(Fake()->Inject(Key(kKeyC, true, 1)));
    ASSERT_TRUE(Fake()->Inject(Key(kKeyC, false, 2)));
    ASSERT_TRUE(testsupport::SpinUntil([&] { return edit->GetText() == QStringLiteral("C"); }));
    // The delivery count is snapshotted so the window's own key press can be shown to add nothing.
    const std::uint64_t delivered = hook.DeliveredCount();
    // The same key as the window sees it is swallowed, not taken again: the
    // window's own key events go nowhere while the hook delivers.
    QTest::keyClick(edit->GetLineEdit(), Qt::Key_A);
    QTest::qWait(50);
    EXPECT_EQ(edit->GetText(), QStringLiteral("C"));
    EXPECT_EQ(hook.DeliveredCount(), delivered);

    // Focus gone: the hook is off and its keys are nobody's.
    edit->GetLineEdit()->clearFocus();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !hook.IsInstalled(); }));
    // After the focus is lost, no hook is installed and injections are refused.
    EXPECT_FALSE(Fake()->Inject(Key(kKeyA, true, 3)));
    QTest::qWait(50);
    EXPECT_EQ(edit->GetText(), QStringLiteral("C"));

    // A recording keeps the hook: the switch's "on" leaves it alone.
    Click("macro_Op_tab");
    Click("macro_btn_name_add");
    Click("macro_btn_starredio");
    ASSERT_TRUE(window->MacroRouting().IsRecording());
    // A switch message with wParam 1 during recording leaves the mode at kHookMacroAppend.
    window->HandleMessage(app::WM_HOOK_SWITCH, 1, 0);
    EXPECT_EQ(hook.Mode(), macros::kHookMacroAppend);
    ASSERT_TRUE(Fake()->Inject(Key(kKeyA, true, 10)));
    ASSERT_TRUE(testsupport::SpinUntil([&] { return panel->StepCount() == 1; }));
    // The key recorded into the macro does not reach the edit.
    EXPECT_EQ(edit->GetText(), QStringLiteral("C"));
    Click("macro_btn_stopredio");
    EXPECT_FALSE(hook.IsInstalled());
}

// The refusal is set before focusing, so the install attempt fails. It is reset to Ok after a 20
// ms wait so later starts succeed. For the key edit the refusal produces no message box, and keys
// still arrive through the window.
TEST_F(MacroEndToEnd, AKeyEditWhoseHookIsRefusedCapturesThroughTheWindow) {
    macros::CDeviceHook& hook = window->MacroRouting().Hook();
    Fake()->SetStartResult(macros::HookStartResult::Refused(
        QStringLiteral("macro_hook_no_input_access"), QStringLiteral("no access")));
    messages.clear();
    ui::CEditUI* edit = FocusKeyEdit();
    ASSERT_TRUE(edit);
    QTest::qWait(20);
    Fake()->SetStartResult(macros::HookStartResult::Ok());
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    QTest::keyClick(edit->GetLineEdit(), Qt::Key_B);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return edit->GetText() == QStringLiteral("B"); }));

    // The hook's window backend hears the keys the window gets, silently.
    edit->GetLineEdit()->clearFocus();
    // The variable is switched to "window" before focusing again, so the new install picks the
    // window backend. It is restored once the hook is up.
    qputenv("NUVARO_INPUT_BACKEND", "window");
    edit->SetFocus();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return hook.IsInstalled(); }));
    qputenv("NUVARO_INPUT_BACKEND", "fake");
    EXPECT_EQ(hook.BackendName(), QStringLiteral("window"));
    const std::uint64_t delivered = hook.DeliveredCount();
    QTest::keyClick(edit->GetLineEdit(), Qt::Key_D);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return edit->GetText() == QStringLiteral("D"); }));
    EXPECT_EQ(hook.DeliveredCount(), delivered + 2);  // press and release, one path
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
}

// A refused start for a recording leaves both the routing and the panel not recording. The start
// button shows again, the device strip is re-enabled, and exactly one box shows the refusal's text
// id.
TEST_F(MacroEndToEnd, ARefusedCaptureUnlocksAndSaysWhy) {
    Click("macro_btn_name_add");
    Fake()->SetStartResult(macros::HookStartResult::Refused(
        QStringLiteral("macro_hook_no_input_access"), QStringLiteral("no access")));
    messages.clear();
    Click("macro_btn_starredio");
    Fake()->SetStartResult(macros::HookStartResult::Ok());
    EXPECT_FALSE(window->MacroRouting().IsRecording());
    EXPECT_FALSE(panel->IsRecording());
    EXPECT_TRUE(Find("macro_btn_starredio")->IsVisible());
    EXPECT_TRUE(Find("device_select_layout")->IsEnabled());
    EXPECT_EQ(messages, QStringList{QStringLiteral("macro_hook_no_input_access")});
}

TEST_F(MacroEndToEnd, DeletingMacroTwoOfFourRenumbersTheKeysOfEveryProfile) {
    for (int i = 0; i < 4; ++i)
        Click("macro_btn_name_add");
    ASSERT_EQ(panel->MacroCount(), 4);
    // This profile: back button plays macro 2 (index 1), forward macro 3.
    mouse->SelectKey(3);
    ASSERT_TRUE(mouse->StoreSelectedKeyAction(KeyAction{0x70, 1, 0}));
    mouse->SelectKey(4);
    ASSERT_TRUE(mouse->StoreSelectedKeyAction(KeyAction{0x70, 2, 0}));
    const QString active = mouse->GetProfilePath();
    // A second profile of the device's list, with the two the other way
    // round and macro 4; the active profile stays the selected one.
    profiles::ProfileList list;
    list.SetDeviceType(mouse->GetFamilyType());
    list.SetProfileFolders(mouse->GetUserFolder(), mouse->GetDefaultProfilePath());
    ASSERT_TRUE(list.InitProfileList());
    const int selected = list.GetSelectedProfile();
    ASSERT_EQ(list.AddProfile(), profiles::ProfileStatus::kDone);
    const QString other = list.GetProfilePathAt(list.GetProfileCount() - 1);
    list.SelectProfile(selected);
    ASSERT_NE(other, active);
    ASSERT_EQ(list.GetCurrentProfilePath(), active);
    {
        profiles::CBasicProfiledata record;
        record.LoadOtherProfileDocument(other);
        devices::KeyTable keys = record.GetOtherKeyAssignments();
        // At least six keys are needed because indices 3 to 5 are written below.
        ASSERT_GE(keys.size(), 6u);
        keys[3].current = {0x70, 2, 0};
        keys[4].current = {0x70, 1, 0};
        keys[5].current = {0x71, 3, 2};
        record.SetOtherKeyAssignments(keys);
        ASSERT_TRUE(record.SaveOther(other));
    }
    // Snapshots of both files prove that the cancelled deletion writes nothing.
    const QByteArray activeBefore = ReadAll(active), otherBefore = ReadAll(other);

    // Cancel at the question about this profile's keys: nothing changes.
    answer = [](const QString& text) { return text == QLatin1String("message_text_2") ? 0 : 1; };
    // Index 1 is the second macro, "macro_2".
    panel->SelectMacro(1);
    Click("macro_btn_name_sub");
    EXPECT_EQ(panel->MacroCount(), 4);
    EXPECT_EQ(ReadAll(active), activeBefore);
    EXPECT_EQ(ReadAll(other), otherBefore);

    answer = [](const QString&) { return 1; };
    messages.clear();
    Click("macro_btn_name_sub");
    // The questions come in a fixed order: message_text_4 first, then message_text_2.
    EXPECT_EQ(messages, (QStringList{"message_text_4", "message_text_2"}));
    EXPECT_EQ(panel->MacroNames(), (std::vector<QString>{"macro_1", "macro_3", "macro_4"}));
    const devices::KeyTable activeKeys = KeysOf(active), otherKeys = KeysOf(other);
    // Active profile: key 3 played index 1 and returns to its default, while key 4 moves from 2 to
    // 1. Other profile: key 3 moves from 2 to 1, key 4 returns to default, and key 5 becomes
    // {0x71,2,2} with its count kept.
    EXPECT_EQ(activeKeys[3].current, activeKeys[3].defaultAction);
    EXPECT_EQ(activeKeys[4].current, (KeyAction{0x70, 1, 0}));
    EXPECT_EQ(otherKeys[3].current, (KeyAction{0x70, 1, 0}));
    EXPECT_EQ(otherKeys[4].current, otherKeys[4].defaultAction);
    EXPECT_EQ(otherKeys[5].current, (KeyAction{0x71, 2, 2}));
    // The page and the mouse follow: one macro (macro_3) on the forward button.
    EXPECT_EQ(mouse->GetKeyAssignments()[4].current, (KeyAction{0x70, 1, 0}));
    const std::vector<uint8_t> image = Virtual(sim::DeviceKind::Mouse)->RegionBytes("macro");
    // The little-endian count in bytes 4 and 5 of the macro image is 1, because only the forward
    // button still refers to a macro.
    EXPECT_EQ(image[4] | image[5] << 8, 1);
}

namespace {

// A private X server for the X11 capture: started on a free display number,
// ended with the test. Empty name when Xvfb is missing or does not start.
struct PrivateXServer {
    // The server starts only when both Xvfb and xdotool are on the path. If either is missing,
    // name stays empty and the test skips.
    PrivateXServer() {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty())
            return;
        // Display numbers start at 400 plus the pid modulo 200, so parallel runs are likely to
        // differ. Numbers with a lock file are skipped, and at most 30 are tried. If a start
        // fails, the search is abandoned. If the server never answers within 5 s, it is killed and
        // the next number is tried.
        for (int n = 400 + getpid() % 200, tries = 0; tries < 30; ++n, ++tries) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            const QString candidate = QStringLiteral(":%1").arg(n);
            process.start("Xvfb", {candidate, "-noreset", "-nolisten", "tcp"});
            if (!process.waitForStarted(3000))
                return;
            if (testsupport::SpinUntil([&] { return Run({"getmouselocation"}); }, 5000ms)) {
                name = candidate;
                return;
            }
            process.kill();
            process.waitForFinished();
        }
    }
    // The server is asked to terminate and is killed if it has not exited within 3 s.
    ~PrivateXServer() {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
    // xdotool against this server; true when it succeeded.
    bool Run(const QStringList& args) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        // While name is still empty during probing, DISPLAY is taken from the server's first
        // argument, which is the candidate being probed.
        env.insert("DISPLAY", name.isEmpty() ? process.arguments().value(0) : name);
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        // Success requires xdotool to finish within 10 s, exit normally and return code 0.
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    QString name;
    QProcess process;
};

}  // namespace

// Keys and a click made on another X server's desktop (no window of ours
// there) are recorded through the X11 capture.
TEST_F(MacroEndToEnd, KeysAndClicksOnTheDesktopAreRecordedThroughX11) {
    PrivateXServer x;
    if (x.name.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not available";
    // The hook is pointed at the private display through the x11 backend before recording starts,
    // so the desktop input there is what gets captured.
    macros::InputHookConfig config;
    config.backend = QStringLiteral("x11");
    config.displayName = x.name;
    window->MacroRouting().Hook().SetConfig(config);
    Click("macro_btn_name_add");
    Click("macro_btn_starredio");
    ASSERT_TRUE(window->MacroRouting().IsRecording()) << messages.join(',').toStdString();
    EXPECT_EQ(window->MacroRouting().Hook().BackendName(), QStringLiteral("x11"));
    // Plain keys: xdotool adds modifiers of its own to some.
    ASSERT_TRUE(x.Run({"key", "a", "Return"}));
    ASSERT_TRUE(x.Run({"click", "3"}));
    // Six steps are expected: press and release of a, of Return, and of mouse button 3.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return panel->StepCount() == 6; }, 5000ms))
        << panel->StepCount();
    Click("macro_btn_stopredio");
    const Json::Value events = SavedEvents();
    std::vector<std::string> got;
    for (const Json::Value& e : events)
        got.push_back(profiles::json::ToUtf8(e["Action"]) + " " +
                      std::to_string(e["Button"].asInt()) + "/" +
                      std::to_string(e["Type"].asInt()));
    // On this backend, a is saved as 4/10, Return as 40/10 and the right click as 2/1.
    EXPECT_EQ(got, (std::vector<std::string>{"down 4/10", "up 4/10", "down 40/10", "up 40/10",
                                             "down 2/1", "up 2/1"}));
}
