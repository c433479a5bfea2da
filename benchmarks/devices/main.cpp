// Device benchmark: the UI-thread cost of one light tick of the mouse page
// (frame into 31 light controls, device bytes) while its light thread
// animates, and the time of the mouse's command groups against the virtual
// mouse (connection read, settings write, status poll).
//   nuvaro-device-bench [--ticks N]   (light ticks measured, default 20000)
#include "controls/CustomControls.h"
#include "devices/DeviceControls.h"
#include "devices/mouse/VelmoraMouseDevice.h"
#include "hid/DeviceIdentity.h"
#include "sim/Simulation.h"
#include "ui/UIlib.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

// Builds each tag of the page XML from the device controls first and falls back to the custom
// controls when CreateDeviceControl returns null.
struct Callback : ui::IDialogBuilderCallback {
    ui::CControlUI* CreateControl(const QString& tag) override {
        if (ui::CControlUI* c = devices::CreateDeviceControl(tag))
            return c;
        return controls::CreateCustomControl(tag);
    }
};

// Fifteen lights, each with two buttons (light_N at y 0..20 and light_0_N at y 30..50) placed 22
// px apart, so l = 3 spans x 66..86; with the logo that makes the 31 light controls a tick
// updates. The root tag must yield a CVelmoraMouseDevice, or the dynamic_cast in main gives null
// and the run exits with 1.
QString PageXml() {
    QString x = "<VelmoraMouseDevice><TabLayout name=\"mouse_device_seting_layout\"><SelectPanel>";
    for (int l = 0; l < 15; ++l)
        x += QStringLiteral(
                 "<DeviceKeyButton name=\"light_%1\" float=\"true\" pos=\"%2,0,%3,20\"/>"
                 "<DeviceKeyButton name=\"light_0_%1\" float=\"true\" "
                 "pos=\"%2,30,%3,50\"/>")
                 .arg(l)
                 .arg(l * 22)
                 .arg(l * 22 + 20);
    x += "<DeviceKeyButton name=\"logo\" tooltip=\"logo\" float=\"true\" pos=\"0,60,20,80\"/>";
    return x + "</SelectPanel></TabLayout></VelmoraMouseDevice>";
}

// Any return other than devices::kDone counts as a failure, but failed rounds still go into the
// mean time per round.
void Report(const char* name, int rounds, const std::function<int()>& step) {
    int failures = 0;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        failures += step() == devices::kDone ? 0 : 1;
    const double us =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
    std::printf("%-40s %10.2f us  (%d rounds, %d failed)\n", name, us, rounds, failures);
}

}  // namespace

int main(int argc, char** argv) {
    int ticks = 20000;
    // Only name/value pairs are scanned, so a trailing --ticks is ignored; a non-numeric value
    // gives atoi 0, which is raised to 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--ticks") == 0)
            ticks = std::max(1, std::atoi(argv[i + 1]));
    // Test-mode paths and a temporary HOME send whatever the page stores into a throwaway folder;
    // the offscreen platform is used only when the caller chose none.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    controls::RegisterCustomControls();
    devices::RegisterDeviceControls();
    // A bus with only a virtual mouse, which the "sim:mouse" path opened below addresses;
    // ScopedBus keeps it alive until main returns.
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Mouse}));

    QWidget window;
    ui::CPaintManagerUI pm;
    pm.Init(&window);
    Callback callback;
    ui::CDialogBuilder builder;
    auto* device = dynamic_cast<devices::CVelmoraMouseDevice*>(
        builder.Create(PageXml(), QString(), &callback, &pm));
    if (!device)
        return 1;
    pm.AttachDialog(device);
    window.resize(400, 200);
    window.show();
    device->SetPageXmlPath("XML\\DeviceXml\\mousedevice.xml");
    device->SetKeyCount(11);
    device->SetLightCount(15);
    device->SetLogoLightIndex(14);
    device->SetDeviceFolderName("mouse");
    // Entry 4 of the supported device table serves as this mouse's identity; the logo is the last
    // of the 15 lights.
    device->SetIdentity(hid::SupportedDeviceTable()[4]);
    device->SetPresetSetIndex(1);
    device->SetModelFileStem("brixel_light");
    device->InitPage();
    // Anything but 1 from OpenConnection ends the run with 1 before any timing.
    if (device->OpenConnection("sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04", false) != 1)
        return 1;

    Report("connection read (OnDeviceOpened)", 50, [&] { return device->OnDeviceOpened(); });
    Report("settings block write (71 bytes)", 500,
           [&] { return device->WriteDeviceSettings(0, 0, 1, 1920, 1080); });
    Report("settings read (ReadDeviceSettings)", 500, [&] { return device->ReadDeviceSettings(); });
    Report("status poll (PollDeviceStatus)", 500, [&] { return device->PollDeviceStatus(); });

    // The word packs 1 in bits 0..7, 4 in bits 8..15 and 4 in bits 16..23: 1 | 0x400 | 0x40000 =
    // 0x40401. LoadLightState applies the changed words.
    devices::LightWords w = device->GetLightParams();
    w[0] = 1 | 4u << 8 | 4u << 16;  // spectrum, full brightness, fastest
    device->SetLightParams(w);
    device->LoadLightState();
    // The step always returns kDone, so this line reports zero failures; it times the UI-thread
    // tick while the light thread keeps rendering.
    Report("light tick (OnLightTimer, 31 controls)", ticks, [&] {
        device->OnLightTimer();
        return devices::kDone;
    });
    std::printf("light thread renders meanwhile: %llu\n",
                static_cast<unsigned long long>(device->LightRenderCount()));
    // With the light thread stopped, only the colours set in the next step change the controls.
    device->StopThreads();
    // Every light changes before every tick: each control is updated and
    // asked to repaint.
    uint32_t shade = 0;
    // Each timed round includes the 15 SetLightColor calls; the product wraps in uint32_t, so
    // shade 1 gives light 0 the value 0x01030507, and each later tick gives it a new one.
    Report("light tick, all 31 controls changed", ticks, [&] {
        ++shade;
        for (int i = 0; i < 15; ++i)
            device->SetLightColor(i, (shade + uint32_t(i)) * 0x01030507u);
        device->OnLightTimer();
        return devices::kDone;
    });
    // The device is deleted here, before pm and window, which were declared earlier and so are
    // destroyed after it.
    delete device;
    return 0;
}
