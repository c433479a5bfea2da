// The keyboard page with the test-driven capture backend: a macro recorded,
// put on a key and downloaded (the virtual keyboard's macro memory holds it
// and its key points at it); a key captured for a key through the hook.
#include "KeyboardWindowFixture.h"
#include "MacroTestSupport.h"

#include "app/KeyCapture.h"
#include "app/MacroRoutes.h"
#include "macros/FakeInputHook.h"
#include "panels/KeyActionCodes.h"
#include "panels/MacroControlUI.h"
#include "profiles/JsonAccess.h"
#include "profiles/MacroEvent.h"
#include "sim/Firmwares.h"
#include "ui/UICombo.h"

#include <QApplication>

using namespace devwin;

namespace {

// These are the Linux input codes for left Ctrl and C, the form the capture backend takes events
// in.
constexpr std::uint16_t kLinuxLeftCtrl = 29, kLinuxC = 46;
constexpr int kKeyA = 64;  // the page's key for A

using macrotest::Key;

// Plugs one virtual keyboard, opens it and waits until it is ready, so each test starts on a live
// keyboard page.
class KeyboardMacro : public KeyboardWindowTest {
protected:
    void SetUp() override {
        // The variable is set before the base SetUp builds the window, so the window picks the
        // fake input backend.
        qputenv("NUVARO_INPUT_BACKEND", "fake");
        KeyboardWindowTest::SetUp();
        Plug({sim::Model::Keyboard});
        Open();
        ASSERT_TRUE(WaitKeyboardReady());
    }
    void TearDown() override {
        KeyboardWindowTest::TearDown();
        // It is unset only after the window is torn down, so later tests get the default backend.
        qunsetenv("NUVARO_INPUT_BACKEND");
    }
};

TEST_F(KeyboardMacro, ARecordedMacroOnAKeyReachesTheKeyboardsMacroMemory) {
    Click(Kb("macro_Op_tab"));
    auto* panel = dynamic_cast<panels::CMacroControlUI*>(Kb("MacroControlItem"));
    ASSERT_TRUE(panel);
    Click(Kb("macro_btn_name_add"));
    ASSERT_EQ(panel->MacroCount(), 1);

    Click(Kb("macro_btn_starredio"));
    ASSERT_TRUE(window->MacroRouting().IsRecording());
    // The injected events are timed from the current monotonic clock, so the recorder sees them as
    // fresh.
    const std::uint32_t t = macros::MonotonicMs();
    for (const macros::InputEvent& e :
         {Key(kLinuxLeftCtrl, true, t + 10), Key(kLinuxC, true, t + 60),
          Key(kLinuxC, false, t + 120), Key(kLinuxLeftCtrl, false, t + 150)})
        ASSERT_TRUE(macros::FakeInputHook::Shared()->Inject(e));
    // Injection returns before the panel has taken the events, so the test spins until all four
    // steps are listed.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return panel->StepCount() == 4; }));
    Click(Kb("macro_btn_stopredio"));
    EXPECT_FALSE(window->MacroRouting().IsRecording());
    // The recorded macro is read back from its event file, which the recording has written by the
    // time it stops.
    const Json::Value events =
        profiles::readjsonFile(panel->Files().MacroFilePath(panel->GetSelectedMacro()))["Events"];
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(profiles::EventDelay(events[1]), 60);

    // On key A as the key panel's save does it.
    Click(Kb("key_Op_tab"));
    Click(Kb(qPrintable(QStringLiteral("key_%1").arg(kKeyA))));
    auto* functions = KbAs<ui::CComboUI>("keyset_function_combo");
    ASSERT_TRUE(functions);
    // The function row is found by its user data, as on the mouse page.
    for (int i = 0; i < functions->GetCount(); ++i)
        if (functions->GetItemAt(i)->GetUserData().toInt() == panels::keycodes::kFnMacro)
            functions->SelectItem(i, false, true);
    auto* macros = KbAs<ui::CComboUI>("keyset_macro_combo");
    ASSERT_TRUE(macros);
    ASSERT_EQ(macros->GetCount(), 1);
    macros->SelectItem(0, false, true);
    messages.clear();
    // The profile save button downloads the keys, the macro included, to the keyboard; no message
    // should appear.
    Click(Kb("key_butt_prosave"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();

    sim::VirtualDevice* keyboard = Virtual(sim::DeviceKind::Keyboard);
    macrotest::ExpectOneCtrlCMacro(keyboard->RegionBytes(QStringLiteral("macro")), 4);
    // Key A points at macro slot 0.
    EXPECT_TRUE(Keyboard()->KeysMatchDevice());
    // Page key numbers differ from device positions, so the firmware's map is used, and each
    // position takes three bytes.
    const int position = sim::KeyboardFirmware::DevicePositionOfUiKey(kKeyA);
    const auto keys = keyboard->RegionBytes(QStringLiteral("keys"));
    EXPECT_EQ(keys[std::size_t(3 * position)], 0x70);
    EXPECT_EQ(keys[std::size_t(3 * position) + 1], 0);
}

TEST_F(KeyboardMacro, TheKeyEditOfTheKeyboardTakesAKeyFromTheHook) {
    Click(Kb("key_Op_tab"));
    Click(Kb(qPrintable(QStringLiteral("key_%1").arg(kKeyA))));
    ASSERT_EQ(Keyboard()->GetSelectedKey(), kKeyA);
    auto* functions = KbAs<ui::CComboUI>("keyset_function_combo");
    ASSERT_TRUE(functions);
    for (int i = 0; i < functions->GetCount(); ++i)
        if (functions->GetItemAt(i)->GetUserData().toInt() == panels::keycodes::kFnKeyboard)
            functions->SelectItem(i, false, true);
    auto* edit = KbAs<ui::CEditUI>(app::KeyCapture::kCaptureEditName);
    ASSERT_TRUE(edit);
    // The hook installs only while the key edit has the focus in the active window, so layout,
    // activation and focus all come first.
    window->GetPaintManager().UpdateLayout();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    edit->SetFocus();
    macros::CDeviceHook& hook = window->MacroRouting().Hook();
    // The install happens after focus moves, so the test spins for it, and the hook must be taking
    // single keys rather than recording.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return hook.IsInstalled(); }));
    EXPECT_EQ(hook.Mode(), macros::kHookSingleKey);

    // The profile entry of key A is read before the key so that a change can be seen afterwards.
    const Json::Value before =
        profiles::readjsonFile(Keyboard()->GetProfilePath())["Device"][0]["KeyList"][kKeyA];
    ASSERT_TRUE(macros::FakeInputHook::Shared()->Inject(Key(kLinuxC, true, 1)));
    // The captured C reaches the edit only after the event loop runs, so the test spins until it
    // shows.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return edit->GetText() == QStringLiteral("C"); }));
    const Json::Value after =
        profiles::readjsonFile(Keyboard()->GetProfilePath())["Device"][0]["KeyList"][kKeyA];
    EXPECT_NE(after["Assignment"], before["Assignment"]);
    EXPECT_TRUE(Keyboard()->GetKeyButton(kKeyA)->IsAssigned());
    // Losing the focus must uninstall the hook again.
    edit->GetLineEdit()->clearFocus();
    EXPECT_TRUE(testsupport::SpinUntil([&] { return !hook.IsInstalled(); }));
}

}  // namespace
