/*
 * Each test drives the main window built by the fixture. Inputs are platform messages, click
 * notifications, power-state injections and copy-data deliveries. The tests then check visibility,
 * the window's flags, the flags the fake devices received, and debug lines. Most tests turn
 * discovery off. Some give discovery a simulated mouse through sim::ScopedBus and check the worker
 * slots that then run. RecordingWindow and BoxAnswerer watch or answer the secondary windows and
 * message boxes the window opens.
 */
#include "MainWndFixture.h"

#include "app/PowerMonitor.h"
#include "app/TrayMenu.h"
#include "appearance/MsgWnd.h"
#include "sim/Simulation.h"
#include "ui/UIButton.h"
#include "ui/UIContainer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {
// This only builds the notification; the caller hands it to Notify.
ui::TNotifyUI Click(ui::CControlUI* sender) {
    ui::TNotifyUI msg;
    msg.sType = QStringLiteral("click");
    msg.pSender = sender;
    return msg;
}
}  // namespace
#include <QMouseEvent>
#include <QTest>

using namespace app;

// After windowinit the window stays hidden on the no-device page, with light control and power
// flags at 1. The font table holds fixed sizes, and the DPI timer has resized the window without
// showing it.
TEST_F(MainWndTest, WindowInitLeavesTheWindowHiddenWithTheNoDevicePage) {
    Make(NoDiscovery());
    EXPECT_TRUE(window->SkinLoaded());
    EXPECT_FALSE(window->isVisible());
    for (const char* name :
         {"closebtn", "maxbtn", "restorebtn", "minbtn", "skinbtn", "gamemodebtn", "cloudbtn",
          "smarteyesbtn", "setbtn", "device_select_layout", "device_select_prev",
          "device_select_next", "device_switch", "device_power_switch", "No_device_Link",
          "nodevice_ok_btn", "control_light_status", "setting_progress", "str_test"})
        EXPECT_NE(Find(name), nullptr) << name;
    EXPECT_TRUE(Find("No_device_Link")->IsVisible());
    EXPECT_FALSE(Find("setting_progress")->IsVisible());
    EXPECT_EQ(Find("control_light_status")->GetTextId(), QStringLiteral("控制灯光"));
    EXPECT_EQ(window->LightControlFlag(), 1);
    EXPECT_EQ(window->PowerFlag(), 1);
    // The font table of the window.
    ui::CPaintManagerUI& pm = window->GetPaintManager();
    EXPECT_EQ(pm.GetFontInfo(0).iSize, 15);
    EXPECT_EQ(pm.GetFontInfo(3).iSize, 30);
    EXPECT_TRUE(pm.GetFontInfo(1).bUnderline);
    EXPECT_TRUE(pm.GetFontInfo(50).bBold);
    EXPECT_EQ(pm.GetFontInfo(50).iSize, 18);
    EXPECT_EQ(pm.GetFontInfo(11).iSize, 28);
    // The 100 ms timer sizes the window at its DPI.
    EXPECT_TRUE(testsupport::SpinUntil([&] { return !window->HasTimer(kTimerApplyDpi); }));
    EXPECT_EQ(window->size(),
              QSize(window->GetPaintManager().Scale(1000), window->GetPaintManager().Scale(640)));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWndTest, GamingDeviceBringsTheWindowForward) {
    DebugLines debug;
    Make(NoDiscovery());
    // Both flags are set to 1 first, so the later 0 proves the message wrote them.
    mouse.hidden = keyboard.hidden = 1;
    platform::Send(Hwnd(), Registered().gamingDevice, 0, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Find("No_device_Link")->IsVisible());
    EXPECT_EQ(mouse.hidden, 0);
    EXPECT_EQ(keyboard.hidden, 0);
    EXPECT_EQ(headset.hidden, -1);  // only mice and keyboards
    // The debug line includes the registered message's id.
    EXPECT_TRUE(debug.Has(QStringLiteral("软件标示 %1，0d1d").arg(Registered().gamingDevice)));
}

// Only wParam 1 is acted on. lParam 0 turns light control off, 1 turns it on, and 7 is ignored.
// Mouse and keyboard receive the flag, while the headset stays at −1.
TEST_F(MainWndTest, LightControlMessageSwitchesTheFlagOnlyForWParam1) {
    Make(NoDiscovery());
    const auto ebf17 = Registered().ebf17;
    platform::Send(Hwnd(), ebf17, 2, 0);
    EXPECT_EQ(window->LightControlFlag(), 1);
    EXPECT_EQ(mouse.enabled, -1);
    platform::Send(Hwnd(), ebf17, 1, 0);
    EXPECT_EQ(window->LightControlFlag(), 0);
    EXPECT_EQ(Find("control_light_status")->GetTextId(), QStringLiteral("不控制灯光"));
    EXPECT_EQ(mouse.enabled, 0);
    EXPECT_EQ(keyboard.enabled, 0);
    EXPECT_EQ(headset.enabled, -1);
    platform::Send(Hwnd(), ebf17, 1, 7);  // not a flag value
    EXPECT_EQ(window->LightControlFlag(), 0);
    platform::Send(Hwnd(), ebf17, 1, 1);
    EXPECT_EQ(window->LightControlFlag(), 1);
    EXPECT_EQ(Find("control_light_status")->GetTextId(), QStringLiteral("控制灯光"));
    EXPECT_EQ(mouse.enabled, 1);
}

TEST_F(MainWndTest, ClickingTheLightSwitchTogglesIt) {
    Make(NoDiscovery());
    ui::CControlUI* sw = Find("control_light_status");
    ui::TNotifyUI click = Click(sw);
    window->Notify(click);
    EXPECT_EQ(window->LightControlFlag(), 0);
    EXPECT_EQ(sw->GetTextId(), QStringLiteral("不控制灯光"));
    EXPECT_EQ(mouse.enabled, 0);
    window->Notify(click);
    EXPECT_EQ(window->LightControlFlag(), 1);
    EXPECT_EQ(sw->GetTextId(), QStringLiteral("控制灯光"));
    EXPECT_EQ(mouse.enabled, 1);
}

// While suspended, the window ignores tray clicks, game messages, copy data and the DPI timer's
// work, but still handles light control. On resume, the light-control state set during suspension
// is passed to the devices.
TEST_F(MainWndTest, SuspendedWindowIgnoresTimersGameEventsTrayAndCopyData) {
    Make(NoDiscovery());
    platform::Send(Hwnd(), Registered().ebf17, 1, 0);  // light control off
    window->Power()->Inject(true);
    EXPECT_EQ(window->PowerFlag(), 0);
    EXPECT_EQ(mouse.enabled, 0);

    platform::Send(Hwnd(), WM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    EXPECT_FALSE(window->isVisible());
    platform::Send(Hwnd(), Registered().game[0], 1, 3);
    EXPECT_FALSE(window->HasTimer(kTimerGameRestore));
    // An 8-byte block on channel 2 is within that channel's 156-byte limit, yet it is still
    // refused while suspended.
    EXPECT_FALSE(window->DeliverCopyData(2, QByteArray(8, 1)));
    // The start-up timer keeps firing unhandled while suspended.
    QTest::qWait(300);
    EXPECT_TRUE(window->HasTimer(kTimerApplyDpi));
    // The light-control message is still looked at.
    platform::Send(Hwnd(), Registered().ebf17, 1, 1);
    EXPECT_EQ(window->LightControlFlag(), 1);

    // The mouse gets 1 on resume because light control was switched on while the window was
    // suspended.
    window->Power()->Inject(false);
    EXPECT_EQ(window->PowerFlag(), 1);
    EXPECT_EQ(mouse.enabled, 1);  // the flag is honoured on resume
    EXPECT_TRUE(testsupport::SpinUntil([&] { return !window->HasTimer(kTimerApplyDpi); }));
    platform::Send(Hwnd(), Registered().game[3], 0, 2);
    EXPECT_TRUE(window->HasTimer(kTimerGameRestore));
    EXPECT_TRUE(window->DeliverCopyData(2, QByteArray(24, 1)));
}

// mouse.enabled is reset to −1 so the 0 afterwards proves that resume wrote it.
TEST_F(MainWndTest, ResumeWithLightControlOffKeepsDevicesDisabled) {
    Make(NoDiscovery());
    platform::Send(Hwnd(), Registered().ebf17, 1, 0);
    window->Power()->Inject(true);
    mouse.enabled = -1;
    window->Power()->Inject(false);
    EXPECT_EQ(mouse.enabled, 0);
}

// Channel 2 takes up to 156 bytes and channel 1 up to 4280. One byte more, an empty block or
// channel 3 is refused. A refused block leaves the earlier value, 7, in place.
TEST_F(MainWndTest, CopyDataLargerThanItsBufferIsRefused) {
    Make(NoDiscovery());
    QByteArray peaks(156, 0);
    peaks[0] = 7;
    EXPECT_TRUE(window->DeliverCopyData(2, peaks));
    EXPECT_EQ(window->Buffers().PeakValue(0), 7);
    QByteArray tooLong(157, 9);
    EXPECT_FALSE(window->DeliverCopyData(2, tooLong));
    EXPECT_EQ(window->Buffers().PeakValue(0), 7);
    EXPECT_TRUE(window->DeliverCopyData(1, QByteArray(4280, 3)));
    EXPECT_FALSE(window->DeliverCopyData(1, QByteArray(4281, 4)));
    EXPECT_EQ(window->Buffers().LevelFrame()[4279], 3);
    EXPECT_FALSE(window->DeliverCopyData(1, QByteArray()));
    EXPECT_FALSE(window->DeliverCopyData(3, QByteArray(4, 1)));
}

// A tray left click alternates between showing the window, which marks devices not hidden, and
// hiding it, which marks mouse and keyboard hidden. A minimised window is restored.
TEST_F(MainWndTest, TrayLeftClickTogglesHiddenAndShown) {
    Make(NoDiscovery());
    ASSERT_FALSE(window->isVisible());
    platform::Send(Hwnd(), WM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(mouse.hidden, 0);
    platform::Send(Hwnd(), WM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(mouse.hidden, 1);
    EXPECT_EQ(keyboard.hidden, 1);
    // A minimised window is shown and restored.
    window->showMinimized();
    platform::Send(Hwnd(), WM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

// Each case first brings the window forward with the gaming-device message. Both buttons hide the
// window without destroying it, but only closebtn marks the devices hidden.
TEST_F(MainWndTest, CloseAndOkButtonsHideTheWindow) {
    Make(NoDiscovery());
    struct Case {
        const char* button;
        int devicesHidden;  // the close button marks the devices hidden
    } cases[] = {{"closebtn", 1}, {"nodevice_ok_btn", 0}};
    for (const Case& c : cases) {
        platform::Send(Hwnd(), Registered().gamingDevice, 0, 0);
        ASSERT_TRUE(window->isVisible());
        ui::TNotifyUI click = Click(Find(c.button));
        window->Notify(click);
        EXPECT_FALSE(window->isVisible()) << c.button;
        EXPECT_FALSE(window->Destroyed());
        EXPECT_EQ(mouse.hidden, c.devicesHidden) << c.button;
    }
}

namespace {
// A secondary window that records when it is told to close.
class RecordingWindow : public ui::CWindowWnd {
public:
    // The log pointer must outlive the window, because each WM_CLOSE appends to it.
    explicit RecordingWindow(QStringList* log) : log_(log) {}
    ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
        if (msg == ui::WM_CLOSE)
            *log_ << QStringLiteral("secondary closed");
        return ui::CWindowWnd::HandleMessage(msg, w, l);
    }

private:
    QStringList* log_;
};
}  // namespace

// Exit from the menu closes the secondary window first, then writes the debug line, then calls
// quit. The sink keeps only that one line, so the log holds exactly three entries.
TEST_F(MainWndTest, MenuExitClosesSecondaryWindowsFirstThenEndsTheWindow) {
    QStringList order;
    platform::SetDebugSink([&](const QString& l) {
        if (l == QStringLiteral("退出测试"))
            order << l;
    });
    CMainWnd::Options o = NoDiscovery();
    o.quit = [&] { order << QStringLiteral("quit"); };
    Make(o);
    RecordingWindow about(&order);
    about.Create(window.get(), QStringLiteral("About"), ui::UI_WNDSTYLE_DIALOG);
    about.ShowWindow(true, false);
    window->SetSecondaryWindow(SecondaryWindow::About, &about);

    // StoreMenuRecord returns the id that is posted as wParam. Post is asynchronous, hence the
    // wait. PendingMenuRecords at 0 shows the record was consumed.
    platform::Post(Hwnd(), WM_MENU_COMMAND, StoreMenuRecord(QStringLiteral("exit")), 0);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return order.contains(QStringLiteral("quit")); }));
    platform::SetDebugSink({});
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order[0], QStringLiteral("secondary closed"));
    EXPECT_EQ(order[1], QStringLiteral("退出测试"));
    EXPECT_EQ(order[2], QStringLiteral("quit"));
    EXPECT_TRUE(window->Destroyed());
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(PendingMenuRecords(), 0);
}

// A right click only starts kTimerTrayMenu. The menu opens when the timer fires, so the test waits
// for it to become visible.
TEST_F(MainWndTest, TrayRightClickOpensTheMenuAndItsExitItemEndsTheProgram) {
    Make(NoDiscovery());
    platform::Send(Hwnd(), WM_TRAY_NOTIFY, 0, WM_RBUTTONUP);
    EXPECT_TRUE(window->HasTimer(kTimerTrayMenu));
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] { return window->TrayMenu() && window->TrayMenu()->isVisible(); }));
    ui::CMenuWnd* menu = window->TrayMenu();
    for (const char* item : {"about_menu", "setwnd_menu", "exit"})
        EXPECT_NE(menu->FindControl(QString::fromLatin1(item)), nullptr) << item;
    ui::TNotifyUI click = Click(menu->FindControl(QStringLiteral("exit")));
    menu->Notify(click);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return window->Destroyed(); }));
    EXPECT_TRUE(testsupport::SpinUntil([&] { return quits == 1; }));
}

// With discovery on, three worker slots run. Destroying the window must stop all of them well
// within 2 s and then call quit once.
TEST_F(MainWndTest, ShutdownStopsTheDiscoveryWorkerPromptly) {
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Mouse}));
    Make();
    EXPECT_TRUE(window->Workers().IsRunning(kSlotDiscovery));
    EXPECT_TRUE(window->Workers().IsRunning(kSlotLightSync));
    EXPECT_TRUE(window->Workers().IsRunning(kSlotAudioWatchdog));
    EXPECT_EQ(window->Workers().RunningCount(), 3);
    QElapsedTimer t;
    t.start();
    window->DestroyWindow();
    // A hang guard, not a speed target: every slot has 1 s at most.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(window->Workers().RunningCount(), 0);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return quits == 1; }));
    // Messages after the end are refused.
    EXPECT_FALSE(platform::Post(Hwnd(), WM_TRAY_NOTIFY, 0, WM_LBUTTONUP));
}

// The sink records visibility at the moment the mouse-arrival line is written. An atomic holds the
// result because sinks can be called from other threads. A value of 0 means the window was still
// hidden when discovery reported the device.
TEST_F(MainWndTest, WindowStaysHiddenUntilTheFirstDiscoveryPass) {
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Mouse}));
    std::atomic<int> visibleAtArrival{-1};
    platform::SetDebugSink([&](const QString& l) {
        // Lines of the window are written on the UI thread; the arrival's
        // line comes before the arrival brings the window forward.
        if (l == QStringLiteral("添加一个鼠标设备") && visibleAtArrival < 0)
            visibleAtArrival = window && window->isVisible() ? 1 : 0;
    });
    Make();
    EXPECT_TRUE(testsupport::SpinUntil([&] { return window->isVisible(); },
                                       std::chrono::milliseconds(5000)));
    platform::SetDebugSink({});
    EXPECT_EQ(visibleAtArrival.load(), 0);
}

// With forcedDpi 144 the scale is 1.5, so 1000×640 becomes 1500×960. The window stays hidden.
TEST_F(MainWndTest, DisplayChangeReappliesTheWindowDpi) {
    DebugLines debug;
    CMainWnd::Options o = NoDiscovery();
    o.forcedDpi = 144;
    Make(o);
    platform::Send(Hwnd(), WM_DISPLAYCHANGE, 0, 0);
    EXPECT_TRUE(debug.Has(QStringLiteral("显示器分辨率发生变化")));
    EXPECT_EQ(window->WindowDpi(), 144);
    EXPECT_EQ(window->size(), QSize(1500, 960));
    EXPECT_FALSE(window->isVisible());
    // A DPI change message renders the skin at its value.
    platform::Send(Hwnd(), ui::WM_DPICHANGED, 96, 0);
    EXPECT_EQ(window->GetPaintManager().GetDPI(), 96);
    EXPECT_TRUE(debug.Has(QStringLiteral("界面 DPI 发生变化")));
}

// FindLanguageIndex supplies valid indices. Index 99 has no entry, so the window keeps zh.
TEST_F(MainWndTest, LanguageChangeMessageSwitchesTheTexts) {
    Make(NoDiscovery());
    const int en = FindLanguageIndex(QStringLiteral("en_US"));
    const int zh = FindLanguageIndex(QStringLiteral("zh_CN"));
    ASSERT_GE(en, 0);
    ASSERT_GE(zh, 0);
    platform::Send(Hwnd(), WM_LANGUAGE_CHANGED, en, 0);
    EXPECT_EQ(window->LanguageIndex(), en);
    EXPECT_EQ(Find("nodevice_ok_btn")->GetText(), QStringLiteral("OK"));
    EXPECT_EQ(Find("control_light_status")->GetText(), QStringLiteral("Lighting on"));
    platform::Send(Hwnd(), WM_LANGUAGE_CHANGED, zh, 0);
    EXPECT_EQ(Find("nodevice_ok_btn")->GetText(), QStringLiteral("确定"));
    // An index without an entry changes nothing.
    platform::Send(Hwnd(), WM_LANGUAGE_CHANGED, 99, 0);
    EXPECT_EQ(window->LanguageIndex(), zh);
}

// Activation sets the preview flag to 1 and deactivation to 0. Hover and leave change it only
// while the window is inactive. Each step checks both the window's flag and what the mouse
// received.
TEST_F(MainWndTest, ActivationAndHoverDriveThePreviewFlag) {
    DebugLines debug;
    Make(NoDiscovery());
    struct Step {
        std::uint32_t msg;
        ui::WPARAM wParam;
        int preview;
    } steps[] = {
        {WM_ACTIVATE, 1, 1},   {WM_MOUSELEAVE, 0, 1},  // active: hover changes nothing
        {WM_ACTIVATE, 0, 0},   {WM_MOUSEHOVER, 0, 1},  // inactive: hover previews
        {WM_MOUSELEAVE, 0, 0},
    };
    for (const Step& s : steps) {
        platform::Send(Hwnd(), s.msg, s.wParam, 0);
        EXPECT_EQ(window->PreviewFlag(), s.preview) << s.msg;
        EXPECT_EQ(mouse.preview, s.preview) << s.msg;
    }
    EXPECT_TRUE(debug.Has(QStringLiteral("鼠标移入")));
    EXPECT_TRUE(debug.Has(QStringLiteral("鼠标移出")));
    // Still looked at while suspended.
    window->Power()->Inject(true);
    platform::Send(Hwnd(), WM_MOUSEHOVER, 0, 0);
    // Hover still sets preview to 1 after suspension.
    EXPECT_EQ(window->PreviewFlag(), 1);
}

// With false, the root shows the image and its colour is 0. With true, the colour is used, the
// image is cleared and the path is ignored.
TEST_F(MainWndTest, SkinChoiceSetsTheRootBackground) {
    Make(NoDiscovery());
    ui::CControlUI* root = Find("root");
    ASSERT_NE(root, nullptr);
    window->ApplySkinBackground(false, 0, QStringLiteral("common/background.png"));
    EXPECT_EQ(root->GetBkColor(), 0u);
    EXPECT_EQ(root->GetBkImage(), QStringLiteral("common/background.png"));
    window->ApplySkinBackground(true, 0xFF203040, QStringLiteral("ignored.png"));
    EXPECT_EQ(root->GetBkColor(), 0xFF203040u);
    EXPECT_TRUE(root->GetBkImage().isEmpty());
}

// Each private message has a visible effect: the progress shows, the update mark is cleared,
// firmware 261 sets the current flag and the DPI note writes a line. Unknown menu records and
// items are consumed without effect.
TEST_F(MainWndTest, PrivateMessagesOfTheCatalogue) {
    DebugLines debug;
    Make(NoDiscovery());
    platform::Send(Hwnd(), WM_SHOW_SETTING_PROGRESS, 0, 0);
    EXPECT_TRUE(Find("setting_progress")->IsVisible());
    Find("setbtn")->SetForeImage(QStringLiteral("main/ic_settings.png"));
    platform::Send(Hwnd(), WM_CLEAR_UPDATE_MARK, 0, 0);
    EXPECT_TRUE(Find("setbtn")->GetForeImage().isEmpty());
    platform::Send(Hwnd(), WM_FIRMWARE_OUTDATED, 0x50C2, 261);
    EXPECT_EQ(window->FirmwareCurrentFlag(), 1);
    platform::Send(Hwnd(), WM_DPI_NOTE, 0, 0);
    EXPECT_TRUE(debug.Has(QStringLiteral("界面 DPI 1发生变化")));
    // A menu record nobody knows and an unknown item change nothing.
    platform::Send(Hwnd(), WM_MENU_COMMAND, 123456789, 0);
    platform::Send(Hwnd(), WM_MENU_COMMAND, StoreMenuRecord(QStringLiteral("no_such_item")), 0);
    EXPECT_FALSE(window->Destroyed());
    EXPECT_EQ(PendingMenuRecords(), 0);
    // While suspended the private messages wait.
    Find("setting_progress")->SetVisible(false);
    window->Power()->Inject(true);
    platform::Send(Hwnd(), WM_SHOW_SETTING_PROGRESS, 0, 0);
    EXPECT_FALSE(Find("setting_progress")->IsVisible());
}

// Where the desktop has no tray nothing may hide the window out of reach:
// the close button, a close request, "nodevice_ok_btn" and Ctrl+Q end the
// program as the tray menu's "exit" does, every worker stopped.
TEST_F(MainWndTest, WithoutATrayClosingEndsTheProgramInOrder) {
    // Each case gets a fresh bus and window, with hide-to-tray turned off after Make. The close
    // button's tooltip then reads main_tip_close_exit. window.reset at the end of each iteration
    // lets the next Make start clean.
    struct Case {
        const char* how;
        std::function<void()> close;
    } cases[] = {
        {"close button", [this] { ClickOn("closebtn"); }},
        {"close request", [this] { window->close(); }},
        {"no-device OK", [this] { ClickOn("nodevice_ok_btn"); }},
        {"Ctrl+Q",
         [this] { QTest::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        sim::ScopedBus bus(sim::CreateBus({sim::Model::Mouse}));
        quits = 0;
        Make();
        window->SetHideToTray(false);
        auto* rm = ui::CResourceManager::GetInstance();
        EXPECT_EQ(Find("closebtn")->GetToolTip(),
                  rm->GetText(QStringLiteral("main_tip_close_exit")))
            << c.how;
        EXPECT_NE(Find("closebtn")->GetToolTip(), rm->GetText(QStringLiteral("main_tip_close")));
        // The window is shown first, so the case's close path starts from a visible window with at
        // least one worker running.
        platform::Send(Hwnd(), Registered().gamingDevice, 0, 0);
        ASSERT_TRUE(window->isVisible()) << c.how;
        ASSERT_GE(window->Workers().RunningCount(), 1) << c.how;
        c.close();
        EXPECT_TRUE(testsupport::SpinUntil([&] { return quits == 1; })) << c.how;
        EXPECT_TRUE(window->Destroyed()) << c.how;
        EXPECT_EQ(window->Workers().RunningCount(), 0) << c.how;
        EXPECT_FALSE(window->isVisible()) << c.how;
        window.reset();
    }
}

// With a tray, a desktop close request only hides the window, but Ctrl+Q still destroys it and
// calls quit.
TEST_F(MainWndTest, WithATrayClosingHidesAndCtrlQStillEnds) {
    Make(NoDiscovery());
    auto* rm = ui::CResourceManager::GetInstance();
    EXPECT_EQ(Find("closebtn")->GetToolTip(), rm->GetText(QStringLiteral("main_tip_close")));
    platform::Send(Hwnd(), Registered().gamingDevice, 0, 0);
    window->close();  // a close request from the desktop: to the tray
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Destroyed());
    platform::Send(Hwnd(), Registered().gamingDevice, 0, 0);
    QTest::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return quits == 1; }));
    EXPECT_TRUE(window->Destroyed());
}

namespace {
// Answers every message box that opens with `key` and notes its text id.
class BoxAnswerer : public QObject {
public:
    // Every 20 ms, each visible CMsgWnd not yet answered gets its text id recorded and the key
    // pressed. It must exist before the Send, because the ids are checked right after Send
    // returns. The boxes are therefore answered while that call is still running.
    explicit BoxAnswerer(Qt::Key key) : key_(key) {
        timer_.callOnTimeout(this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // dynamic_cast yields null for top-level widgets that are not message boxes.
                auto* box = dynamic_cast<appearance::CMsgWnd*>(w);
                // A deleted box's address may come back: only live ones count.
                const bool seen =
                    std::any_of(answered_.begin(), answered_.end(),
                                [box](const QPointer<QWidget>& p) { return p == box; });
                if (!box || !box->isVisible() || seen)
                    continue;
                answered_ << box;
                ids << box->FindControl(QStringLiteral("MessageText"))->GetTextId();
                QTest::keyClick(box->windowHandle(), key_);
            }
        });
        timer_.start(20);
    }
    QStringList ids;

private:
    Qt::Key key_;
    QTimer timer_;
    QList<QPointer<QWidget>> answered_;
};
}  // namespace

// No Update folder exists, so accepting message_text_26 leads to message_text_updater_missing. The
// window survives with the current-firmware flag at 0, and the device page stays shown.
TEST_F(MainWndTest, OldFirmwareOkWithoutAnUpdaterSaysSoAndKeepsThePage) {
    Make(NoDiscovery());
    ASSERT_FALSE(QFileInfo::exists(platform::InstanceFolder() + QStringLiteral("Update")));
    Find("No_device_Link")->SetVisible(false);  // a device page is shown
    BoxAnswerer ok(Qt::Key_Return);
    platform::Send(Hwnd(), WM_FIRMWARE_OUTDATED, 0x50C2, 260);
    EXPECT_EQ(ok.ids, (QStringList{QStringLiteral("message_text_26"),
                                   QStringLiteral("message_text_updater_missing")}));
    EXPECT_FALSE(window->Destroyed());
    EXPECT_EQ(window->FirmwareCurrentFlag(), 0);
    EXPECT_FALSE(Find("No_device_Link")->IsVisible());
}

// 0x0104 is 260, the same value as the previous test. Escape at message_text_26 destroys the
// window, stops every worker and calls quit once.
TEST_F(MainWndTest, OldFirmwareCancelEndsTheProgramInOrder) {
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Mouse}));
    Make();
    BoxAnswerer cancel(Qt::Key_Escape);
    platform::Send(Hwnd(), WM_FIRMWARE_OUTDATED, 0x50C2, 0x0104);
    EXPECT_EQ(cancel.ids, QStringList{QStringLiteral("message_text_26")});
    EXPECT_TRUE(window->Destroyed());
    EXPECT_EQ(window->Workers().RunningCount(), 0);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return quits == 1; }));
}

// ApplyWindowDpi restores a minimised window before resizing it to 1500×960. Afterwards, with a
// tray the window goes hidden, and without one it stays visible and minimised.
TEST_F(MainWndTest, ApplyWindowDpiRestoresAMinimisedWindowFirst) {
    CMainWnd::Options o = NoDiscovery();
    o.forcedDpi = 144;
    for (bool tray : {true, false}) {
        Make(o);
        window->SetHideToTray(tray);
        ASSERT_TRUE(testsupport::SpinUntil([&] { return !window->HasTimer(kTimerApplyDpi); }));
        // The window is shown before being resized to 300×200 and minimised, so the resize to
        // 1500×960 is observable.
        platform::Send(Hwnd(), Registered().gamingDevice, 0, 0);
        window->resize(300, 200);
        window->showMinimized();
        window->ApplyWindowDpi();
        EXPECT_EQ(window->size(), QSize(1500, 960)) << tray;
        // With a tray it goes there; without one it stays in the taskbar.
        EXPECT_EQ(window->isVisible(), !tray) << tray;
        if (!tray) {
            EXPECT_TRUE(window->isMinimized());
        }
        window.reset();
    }
}

// The arrows show only while the strip has two or more visible entries. Hiding one of the two
// entries hides both arrows again.
TEST_F(MainWndTest, DeviceStripArrowsShowFromTwoEntriesAndSitAtTheEnds) {
    Make(NoDiscovery());
    auto* strip = Find("device_select_layout")->As<ui::CContainerUI>("Container");
    ASSERT_NE(strip, nullptr);
    ui::CControlUI* prev = Find("device_select_prev");
    ui::CControlUI* next = Find("device_select_next");
    EXPECT_FALSE(prev->IsVisible());
    EXPECT_FALSE(next->IsVisible());
    auto* a = new ui::CControlUI();
    auto* b = new ui::CControlUI();
    a->SetFixedWidth(64);
    b->SetFixedWidth(64);
    strip->Add(a);
    strip->Add(b);
    window->UpdateDeviceStrip();
    EXPECT_TRUE(prev->IsVisible());
    EXPECT_TRUE(next->IsVisible());
    window->GetPaintManager().UpdateLayout();
    // The next arrow closes the strip on the right, beside the power page.
    const int width = window->GetPaintManager().GetRoot()->GetPos().width();
    // After layout, the next arrow lies in the right half of the root, no more than Scale(140) to
    // the left of the power switch.
    EXPECT_GT(next->GetPos().left(), width / 2);
    EXPECT_LE(Find("device_power_switch")->GetPos().left() - next->GetPos().right(),
              window->GetPaintManager().Scale(140));
    b->SetVisible(false);
    window->UpdateDeviceStrip();
    EXPECT_FALSE(prev->IsVisible());
    EXPECT_FALSE(next->IsVisible());
}
