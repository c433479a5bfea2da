// Device threads: input usages from the virtual mouse reaching the page on
// the UI thread, the light thread, and stopping every thread in time.
#include "DeviceTestSupport.h"
#include "TestSupport.h"
#include "devices/light/MouseLightEngine.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>
#include "controls/DeviceKeyButtonUI.h"
#include "devices/light/LightFrame.h"

using namespace std::chrono_literals;
using devices::CVelmoraMouseDevice;

namespace {

// Records on which thread each usage arrives.
class ProbeMouse : public CVelmoraMouseDevice {
public:
    std::vector<std::pair<uint16_t, bool>> usages;  // usage, on the UI thread
    int refreshes = 0;
    void RefreshPage() override {
        ++refreshes;
        CVelmoraMouseDevice::RefreshPage();
    }

protected:
    void OnInputUsage(int kind, uint16_t usage) override {
        usages.push_back({usage, QThread::currentThread() == qApp->thread()});
        CVelmoraMouseDevice::OnInputUsage(kind, usage);
    }
};

ui::CControlUI* MakeProbe(const QString& tag) {
    return tag == QLatin1String("VelmoraMouseDevice") ? new ProbeMouse() : nullptr;
}

bool Selected(devtest::MouseRig& rig, const QString& name) {
    auto* option = rig.host->Find<ui::COptionUI>(name);
    return option && option->IsSelected();
}

}  // namespace

TEST(DeviceInput, OnDeviceChangesReachThePageOnTheUiThread) {
    devtest::MouseRig rig(false, MakeProbe);
    auto* probe = dynamic_cast<ProbeMouse*>(rig.device);
    ASSERT_TRUE(probe);
    ASSERT_TRUE(rig.Connect());
    ASSERT_EQ(probe->OnDeviceOpened(), devices::kDone);
    devtest::RecordingEntry entry;
    probe->SetDeviceListEntry(&entry);
    ASSERT_EQ(probe->AttachInputInterface(devtest::kMouseCableInput, hid::kMouseWired), 1);
    EXPECT_TRUE(Selected(rig, "DPI_select_check_1"));  // the stage of the default profile

    // Profile 3, DPI stage unchanged.
    const int refreshes = probe->refreshes;
    rig.mouse->SendUsage(0x1023);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return probe->refreshes > refreshes; }));
    EXPECT_EQ(probe->GetSettingsCopy()[0], 3);
    EXPECT_EQ(probe->GetCurrentDpiStage(), 1);
    // Profile 3, DPI stage 2: the page shows stage 2 and the profile keeps it.
    rig.mouse->SendUsage(0x1123);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return Selected(rig, "DPI_select_check_2"); }));
    EXPECT_FALSE(Selected(rig, "DPI_select_check_1"));
    EXPECT_EQ(rig.ProfileSection()["DPIStages"]["StageActive"].asInt(), 2);
    // A stage beyond the five is ignored.
    rig.mouse->SendUsage(0x1173);
    // The synchronisation request asks the entry for timer 1002.
    rig.mouse->SendUsage(0x0401);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !entry.timers.empty(); }));
    EXPECT_EQ(entry.timers.back(), std::make_pair(devices::kTimerReadSettings, 50u));
    EXPECT_EQ(probe->GetCurrentDpiStage(), 2);

    ASSERT_EQ(probe->usages.size(), 4u);
    for (const auto& [usage, onUiThread] : probe->usages)
        EXPECT_TRUE(onUiThread) << usage;
}

TEST(DeviceInput, ReactiveUsageLightsOnlyFromTheCableKind) {
    devtest::MouseRig rig(true);
    ASSERT_TRUE(rig.device);
    ASSERT_TRUE(rig.Connect());
    ASSERT_EQ(rig.device->LoadProfile(), 1);
    devices::LightWords words = rig.device->GetLightParams();
    words[0] = (words[0] & ~0xFFu) | 6;  // the reactive effect
    rig.device->SetLightParams(words);
    ASSERT_EQ(rig.device->LoadLightState(), 1);
    // Only the receiver's consumer interface is attached: kind 6 does not
    // trigger.
    ASSERT_EQ(rig.device->AttachInputInterface(devtest::kMouseReceiverInput, hid::kMouseReceiver),
              1);
    rig.mouse->SetCablePlugged(false);
    rig.mouse->SendUsage(0x0403);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return rig.device->InputUsageCount() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.device->MouseEngine().ReactiveState(0), 0);
    rig.mouse->SetCablePlugged(true);
    ASSERT_EQ(rig.device->AttachInputInterface(devtest::kMouseCableInput, hid::kMouseWired), 1);
    rig.mouse->SendUsage(0x0403);
    // A trigger sets state 1, which the light thread's next tick moves on to
    // the fading state 2: either shows the key press arrived.
    ASSERT_TRUE(
        testsupport::SpinUntil([&] { return rig.device->MouseEngine().ReactiveState(0) != 0; }));
    EXPECT_NE(rig.device->MouseEngine().ReactiveState(14), 0);
}

TEST(DeviceInput, AttachReplacesTheSameKindAndDetachStopsItsThread) {
    devtest::MouseRig rig;
    ASSERT_TRUE(rig.device);
    uitest::DebugCapture debug;
    ASSERT_EQ(rig.device->AttachInputInterface(devtest::kMouseCableInput, 2), 1);
    ASSERT_EQ(rig.device->AttachInputInterface(devtest::kMouseCableInput, 2), 1);
    EXPECT_EQ(debug.lines.count("MS 设备同步线程设定退出"), 1);
    EXPECT_TRUE(rig.device->IsInputAttached(2));
    rig.device->DetachInputInterface(2);
    EXPECT_FALSE(rig.device->IsInputAttached(2));
    EXPECT_EQ(debug.lines.count("MS 设备同步线程设定退出"), 2);
    EXPECT_EQ(rig.device->AttachInputInterface("sim:mouse/cable?vid_320f&pid_50ef&mi_07", 2), 0);
    // An unplugged device ends nothing by itself; the stop still works.
    ASSERT_EQ(rig.device->AttachInputInterface(devtest::kMouseCableInput, 2), 1);
    rig.mouse->Unplug();
    EXPECT_TRUE(rig.device->StopThreads());
}

TEST(DeviceLight, OneLightThreadPerDeviceWhateverTheReconnections) {
    devtest::MouseRig rig;
    ASSERT_TRUE(rig.device);
    uitest::DebugCapture debug;
    for (int i = 0; i < 3; ++i) {
        rig.device->CloseConnection();
        ASSERT_TRUE(rig.Connect());
        rig.device->OnDeviceOpened();
        EXPECT_TRUE(rig.device->IsLightThreadRunning());
    }
    // Resizing the frame pauses the thread and starts it again.
    rig.device->SetLightCount(15);
    EXPECT_TRUE(rig.device->IsLightThreadRunning());
    EXPECT_EQ(debug.lines.count("MS灯光线程设定退出"), 1);
    EXPECT_TRUE(rig.device->StopThreads());
    EXPECT_FALSE(rig.device->IsLightThreadRunning());
    EXPECT_EQ(debug.lines.count("MS灯光线程设定退出"), 2);
}

TEST(DeviceLight, TwoDevicesAnimateAtOnceAndStopInTime) {
    devtest::MouseRig cable(true);
    devtest::Callback callback;
    uitest::Host secondHost(devtest::MousePageXml(), QSize(400, 600), 96, &callback);
    auto* wireless = dynamic_cast<CVelmoraMouseDevice*>(secondHost.root);
    ASSERT_TRUE(cable.device && wireless);
    devtest::ConfigureMouse(*wireless, cable.folder.name);  // one mouse, two ways in
    ASSERT_TRUE(cable.Connect());
    ASSERT_EQ(wireless->OpenConnection(devtest::kMouseReceiver, true), 1);
    for (CVelmoraMouseDevice* d : {cable.device, wireless}) {
        ASSERT_EQ(d->OnDeviceOpened(), devices::kDone);
        devices::LightWords w = d->GetLightParams();
        w[0] = 1 | 4u << 8 | 4u << 16;  // spectrum, full brightness, fastest
        d->SetLightParams(w);
        d->LoadLightState();
    }
    const uint32_t first[2] = {cable.device->GetLightColor(0), wireless->GetLightColor(0)};
    const uint64_t renders[2] = {cable.device->LightRenderCount(), wireless->LightRenderCount()};
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        cable.device->OnLightTimer();
        wireless->OnLightTimer();
        return cable.device->GetLightColor(0) != first[0] &&
               wireless->GetLightColor(0) != first[1] &&
               cable.device->LightRenderCount() > renders[0] + 3 &&
               wireless->LightRenderCount() > renders[1] + 3;
    }));
    // The page's light controls follow the frame.
    auto* light0 = cable.host->Find<controls::CDeviceKeyButtonUI>("light_0");
    EXPECT_EQ(light0->GetLightLevel(), light::LightLevel(cable.device->GetLightColor(0)));
    ASSERT_EQ(cable.device->AttachInputInterface(devtest::kMouseCableInput, 2), 1);
    ASSERT_EQ(wireless->AttachInputInterface(devtest::kMouseReceiverInput, 6), 1);
    EXPECT_TRUE(cable.device->StopThreads());
    EXPECT_TRUE(wireless->StopThreads());
    EXPECT_FALSE(cable.device->IsLightThreadRunning() || wireless->IsLightThreadRunning());
    EXPECT_FALSE(cable.device->IsInputAttached(2) || wireless->IsInputAttached(6));
}
