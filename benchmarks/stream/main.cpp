// Stream benchmark: frames back to back through the keyboard's streaming
// path at the virtual keyboard's 1 ms report interval, on the cable and
// behind the receiver; the longest UI-thread stall of a light tick; the
// light thread's render rate with and without streaming.
//   nuvaro-bench-stream [--seconds N]   (seconds per measurement, default 3)
#include "KeyboardPicture.h"
#include "controls/CustomControls.h"
#include "devices/DeviceControls.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "devices/light/KeyboardLightEngine.h"
#include "devices/light/LightFrame.h"
#include "hid/DeviceIdentity.h"
#include "sim/Simulation.h"
#include "ui/UIlib.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

struct Callback : ui::IDialogBuilderCallback {
    ui::CControlUI* CreateControl(const QString& tag) override {
        if (ui::CControlUI* c = devices::CreateDeviceControl(tag))
            return c;
        return controls::CreateCustomControl(tag);
    }
};

struct Page {
    QWidget window;
    ui::CPaintManagerUI pm;
    Callback callback;
    devices::CVelmoraKeyboardDevice* device = nullptr;

    Page() {
        pm.Init(&window);
        ui::CDialogBuilder builder;
        const QString xml = "<VelmoraKeyboardDevice>" +
                            keyboard_picture::SelectPanelXml(keyboard_picture::Geometry{}) +
                            "</VelmoraKeyboardDevice>";
        device = dynamic_cast<devices::CVelmoraKeyboardDevice*>(
            builder.Create(xml, QString(), &callback, &pm));
        if (!device)
            return;
        pm.AttachDialog(device);
        window.resize(keyboard_picture::PictureSize({}) + QSize(20, 20));
        window.show();
        device->SetPageXmlPath("XML\\DeviceXml\\keyboarddevice.xml");
        device->SetKeyCount(170);
        device->SetLightCount(170);
        device->SetDeviceFolderName("keyboard");
        device->SetIdentity(hid::SupportedDeviceTable()[0]);
        device->SetPresetSetIndex(0);
        device->SetModelFileStem("brixel_light");
        device->InitPage();
    }
    ~Page() { delete device; }
};

void SetEffect(devices::CVelmoraKeyboardDevice& d, int effect) {
    devices::LightWords w = d.GetLightParams();
    w[0] = uint32_t(effect) | 4u << 8 | 4u << 16;  // full brightness, fastest
    d.SetLightParams(w);
    d.LoadLightState();
}

struct Run {
    double framesPerSecond = 0;
    double longestTickMs = 0;
    double rendersPerSecond = 0;
};

// Light ticks of the UI thread for `seconds`; with `push` every tick first
// changes the frame, so each tick has a new frame to stream.
Run Measure(devices::CVelmoraKeyboardDevice& d, double seconds, bool push) {
    const uint64_t sent0 = d.LightWriter().FramesSent();
    const uint64_t renders0 = d.LightRenderCount();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    Run run;
    uint32_t shade = 0;
    while (Clock::now() < end) {
        const auto tick = Clock::now();
        if (push) {
            ++shade;
            for (int i = 0; i < 126; ++i)
                d.SetLightColor(i, light::MakeLight(uint8_t(shade), uint8_t(shade + i), 90, 255));
        }
        d.OnLightTimer();
        QCoreApplication::processEvents();
        run.longestTickMs =
            std::max(run.longestTickMs,
                     std::chrono::duration<double, std::milli>(Clock::now() - tick).count());
        // A light timer of 1 ms: a new frame is always waiting, and the UI
        // thread leaves the cores to the writer and the reader meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    d.WaitLightWrites(std::chrono::seconds(2));
    run.framesPerSecond = double(d.LightWriter().FramesSent() - sent0) / elapsed;
    run.rendersPerSecond = double(d.LightRenderCount() - renders0) / elapsed;
    return run;
}

int Bench(const char* name, bool receiver, double seconds) {
    sim::ScopedBus bus(
        sim::CreateBus({receiver ? sim::Model::KeyboardReceiver : sim::Model::Keyboard}));
    bus->Device(sim::DeviceKind::Keyboard)->SetReportInterval(std::chrono::milliseconds(1));
    Page page;
    if (!page.device)
        return 1;
    devices::CVelmoraKeyboardDevice& d = *page.device;
    const QString path = receiver ? "sim:keyboard/receiver?vid_320f&pid_50c3&mi_01&col04"
                                  : "sim:keyboard/cable?vid_320f&pid_50c2&mi_01&col04";
    if (d.OpenConnection(path, receiver) != 1 || d.OnDeviceOpened() != devices::kDone) {
        std::fprintf(stderr, "%s: the virtual keyboard did not answer\n", name);
        return 1;
    }
    const int frameBytes = d.GetInformation().LayerLength();
    const int chunk = d.Channel().ChunkSize();
    const int chunks = (frameBytes + chunk - 1) / chunk;
    const double limit = 1000.0 / chunks;

    // The channel alone, frames sent one after the other on this thread: what
    // the link allows here.
    {
        std::vector<uint8_t> frame(std::size_t(frameBytes), 0x40);
        const auto start = Clock::now();
        int frames = 0;
        while (Clock::now() - start < std::chrono::duration<double>(seconds / 2)) {
            frame[0] = uint8_t(frames);
            if (devices::keyboard::WriteFrame(d.Channel(), frame) == devices::kDone)
                ++frames;
        }
        const double rate = frames / std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("channel alone %s: %.1f frames/s, %.1f %% of the limit\n", name, rate,
                    100.0 * rate / limit);
    }
    // The window is in the tray (music lighting goes on there), so the UI
    // thread's ticks cost what the stream costs, not what painting does.
    page.window.hide();
    SetEffect(d, 30);  // external colour: streamed
    const Run streaming = Measure(d, seconds, true);
    std::printf(
        "stream %s: %.1f frames/s, %d chunks of up to %d bytes, limit %.1f frames/s "
        "(%.1f %% of the limit)\n",
        name, streaming.framesPerSecond, chunks, chunk, limit,
        100.0 * streaming.framesPerSecond / limit);
    std::printf("stall %s: longest UI-thread stall of a light tick %.2f ms\n", name,
                streaming.longestTickMs);

    // Renders of the light thread while the keyboard streams, against a
    // preview-only effect at the same speed.
    const Run rendersStreaming = Measure(d, seconds, false);
    // A preview-only effect renders only while its page is seen.
    page.window.show();
    SetEffect(d, 1);
    d.WaitLightWrites(std::chrono::seconds(2));
    const Run rendersAlone = Measure(d, seconds, false);
    std::printf("renders %s: %.1f/s while streaming, %.1f/s without streaming\n", name,
                rendersStreaming.rendersPerSecond, rendersAlone.rendersPerSecond);
    d.StopThreads();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::clamp(std::atof(argv[i + 1]), 0.2, 60.0);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    controls::RegisterCustomControls();
    devices::RegisterDeviceControls();
    if (Bench("cable", false, seconds) != 0)
        return 1;
    return Bench("receiver", true, seconds);
}
