// The device list as devices come and go: pages, entries, the cable and
// the receiver of one mouse, a mouse switched off behind its receiver, the
// selected device unplugged, synchronised lighting offered, and every
// thread ending with the window.
#include "DeviceWindowFixture.h"

#include "app/MainMessages.h"
#include "panels/LightSync.h"
#include "ui/UICombo.h"
#include "ui/UIContainer.h"

#include <QElapsedTimer>

using namespace devwin;

namespace {

class Lifecycle : public DeviceWindowTest {
protected:
    int ShownPage() {
        auto* pages = FindAs<ui::CTabLayoutUI>("device_switch");
        return pages ? pages->GetCurSel() : -1;
    }
    bool Shows(devices::CVelmoraUSBDevice* device) {
        app::CDeviceOptionUI* e = EntryOf(device);
        return e && e->IsConnected() && e->IsSelected() && ShownPage() == e->GetBoundPage() &&
               !Find("No_device_Link")->IsVisible();
    }
    bool WaitMouseConnected(bool wireless) {
        return testsupport::SpinUntil(
            [&] {
                devices::CVelmoraMouseDevice* m = MousePage();
                return m && m->Channel().IsOpened() && m->Channel().IsWireless() == wireless &&
                       EntryOf(m)->IsConnected();
            },
            8000ms);
    }
};

}  // namespace

TEST_F(Lifecycle, WithNoDeviceTheMouseAndKeyboardPagesWaitHidden) {
    Plug({});
    Open();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return window->isVisible(); }, 5000ms));
    EXPECT_EQ(List().Devices(hid::kMouseWired).size(), 1u);
    EXPECT_EQ(List().Devices(hid::kKeyboardWired).size(), 1u);
    ASSERT_EQ(List().EntryCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(List().Entry(i)->IsConnected());
        EXPECT_FALSE(List().Entry(i)->IsVisible());
    }
    EXPECT_TRUE(Find("No_device_Link")->IsVisible());
    EXPECT_EQ(List().FindActiveDevice(), nullptr);
    EXPECT_FALSE(MousePage()->Channel().IsOpened());
    // The entry carries its kind's look and name.
    app::CDeviceOptionUI* mouseEntry = EntryOf(MousePage());
    EXPECT_EQ(mouseEntry->GetKind(), hid::kMouseWired);
    auto* option = dynamic_cast<ui::COptionUI*>(
        window->GetPaintManager().FindSubControlByName(mouseEntry, "device_select"));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->GetTextId(), QStringLiteral("ms_device_name_text"));
    EXPECT_EQ(option->GetNormalImage(), QStringLiteral("common/device_ico/ms_device_normal.png"));
    EXPECT_EQ(option->GetSelectedImage(),
              QStringLiteral("common/device_ico/ms_device_selected.png"));
}

TEST_F(Lifecycle, ReceiverThenCableThenBackToTheReceiver) {
    Plug({sim::Model::MouseReceiver});
    Open();
    // Behind the receiver the entry shows once the mouse answers the link
    // query.
    ASSERT_TRUE(WaitMouseConnected(true));
    devices::CVelmoraMouseDevice* mouse = MousePage();
    EXPECT_TRUE(Shows(mouse));
    EXPECT_TRUE(testsupport::SpinUntil([&] { return mouse->IsKeyTableCurrent(); }, 3000ms));
    const int entries = List().EntryCount();

    // The cable: the same page switches to it, no second entry.
    sim::VirtualDevice* v = Virtual(sim::DeviceKind::Mouse);
    v->SetCablePlugged(true);
    ASSERT_TRUE(WaitMouseConnected(false));
    EXPECT_EQ(List().EntryCount(), entries);
    EXPECT_EQ(List().Devices(hid::kMouseWired).size(), 1u);
    EXPECT_TRUE(Shows(mouse));

    // Cable out: back to the receiver, still shown.
    v->SetCablePlugged(false);
    ASSERT_TRUE(WaitMouseConnected(true));
    EXPECT_TRUE(Shows(mouse));
    EXPECT_EQ(List().CountConnectedEntries(), 1);
}

TEST_F(Lifecycle, AMouseSwitchedOffBehindItsReceiverHidesAndComesBack) {
    Plug({sim::Model::MouseReceiver});
    Open();
    ASSERT_TRUE(WaitMouseConnected(true));
    devices::CVelmoraMouseDevice* mouse = MousePage();
    app::CDeviceOptionUI* entry = EntryOf(mouse);
    sim::VirtualDevice* v = Virtual(sim::DeviceKind::Mouse);
    v->SetPoweredOn(false);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !entry->IsConnected(); }, 8000ms));
    EXPECT_FALSE(entry->IsVisible());
    EXPECT_TRUE(Find("No_device_Link")->IsVisible());
    EXPECT_TRUE(mouse->Channel().IsOpened());  // the receiver stays open
    v->SetPoweredOn(true);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return entry->IsConnected(); }, 8000ms));
    EXPECT_TRUE(Shows(mouse));
}

TEST_F(Lifecycle, UnpluggingTheSelectedDeviceShowsTheOtherOne) {
    Plug({sim::Model::Mouse, sim::Model::Keyboard});
    Open();
    ASSERT_TRUE(WaitMouseReady());
    devices::CVelmoraUSBDevice* keyboard = Page(hid::kKeyboardWired);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return EntryOf(keyboard)->IsConnected(); }));
    // The person picks the keyboard, then the mouse.
    Click(window->GetPaintManager().FindSubControlByName(EntryOf(keyboard), "device_select"));
    ASSERT_TRUE(Shows(keyboard));
    EXPECT_EQ(List().RememberedEntry(), List().EntryIndexOf(keyboard));
    Click(window->GetPaintManager().FindSubControlByName(EntryOf(MousePage()), "device_select"));
    ASSERT_TRUE(Shows(MousePage()));
    EXPECT_EQ(List().RememberedEntry(), List().EntryIndexOf(MousePage()));
    EXPECT_EQ(List().RememberedKind(), hid::kMouseWired);

    Virtual(sim::DeviceKind::Mouse)->Unplug();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !EntryOf(MousePage())->IsConnected(); }));
    EXPECT_TRUE(Shows(keyboard));
    EXPECT_EQ(List().FindActiveDevice(), keyboard);
    EXPECT_FALSE(MousePage()->Channel().IsOpened());
    // The mouse's timers end with its channel.
    EXPECT_FALSE(EntryOf(MousePage())->HasTimer(devices::kTimerLight));
}

TEST_F(Lifecycle, NextAndPreviousWalkTheConnectedEntriesWithoutWrapping) {
    Plug({sim::Model::Mouse, sim::Model::Keyboard});
    Open();
    ASSERT_TRUE(WaitMouseReady());
    devices::CVelmoraUSBDevice* keyboard = Page(hid::kKeyboardWired);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return EntryOf(keyboard)->IsConnected(); }));
    // Entries in creation order: mouse first, keyboard second.
    ASSERT_LT(List().EntryIndexOf(MousePage()), List().EntryIndexOf(keyboard));
    Click(window->GetPaintManager().FindSubControlByName(EntryOf(MousePage()), "device_select"));
    Click("device_select_prev");
    EXPECT_TRUE(Shows(MousePage()));  // at the start: nothing
    Click("device_select_next");
    EXPECT_TRUE(Shows(keyboard));
    Click("device_select_next");
    EXPECT_TRUE(Shows(keyboard));  // at the end: nothing
    Click("device_select_prev");
    EXPECT_TRUE(Shows(MousePage()));
}

TEST_F(Lifecycle, SynchronisedLightingIsOfferedOnlyWithTwoDevices) {
    Plug({sim::Model::Mousepad});
    Open();
    devices::CVelmoraUSBDevice* pad = nullptr;
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        pad = Page(hid::kMousepad);
        return pad && EntryOf(pad)->IsConnected();
    }));
    ui::CControlUI* sync = pad->FindPageControl(QStringLiteral("deng_same_mode"));
    ASSERT_TRUE(sync);
    // The lighting panel offers it for the shared effects only: steady.
    Click(window->GetPaintManager().FindSubControlByName(EntryOf(pad), "device_select"));
    auto* effects =
        dynamic_cast<ui::CComboUI*>(pad->FindPageControl(QStringLiteral("light_combo_modeSelect")));
    ASSERT_TRUE(effects);
    const int padSteady =
        panels::EffectIndexFor(hid::kMousepad, pad->GetPresetLists(), panels::SharedEffect::Steady);
    ASSERT_TRUE(effects->SelectItem(padSteady, false, true));
    EXPECT_FALSE(List().IsSynchroAvailable());
    EXPECT_FALSE(sync->IsVisible());

    sim::VirtualDevice* keyboardDevice = (*bus)->AddModel(sim::Model::Keyboard);
    devices::CVelmoraUSBDevice* keyboard = nullptr;
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        keyboard = Page(hid::kKeyboardWired);
        return keyboard && EntryOf(keyboard)->IsConnected();
    }));
    EXPECT_TRUE(List().IsSynchroAvailable());
    EXPECT_TRUE(sync->IsVisible());

    // Both devices take the mousepad's effect, each in its own list.
    Click(sync);
    EXPECT_TRUE(pad->Channel().SyncLighting());
    EXPECT_TRUE(keyboard->Channel().SyncLighting());
    EXPECT_EQ(int(keyboard->GetLightParams()[0] & 0xFF),
              panels::EffectIndexFor(hid::kKeyboardWired, keyboard->GetPresetLists(),
                                     panels::SharedEffect::Steady));
    EXPECT_EQ(List().SyncState().Get().effect, panels::SharedEffect::Steady);

    // With one device left nothing is offered and nobody stays synchronised.
    keyboardDevice->Unplug();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !EntryOf(keyboard)->IsConnected(); }));
    EXPECT_FALSE(List().IsSynchroAvailable());
    EXPECT_FALSE(sync->IsVisible());
    EXPECT_FALSE(pad->Channel().SyncLighting());
}

TEST_F(Lifecycle, TwoDevicesAnimateAndEveryThreadEndsWithTheWindow) {
    Plug({sim::Model::Mouse, sim::Model::Mousepad});
    Open();
    ASSERT_TRUE(WaitMouseReady());
    devices::CVelmoraUSBDevice* pad = nullptr;
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        pad = Page(hid::kMousepad);
        return pad && pad->IsLightThreadRunning();
    }));
    devices::CVelmoraUSBDevice* mouse = MousePage();
    // The shown page animates; the other renders nothing until it is shown.
    QTest::qWait(300);  // the light ticks and threads notice which page is seen
    const uint64_t mouseBefore = mouse->LightRenderCount();
    const uint64_t padBefore = pad->LightRenderCount();
    QTest::qWait(300);
    EXPECT_GT(mouse->LightRenderCount(), mouseBefore);
    EXPECT_EQ(pad->LightRenderCount(), padBefore);
    Click(window->GetPaintManager().FindSubControlByName(EntryOf(pad), "device_select"));
    ASSERT_TRUE(pad->isVisible());
    EXPECT_TRUE(testsupport::SpinUntil([&] { return pad->LightRenderCount() > padBefore + 3; }));
    Click(window->GetPaintManager().FindSubControlByName(EntryOf(mouse), "device_select"));
    ASSERT_TRUE(mouse->isVisible());
    // The mouse page shows the frames its thread renders.
    EXPECT_TRUE(testsupport::SpinUntil([&] {
        // Bound lights start white at full level.
        return mouse->GetLightControl(0)->GetLightColour() != 0xFFFFFFu ||
               mouse->GetLightControl(0)->GetLightLevel() != 255;
    }));
    EXPECT_GE(window->Workers().RunningCount(), 2);  // discovery, light synchronisation

    QElapsedTimer t;
    t.start();
    window->DestroyWindow();
    // A hang guard: each thread has 1 s to end.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(window->Workers().RunningCount(), 0);
    EXPECT_FALSE(mouse->IsLightThreadRunning());
    EXPECT_FALSE(pad->IsLightThreadRunning());
    EXPECT_FALSE(mouse->IsInputAttached(hid::kMouseWired));
}

TEST_F(Lifecycle, ReplugsKeepOneTimerChainAndOneLightThread) {
    Plug({sim::Model::Mouse});
    Open();
    ASSERT_TRUE(WaitMouseReady());
    devices::CVelmoraMouseDevice* mouse = MousePage();
    app::CDeviceOptionUI* entry = EntryOf(mouse);
    sim::VirtualDevice* v = Virtual(sim::DeviceKind::Mouse);
    for (int i = 0; i < 3; ++i) {
        v->Unplug();
        ASSERT_TRUE(testsupport::SpinUntil([&] { return !entry->IsConnected(); }));
        // The chain ends with the channel.
        QTest::qWait(30);
        const int runs = entry->TimerRuns(devices::kTimerLight);
        QTest::qWait(60);
        EXPECT_EQ(entry->TimerRuns(devices::kTimerLight), runs);
        v->SetCablePlugged(true);
        ASSERT_TRUE(WaitMouseReady());
    }
    // One chain ticks every 10 ms at most: within 300 ms no more than about
    // 30 ticks (four chains would give four times as many).
    const int before = entry->TimerRuns(devices::kTimerLight);
    QElapsedTimer t;
    t.start();
    QTest::qWait(300);
    const int ticks = entry->TimerRuns(devices::kTimerLight) - before;
    EXPECT_GT(ticks, 0);
    EXPECT_LE(ticks, int(t.elapsed() / 10) + 3);
    EXPECT_TRUE(mouse->IsLightThreadRunning());
}

TEST_F(Lifecycle, ALostLinkAtFirstContactStillSelectsTheOtherDevice) {
    Plug({sim::Model::MouseReceiver, sim::Model::Keyboard});
    Open();
    ASSERT_TRUE(WaitMouseConnected(true));
    devices::CVelmoraUSBDevice* keyboard = Page(hid::kKeyboardWired);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return EntryOf(keyboard)->IsConnected(); }));
    app::CDeviceOptionUI* entry = EntryOf(MousePage());
    Click(window->GetPaintManager().FindSubControlByName(entry, "device_select"));
    ASSERT_TRUE(Shows(MousePage()));
    // The mouse goes silent and its first-contact timer runs: the window
    // hears of it while the entry still shows, and moves on.
    Virtual(sim::DeviceKind::Mouse)->SetPoweredOn(false);
    entry->OnEntryTimer(devices::kTimerOpen);
    EXPECT_FALSE(entry->IsConnected());
    EXPECT_TRUE(Shows(keyboard));
    EXPECT_TRUE(entry->HasTimer(devices::kTimerOpen));  // it tries again
}

TEST_F(Lifecycle, LosingTheDeviceOfARecordingEndsTheRecording) {
    Plug({sim::Model::Mouse});
    Open();
    ASSERT_TRUE(WaitMouseReady());
    EXPECT_EQ(window->EditState(), 1);  // defined from the start
    QStringList lines;
    platform::SetDebugSink([&](const QString& l) { lines << l; });
    // A recording runs: the device list is locked meanwhile.
    window->SetEditState(0);
    Find("device_select_layout")->SetEnabled(false);
    Virtual(sim::DeviceKind::Mouse)->Unplug();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !EntryOf(MousePage())->IsConnected(); }));
    platform::SetDebugSink({});
    EXPECT_EQ(window->EditState(), 1);
    EXPECT_TRUE(Find("device_select_layout")->IsEnabled());
    EXPECT_TRUE(lines.contains(QStringLiteral("device lost while editing: recording stopped")));
}

TEST_F(Lifecycle, TheCloseButtonHidesTheWindowAndTellsTheDevices) {
    Plug({sim::Model::Mouse});
    Open();
    ASSERT_TRUE(WaitMouseReady());
    EXPECT_EQ(MousePage()->GetWindowHiddenFlag(), 0);
    Click("closebtn");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(MousePage()->GetWindowHiddenFlag(), 1);
    EXPECT_EQ(Page(hid::kKeyboardWired)->GetWindowHiddenFlag(), 1);
    EXPECT_FALSE(window->Destroyed());
}

namespace {

// Claims identity row `row` for `path` as discovery does, and reports it.
void Arrive(app::CMainWnd& window, int row, const QString& path) {
    hid::DeviceIdentity candidate = hid::SupportedDeviceTable()[std::size_t(row)];
    candidate.DevicePath = path;
    int index = -1;
    ASSERT_TRUE(window.Identities().ClaimRow(candidate, &index));
    ASSERT_EQ(index, row);
    platform::Send(window.GetHWND(), app::WM_DEVICE_ARRIVED, platform::WParam(row), 0);
}

const QString kCable = QStringLiteral("sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04");
const QString kMissingReceiver = QStringLiteral("sim:mouse/receiver?vid_320f&pid_221d&mi_01&col04");

}  // namespace

TEST_F(Lifecycle, AnInterfaceThatDoesNotOpenLeavesNoEntry) {
    Plug({});
    app::CMainWnd::Options o;
    o.startDiscovery = false;
    Open(o);
    Arrive(*window, 4, kCable);  // the cable is not there after all
    devices::CVelmoraMouseDevice* mouse = MousePage();
    EXPECT_FALSE(mouse->Channel().IsOpened());
    EXPECT_FALSE(EntryOf(mouse)->IsConnected());
    EXPECT_FALSE(EntryOf(mouse)->HasTimer(devices::kTimerOpen));
    EXPECT_TRUE(Find("No_device_Link")->IsVisible());
}

TEST_F(Lifecycle, ASwitchThatFailsLeavesNoEntryOnAClosedChannel) {
    Plug({sim::Model::Mouse});
    app::CMainWnd::Options o;
    o.startDiscovery = false;
    Open(o);
    Arrive(*window, 4, kCable);
    devices::CVelmoraMouseDevice* mouse = MousePage();
    ASSERT_TRUE(mouse->Channel().IsOpened());
    ASSERT_TRUE(EntryOf(mouse)->IsConnected());
    // The receiver is reported but cannot be opened; then the cable goes.
    Arrive(*window, 6, kMissingReceiver);
    EXPECT_FALSE(mouse->Channel().IsWireless());
    ASSERT_TRUE(window->Identities().ReleaseRow(4));
    platform::Send(window->GetHWND(), app::WM_DEVICE_REMOVED, 4, 0);
    EXPECT_FALSE(mouse->Channel().IsOpened());
    EXPECT_FALSE(EntryOf(mouse)->IsConnected());
    EXPECT_FALSE(EntryOf(mouse)->HasTimer(devices::kTimerLight));
    EXPECT_TRUE(Find("No_device_Link")->IsVisible());
}
