// A start in the tray (--tray, what the desktop's autostart runs).
#include "MainWndFixture.h"

#include "sim/Simulation.h"

#include <QCoreApplication>

using namespace app;

namespace {
CMainWnd::Options InTray() {
    CMainWnd::Options o;
    o.startInTray = true;
    return o;
}
}  // namespace

// The first discovery pass and the arrival of a device leave the window
// hidden, with the tray icon and the same workers as a normal start; the
// tray click opens it, after which the program behaves as usual.
TEST_F(MainWndTest, StartInTheTrayStaysHiddenWithItsWorkersUntilOpened) {
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Mouse}));
    Make();
    // A thread counts once it runs; a loaded machine may start one late.
    auto workersUp = [&] {
        return window->Workers().IsRunning(kSlotDiscovery) &&
               window->Workers().IsRunning(kSlotLightSync);
    };
    ASSERT_TRUE(testsupport::SpinUntil([&] { return window->isVisible() && workersUp(); }));
    const int normalWorkers = window->Workers().RunningCount();
    window.reset();

    DebugLines debug;
    Make(InTray());
    const QString announced = QStringLiteral("软件标示 %1，0d0d").arg(Registered().gamingDevice);
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        return debug.Has(announced) && window->CountConnectedEntries() == 1 &&
               window->Workers().RunningCount() == normalWorkers;
    }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->StaysInTray());
    ASSERT_NE(window->TrayIcon(), nullptr);
    EXPECT_TRUE(window->TrayIcon()->IsVisible());
    EXPECT_TRUE(workersUp());
    EXPECT_EQ(mouse.hidden, 1);

    platform::Send(Hwnd(), WM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->StaysInTray());
    EXPECT_EQ(mouse.hidden, 0);
    // Hidden again by the tray, a "Gaming device" message brings it back.
    platform::Send(Hwnd(), WM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    ASSERT_FALSE(window->isVisible());
    platform::Send(Hwnd(), Registered().gamingDevice, 0, 0);
    EXPECT_TRUE(window->isVisible());
}

// A second start while the first waits in the tray brings the window forward.
TEST_F(MainWndTest, SecondStartOpensAWindowStartedInTheTray) {
    Make([] {
        CMainWnd::Options o = InTray();
        o.startDiscovery = false;
        return o;
    }());
    ASSERT_TRUE(window->StaysInTray());
    platform::Send(Hwnd(), Registered().gamingDevice, 0, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->StaysInTray());
}

// Without a tray the hidden window would be out of reach: a normal start.
TEST_F(MainWndTest, StartInTheTrayWithoutATrayIsANormalStart) {
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Mouse}));
    CMainWnd::Options o = InTray();
    o.watchPower = false;
    o.quit = [this] { ++quits; };
    window.reset(new CMainWnd(o));
    window->Create(nullptr, QStringLiteral("NUVARO ZR7"), ui::UI_WNDSTYLE_FRAME, 0, 0, 0, 800, 572);
    window->SetHideToTray(false);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return window->WindowInitDone(); }));
    EXPECT_FALSE(window->StaysInTray());
    EXPECT_TRUE(testsupport::SpinUntil([&] { return window->isVisible(); }));
}
