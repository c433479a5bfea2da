// Headset light benchmark: the UI-thread time of one light tick of the
// headset page (preview of 13 lights, LED colours handed to the streaming
// worker) and the LED reports that reach a virtual headset whose writes take
// 2 ms each, for an animated effect and for a still one; and, to compare,
// what twelve reports cost when sent on the UI thread itself.
//   nuvaro-headset-bench [--seconds N] [--write-us N]   (default 5 s, 2000 us)
#include "controls/CustomControls.h"
#include "devices/DeviceControls.h"
#include "devices/headset/HeadsetLedReports.h"
#include "devices/headset/VelmoraRE6533Device.h"
#include "hid/DeviceIdentity.h"
#include "sim/Simulation.h"
#include "ui/UIlib.h"

#include <QApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

const QString kPath = "sim:headset/cable?vid_0c76&pid_1630&mi_03";

struct Callback : ui::IDialogBuilderCallback {
    ui::CControlUI* CreateControl(const QString& tag) override {
        if (ui::CControlUI* c = devices::CreateDeviceControl(tag))
            return c;
        return controls::CreateCustomControl(tag);
    }
};

QString PageXml() {
    QString x = "<VelmoraRE6533Device><SelectPanel name=\"re6533_device_key_light\">";
    for (int l = 0; l < 13; ++l)
        x += QStringLiteral(
                 "<DeviceKeyButton userdata=\"light_%1\" float=\"true\" "
                 "pos=\"%2,0,%3,20\"/>")
                 .arg(l)
                 .arg(l * 22)
                 .arg(l * 22 + 20);
    return x + "</SelectPanel></VelmoraRE6533Device>";
}

// Drives the light timer every 10 ms for `seconds` and prints the tick
// times and what reached the headset.
void Phase(const char* name, devices::CVelmoraRE6533Device& d, sim::VirtualDevice& headset,
           int seconds) {
    auto& streamer = d.LedStreamer();
    const uint64_t sent0 = streamer.FramesSent(), dropped0 = streamer.FramesDropped(),
                   taken0 = streamer.FramesTaken();
    const int reports0 = headset.OutputReportsReceived();
    const uint64_t renders0 = d.LightRenderCount();
    std::vector<double> us;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto start = Clock::now();
        d.OnLightTimer();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const auto begin = Clock::now();
    timer.start(10);
    loop.exec();
    timer.stop();
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    streamer.WaitIdle(2s);
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us)
        sum += v;
    const auto at = [&](double q) {
        return us.empty() ? 0.0 : us[std::size_t(q * (us.size() - 1))];
    };
    std::printf("%s\n", name);
    std::printf(
        "  UI thread per light tick        %8.1f us mean, %8.1f us p99, %8.1f us max "
        "(%zu ticks)\n",
        us.empty() ? 0.0 : sum / double(us.size()), at(0.99), us.empty() ? 0.0 : us.back(),
        us.size());
    std::printf("  light thread renders per second %8.1f\n",
                double(d.LightRenderCount() - renders0) / elapsed);
    std::printf("  LED reports per second          %8.1f\n",
                (headset.OutputReportsReceived() - reports0) / elapsed);
    std::printf("  frames taken / sent / dropped   %llu / %llu / %llu\n",
                static_cast<unsigned long long>(streamer.FramesTaken() - taken0),
                static_cast<unsigned long long>(streamer.FramesSent() - sent0),
                static_cast<unsigned long long>(streamer.FramesDropped() - dropped0));
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 5;
    int writeUs = 2000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--write-us") == 0)
            writeUs = std::max(0, std::atoi(argv[i + 1]));
    }
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    controls::RegisterCustomControls();
    devices::RegisterDeviceControls();
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Headset}));
    sim::VirtualDevice* headset = bus->Device(sim::DeviceKind::Headset);
    headset->SetWriteDuration(std::chrono::microseconds(writeUs));

    QWidget window;
    ui::CPaintManagerUI pm;
    pm.Init(&window);
    Callback callback;
    ui::CDialogBuilder builder;
    auto* d = dynamic_cast<devices::CVelmoraRE6533Device*>(
        builder.Create(PageXml(), QString(), &callback, &pm));
    if (!d)
        return 1;
    pm.AttachDialog(d);
    window.resize(400, 100);
    window.show();
    d->SetPageXmlPath("XML\\DeviceXml\\re6533device.xml");
    d->SetLightCount(13);
    d->SetDeviceFolderName("HD");
    d->SetIdentity(hid::SupportedDeviceTable()[hid::kSupportedDeviceCount - 1]);
    d->SetPresetSetIndex(3);
    d->SetModelFileStem("brixel_light");
    d->InitPage();
    if (d->OpenConnection(kPath, false) != 1 || d->OnDeviceOpened() != devices::kDone)
        return 1;
    std::printf("virtual headset writes take %d us; light timer every 10 ms\n", writeUs);

    devices::LightWords w = d->GetLightParams();
    w[0] = 1 | 4u << 8 | 4u << 16;  // spectrum: every light changes on every pass
    d->SetLightParams(w);
    d->LoadLightState();
    Phase("animated effect (spectrum, fastest)", *d, *headset, seconds);

    w[0] = 3 | 4u << 8 | 2u << 16;  // steady: the frame never changes
    w[1] = 0 | 200u << 8 | 40u << 16 | 10u << 24;
    d->SetLightParams(w);
    d->LoadLightState();
    Phase("still effect (steady)", *d, *headset, seconds);

    // For comparison: the twelve reports of one frame written on the
    // calling thread, as a light tick would if it sent them itself.
    d->StopThreads();
    d->LedStreamer().Stop(1s);
    const auto reports = devices::headset::BuildLedReports({});
    const int frames = 20;
    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f)
        for (const auto& r : reports)
            d->Channel().WiredInterface().SetOutputReport(r.data(), r.size());
    std::printf("twelve reports sent on the caller's thread  %8.1f us per frame\n",
                std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames);
    delete d;
    return 0;
}
