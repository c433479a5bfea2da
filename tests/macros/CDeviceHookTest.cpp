/*
 * Tests CDeviceHook, which takes input events from a backend that can be swapped and turns them
 * into named messages for a target window, recorded here by HookLog. The fixture routes the "fake"
 * backend to a FakeInputHook that the tests feed with Inject. The tests cover the message chosen
 * for each mode and side, key and button details, the fallback to the window backend and its
 * one-time notice, and refusals. They also cover dropping events of an ended or restarted capture,
 * stopping inside a delivery or a flood, counting overflow of the queue, and the refusal and
 * notice texts in both language files. Delivery happens on the UI thread, so each check first
 * waits with SpinUntil or Settle.
 */
#include "HookTestSupport.h"
#include "TestSupport.h"
#include "macros/CDeviceHook.h"
#include "macros/FakeInputHook.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using hooktest::HookLog;
using hooktest::ScopedEnv;
using macros::CDeviceHook;
using macros::FakeInputHook;
using macros::InputEvent;
using testsupport::SpinUntil;

using hooktest::ButtonEvent;
using hooktest::KeyEvent;

namespace {

// A hook whose "fake" backend is this test's own.
class CDeviceHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        hook.SetTargetWindow(log.Handle());
        macros::InputHookConfig config;
        config.backend = "fake";
        hook.SetConfig(config);
        // The factory returns the fixture's fake only for the name "fake" and null for any other
        // name, so no other backend can start.
        hook.SetBackendFactory([this](const QString& name, const macros::InputHookConfig&) {
            return name == "fake" ? fake : nullptr;
        });
    }
    // Lets the UI thread drain what is queued.
    void Settle() {
        // The condition is never true, so this always spins the full 30 ms.
        SpinUntil([] { return false; }, std::chrono::milliseconds(30));
    }

    // Keeps NUVARO_INPUT_BACKEND without a value while the fixture lives, so the environment does
    // not take part in choosing the backend.
    ScopedEnv env{{"NUVARO_INPUT_BACKEND", nullptr}};
    HookLog log;
    CDeviceHook hook;
    std::shared_ptr<FakeInputHook> fake = std::make_shared<FakeInputHook>();
};

}  // namespace

TEST_F(CDeviceHookTest, EventsBecomeTheModesMessagesWithTheirRecords) {
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_EQ(hook.BackendName(), "fake");
    InputEvent side = ButtonEvent(macros::kButtonSide, true, 1020);
    side.hasPosition = true;
    side.x = 640;
    side.y = -12;
    fake->Inject(KeyEvent(30, true, 1000));
    fake->Inject(KeyEvent(116, true, 1005));  // the power key: no row, dropped
    fake->Inject(KeyEvent(97, false, 1010));
    fake->Inject(side);
    fake->Inject(ButtonEvent(0x117, true, 1025));  // no step for this button
    fake->Inject(ButtonEvent(macros::kButtonExtra, false, 1030));
    ASSERT_TRUE(SpinUntil([&] { return log.received.size() >= 4; }));
    Settle();
    // Six events in, four messages out: the power key and button 0x117 have no row and are
    // dropped.
    ASSERT_EQ(log.received.size(), 4u);

    const auto& a = log.received[0];
    EXPECT_EQ(a.name, "WM_HOOK_KEY_KBMACRO_MSG");
    EXPECT_EQ(a.wParam, 0x100u);
    // Key 30 maps to 0x41 with scan code 0x1E, and a press is 0x100. Key 97, released, maps to
    // 0xA3 with scan code 0x1D, flag bit 1 set, and 0x101.
    EXPECT_EQ(a.key.vkCode, 0x41u);
    EXPECT_EQ(a.key.scanCode, 0x1Eu);
    EXPECT_EQ(a.key.flags & 1, 0u);
    EXPECT_EQ(a.key.time, 1000u);
    const auto& rctrl = log.received[1];
    EXPECT_EQ(rctrl.wParam, 0x101u);
    EXPECT_EQ(rctrl.key.vkCode, 0xA3u);
    EXPECT_EQ(rctrl.key.scanCode, 0x1Du);
    EXPECT_EQ(rctrl.key.flags & 1, 1u);
    EXPECT_EQ(rctrl.key.time, 1010u);
    const auto& back = log.received[2];
    EXPECT_EQ(back.name, "WM_HOOK_KEY_MSMACRO_MSG");
    // The side button goes out as 0x20B with 1 in the high word of mouseData, plus the position it
    // carried. The extra button goes out as 0x20C with 2 and no position.
    EXPECT_EQ(back.wParam, 0x20Bu);
    EXPECT_EQ(back.mouse.x, 640);
    EXPECT_EQ(back.mouse.y, -12);
    EXPECT_EQ(back.mouse.mouseData >> 16, 1u);
    EXPECT_EQ(back.mouse.positionKnown, 1);
    EXPECT_EQ(back.mouse.time, 1020u);
    const auto& forward = log.received[3];
    EXPECT_EQ(forward.wParam, 0x20Cu);
    EXPECT_EQ(forward.mouse.mouseData >> 16, 2u);
    EXPECT_EQ(forward.mouse.positionKnown, 0);
}

TEST_F(CDeviceHookTest, ModesAndSidesDecideWhatIsSent) {
    struct Case {
        int mode;
        bool keyboard, mouse;
        const char* keyMessage;     // nullptr: keys are not sent
        const char* buttonMessage;  // nullptr: buttons are not sent
    };
    // Modes 1 and 2 send keys only, even with the mouse side on. Mode 4 sends what its sides
    // allow. Modes 8, 16 and 32 send both, each with its own pair of names.
    const Case kCases[] = {
        {1, true, true, "WM_HOOK_KEY_SINGLEKEY_MSG", nullptr},
        {2, true, true, "WM_HOOK_KEY_HITKEY_MSG", nullptr},
        {4, true, false, "WM_HOOK_KEY_KBMACRO_MSG", nullptr},
        {4, false, true, nullptr, "WM_HOOK_KEY_MSMACRO_MSG"},
        {8, true, true, "WM_HOOK_KEY_KBMACROPREVIOUS_MSG", "WM_HOOK_KEY_MSMACROPREVIOUS_MSG"},
        {16, true, true, "WM_HOOK_KEY_KBMACROLATER_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG"},
        {32, true, true, "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_MSMACROSINGLE_MSG"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        log.received.clear();
        ASSERT_TRUE(hook.Install(c.mode, c.keyboard, c.mouse));
        EXPECT_EQ(hook.Mode(), c.mode);
        fake->Inject(KeyEvent(30, true));
        fake->Inject(ButtonEvent(macros::kButtonLeft, true));
        Settle();
        std::vector<QString> expected;
        if (c.keyMessage)
            expected.push_back(c.keyMessage);
        if (c.buttonMessage)
            expected.push_back(c.buttonMessage);
        std::vector<QString> got;
        for (const auto& r : log.received)
            got.push_back(r.name);
        EXPECT_EQ(got, expected);
    }
    // A mode that sends nothing captures nothing.
    EXPECT_TRUE(hook.Install(0, true, true));
    // Install with mode 0 returns true, but leaves nothing installed and the backend stopped, so
    // Uninstall returns 0.
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_FALSE(fake->IsRunning());
    EXPECT_EQ(hook.Uninstall(), 0);
}

TEST_F(CDeviceHookTest, KeyCaptureUsesTheWindowWithoutAnOverride) {
    // With an empty config the window backend is used, and it gives no notice.
    hook.SetConfig(macros::InputHookConfig{});
    ASSERT_TRUE(hook.Install(macros::kHookSingleKey, true, true));
    EXPECT_EQ(hook.BackendName(), "window");
    EXPECT_TRUE(hook.TakeNotice().isEmpty());  // the window is key capture's own
    EXPECT_TRUE(hook.Window().FeedKey(30, true));
    // In single-key mode the button is accepted but sends nothing, so only the key arrives. After
    // Uninstall the window takes no more keys.
    EXPECT_TRUE(hook.Window().FeedButton(macros::kButtonLeft, true, std::nullopt));
    Settle();
    ASSERT_EQ(log.received.size(), 1u);
    EXPECT_EQ(log.received[0].name, "WM_HOOK_KEY_SINGLEKEY_MSG");
    EXPECT_EQ(log.received[0].key.scanCode, 0x1Eu);
    EXPECT_EQ(hook.Uninstall(), 1);
    EXPECT_FALSE(hook.Window().FeedKey(30, false));
}

TEST_F(CDeviceHookTest, ARefusedStartLeavesNothingRunning) {
    // A refused start returns false and keeps the refusal's text id and reason. The fake is not
    // running, so Inject returns false, and InstallHook fails too.
    fake->SetStartResult(macros::HookStartResult::Refused("macro_hook_no_input_access", "why"));
    EXPECT_FALSE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_EQ(hook.Refusal().textId, "macro_hook_no_input_access");
    EXPECT_EQ(hook.Refusal().reason, "why");
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_FALSE(fake->Inject(KeyEvent(30, true)));
    EXPECT_EQ(hook.InstallHook(log.Handle(), macros::kHookMacroAppend), 0);
    EXPECT_FALSE(hook.IsInstalled());

    fake->SetStartResult(macros::HookStartResult::Ok());
    EXPECT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    // A start that succeeds clears the earlier refusal.
    EXPECT_TRUE(hook.Refusal().ok());

    macros::InputHookConfig config;
    config.backend = "bogus";
    hook.SetConfig(config);
    // An unknown backend name is refused with kTextUnknownBackend, and the capture that was
    // running is stopped.
    EXPECT_FALSE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_EQ(hook.Refusal().textId, macros::kTextUnknownBackend);
    EXPECT_FALSE(fake->IsRunning());
}

TEST_F(CDeviceHookTest, FallsBackToTheWindowAndSaysSoOnce) {
    // In an X11 session without Wayland, x11 is tried first, then evdev. Both refuse here, so the
    // hook falls back to the window. The notice is handed out once and not again on reinstall.
    ScopedEnv session{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", nullptr}};
    auto refusing = [](const char* textId) {
        auto f = std::make_shared<FakeInputHook>();
        f->SetStartResult(macros::HookStartResult::Refused(textId, textId));
        return f;
    };
    auto x11 = refusing(macros::kTextKeycodes);
    auto evdev = refusing(macros::kTextNoInputAccess);
    QStringList tried;
    hook.SetBackendFactory([&](const QString& name, const macros::InputHookConfig&) {
        tried << name;
        return std::shared_ptr<macros::InputHook>(name == "x11" ? x11 : evdev);
    });
    macros::InputHookConfig config;
    hook.SetConfig(config);
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_EQ(tried, (QStringList{"x11", "evdev"}));
    EXPECT_EQ(hook.BackendName(), "window");
    EXPECT_EQ(hook.TakeNotice(), macros::kTextWindowOnly);
    EXPECT_TRUE(hook.TakeNotice().isEmpty());
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_TRUE(hook.TakeNotice().isEmpty());

    // Without a window the first backend's refusal is the answer.
    config.windowAvailable = false;
    // Without a window to fall back to, Install fails and reports the x11 refusal, not the evdev
    // one.
    hook.SetConfig(config);
    EXPECT_FALSE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_EQ(hook.Refusal().textId, macros::kTextKeycodes);
}

TEST_F(CDeviceHookTest, EventsOfAnEndedCaptureAreNeverDelivered) {
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    fake->Inject(KeyEvent(30, true, 1));
    fake->Inject(KeyEvent(30, false, 2));
    // Uninstall comes before the UI thread drains the two queued events, and they are never
    // delivered.
    EXPECT_EQ(hook.Uninstall(), 1);
    Settle();
    EXPECT_TRUE(log.received.empty());

    // A restart drops what the previous capture left queued.
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    fake->Inject(KeyEvent(48, true, 3));
    // Installing again while capturing drops event 3, still queued from before. Only event 4
    // arrives, named for mode 16.
    ASSERT_TRUE(hook.Install(macros::kHookMacroAfter, true, true));
    fake->Inject(KeyEvent(46, true, 4));
    Settle();
    ASSERT_EQ(log.received.size(), 1u);
    EXPECT_EQ(log.received[0].name, "WM_HOOK_KEY_KBMACROLATER_MSG");
    EXPECT_EQ(log.received[0].key.time, 4u);
}

TEST_F(CDeviceHookTest, AHandlerThatStopsEndsDeliveryAtOnce) {
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    // Uninstalling inside the handler at the tenth message stops the other 90 at once.
    log.onMessage = [&](const hooktest::Received&) {
        if (log.received.size() == 10)
            hook.Uninstall();
    };
    for (int i = 0; i < 100; ++i)
        fake->Inject(KeyEvent(30, i % 2 == 0, static_cast<std::uint32_t>(i)));
    Settle();
    EXPECT_EQ(log.received.size(), 10u);
    EXPECT_FALSE(hook.IsInstalled());
}

TEST_F(CDeviceHookTest, StopDuringAFloodReturnsAndNothingFollows) {
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    std::atomic<bool> quit{false};
    std::atomic<std::uint64_t> injected{0};
    // The flood thread injects without pause. Uninstall must return while the flood goes on; the
    // time it takes is printed and not checked.
    std::thread flood([&] {
        std::uint32_t t = 0;
        while (!quit) {
            if (fake->Inject(KeyEvent(30 + static_cast<int>(t % 20), t % 2 == 0, t)))
                ++injected;
            ++t;
        }
    });
    ASSERT_TRUE(SpinUntil([&] { return log.received.size() > 1000; }));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(hook.Uninstall(), 1);
    const qint64 stopMs = timer.elapsed();
    std::printf("stop during a flood: %lld ms after %llu events\n", static_cast<long long>(stopMs),
                static_cast<unsigned long long>(injected.load()));
    EXPECT_FALSE(fake->IsRunning());
    const std::size_t atStop = log.received.size();
    Settle();
    // No message may arrive after Uninstall returned, even while the flood is still injecting.
    EXPECT_EQ(log.received.size(), atStop);
    quit = true;
    flood.join();
}

TEST_F(CDeviceHookTest, AFullQueueDropsAndCounts) {
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    // All 70000 events are injected before the UI thread drains any. The queue holds 65536, so
    // 4464 are dropped and counted, and the rest arrive within 20 s.
    for (int i = 0; i < 70000; ++i)
        fake->Inject(KeyEvent(30, i % 2 == 0));
    EXPECT_EQ(hook.DroppedCount(), 70000u - 65536u);
    ASSERT_TRUE(
        SpinUntil([&] { return log.received.size() == 65536; }, std::chrono::milliseconds(20000)));
}

TEST_F(CDeviceHookTest, TheMouseSideAloneCapturesButtons) {
    // InstallHook with only the window handle captures the mouse side alone, so the key is ignored
    // and the right button arrives as 0x204.
    EXPECT_EQ(hook.InstallHook(log.Handle(), macros::kHookMacroAppend), 1);
    EXPECT_TRUE(hook.IsInstalled());
    fake->Inject(KeyEvent(30, true));
    fake->Inject(ButtonEvent(macros::kButtonRight, true));
    Settle();
    ASSERT_EQ(log.received.size(), 1u);
    EXPECT_EQ(log.received[0].wParam, 0x204u);
    // UnInstallHook returns 1 and stops the backend.
    EXPECT_EQ(hook.UnInstallHook(log.Handle()), 1);
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_FALSE(fake->IsRunning());
}

TEST(HookTexts, EveryRefusalAndNoticeHasTextInBothLanguages) {
    // Both language files must hold a Text element for each of the seven refusal and notice ids.
    for (const char* file : {"lan_en.xml", "lan_cn.xml"}) {
        QFile f(QStringLiteral(NUVARO_SOURCE_DIR "/resources/skin/") + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        const QString text = QString::fromUtf8(f.readAll());
        for (const char* id :
             {macros::kTextWindowOnly, macros::kTextNoInputAccess, macros::kTextNoDisplay,
              macros::kTextNoRawInput, macros::kTextKeycodes, macros::kTextUnknownBackend,
              macros::kTextStartFailed})
            EXPECT_TRUE(text.contains(QStringLiteral("<Text id=\"%1\">").arg(id)))
                << file << " " << id;
    }
}
