/*
 * Measures the keyboard page preview inside the real main window, driven by virtual devices on a
 * simulated bus. RunKeyboardPagePreview builds the bus and window, then pumps events until the
 * keyboard's entry is connected, its settings are loaded, its light thread runs and its page is
 * visible. It then sets effect 1, colourful, at speed 4, settles for a second and takes baselines
 * of the preview, frame pacer and cache counters. Next it measures CPU shares over `seconds` and
 * the cost of one frame painted alone. Last it sends the window to the tray and measures the
 * process's CPU share again. PreparePagePreview loads res.xml from the skin folder and registers
 * controls and messages, returning false if the resource does not load.
 */
#include "KeyboardPagePreview.h"

#include "app/ControlRegistry.h"
#include "app/DeviceList.h"
#include "app/DeviceOptionUI.h"
#include "app/MainWnd.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "panels/LightEdits.h"
#include "platform/Folders.h"
#include "sim/Simulation.h"
#include "ui/UIFramePacer.h"
#include "ui/UIImageCache.h"
#include "ui/UIManager.h"
#include "ui/UIResourceManager.h"
#include "ui/UIShapeCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace bench {

namespace {

// CPU time of every thread of the process, in seconds.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Checks `done` before the clock, so a condition already met returns true at once; otherwise it
// pumps events for up to 10 ms and sleeps 2 ms per round, returning false once more than `ms` have
// passed.
template <class Done>
bool SpinUntil(Done done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// The event loop alone for `seconds`; the process's CPU share of one core.
double ThreadCpuSeconds() {
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread, so from the UI thread this is the UI
    // thread's CPU time alone.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    uint64_t paints = 0;

protected:
    // Passes every event on after counting, so the watched control still paints.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(o, e);
    }
};

struct CpuShare {
    double process = 0;   // % of one core, every thread
    double uiThread = 0;  // % of one core, the UI thread alone
};

CpuShare MeasureCpu(double seconds) {
    const double cpu0 = ProcessCpuSeconds();
    const double ui0 = ThreadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // A real event loop: processEvents with a time limit does not wait for
    // events, so a loop of it spins and measures itself.
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    // Divides by the measured wall time rather than `seconds`, because exec can return late; for
    // example, 0.5 s of CPU over 2 s gives 25 %, and several busy threads can push the process
    // figure above 100.
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    return {100.0 * (ProcessCpuSeconds() - cpu0) / wallSeconds,
            100.0 * (ThreadCpuSeconds() - ui0) / wallSeconds};
}

// The UI thread's CPU time for one preview frame alone: every light of the
// page gets a new colour and the window paints, back to back with warm
// caches (median of 200). Steadier than the CPU share on a busy machine.
double MeasureFrameMicros(devices::CVelmoraKeyboardDevice& keyboard, ui::CPaintManagerUI& pm) {
    PaintCounter panelPaints;
    ui::CControlUI* panel = keyboard.GetPreviewControl();
    if (!panel)
        return 0;
    panel->installEventFilter(&panelPaints);
    std::vector<double> perFrame;
    const int frames = 260;
    for (int f = 0; f < frames; ++f) {
        const uint64_t painted = panelPaints.paints;
        const double before = ThreadCpuSeconds();
        for (int i = 0; i < keyboard.GetLightCount(); ++i)
            if (controls::CDeviceKeyButtonUI* c = keyboard.GetLightControl(i))
                c->SetKeyLight(0x0000FFu + uint32_t((i * 7 + f * 3) % 192) * 0x010100u, 255, true);
        // Hands the pending frame to the window now rather than at the pacer's next interval.
        pm.GetFramePacer().Flush();
        // Until the window has painted (the paint may wait for the next
        // update interval); waiting costs no CPU time.
        QElapsedTimer limit;
        limit.start();
        // Stops when the panel's paint count moves or after 200 ms. WaitForMoreEvents blocks while
        // idle, so waiting adds no thread CPU time.
        while (panelPaints.paints == painted && limit.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The first 65 frames (260 / 4) warm the caches and are dropped, leaving 195 samples.
        if (f >= frames / 4)
            perFrame.push_back(ThreadCpuSeconds() - before);
    }
    panel->removeEventFilter(&panelPaints);
    std::sort(perFrame.begin(), perFrame.end());
    // Median: index 97 of the 195 sorted samples.
    return perFrame[perFrame.size() / 2] * 1e6;
}

devices::CVelmoraKeyboardDevice* FindKeyboard(app::DeviceList& list) {
    // Returns the first keyboard in the list, or nullptr while none is listed yet.
    for (devices::CVelmoraUSBDevice* d : list.AllDevices())
        if (auto* k = dynamic_cast<devices::CVelmoraKeyboardDevice*>(d))
            return k;
    return nullptr;
}

}  // namespace

bool PreparePagePreview() {
    ui::CPaintManagerUI::SetInstance(platform::InstanceFolder());
    ui::CPaintManagerUI::SetResourceType(1);
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    if (!ui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml")))
        return false;
    app::RegisterCustomControls();
    app::RegisterGamingDeviceMessage();
    app::RegisterGuidMessages();
    return true;
}

PagePreviewFigures RunKeyboardPagePreview(int dpi, bool allPages, double seconds) {
    PagePreviewFigures f;
    std::vector<sim::Model> models{sim::Model::Keyboard};
    if (allPages)
        models = {sim::Model::Keyboard, sim::Model::Mouse, sim::Model::Mousepad,
                  sim::Model::Headset};
    sim::ScopedBus bus(sim::CreateBus(models));
    app::CMainWnd::Options o;
    o.watchPower = false;
    o.forcedDpi = dpi;
    // quit does nothing, and every message box returns 1 without waiting for input.
    o.quit = [] {};
    o.messageBox = [](const QString&, const QString&, int) { return 1; };
    auto window = std::make_unique<app::CMainWnd>(o);
    window->Create(nullptr, QStringLiteral("NUVARO ZR7"), ui::UI_WNDSTYLE_FRAME, 0, 0, 0, 1000,
                   640);
    window->SetHideToTray(true);
    devices::CVelmoraKeyboardDevice* keyboard = nullptr;
    const bool ready = SpinUntil(
        [&] {
            keyboard = FindKeyboard(window->Devices());
            if (!keyboard)
                return false;
            const int entry = window->Devices().EntryIndexOf(keyboard);
            app::CDeviceOptionUI* e = window->Devices().Entry(entry);
            if (!e || !e->IsConnected() || !keyboard->HasSettingsOfThisConnection() ||
                !keyboard->IsLightThreadRunning())
                return false;
            // Connects the entry by hand when the page is not yet visible; the next rounds then
            // check visibility again.
            if (!keyboard->isVisible())
                window->Devices().SetEntryConnected(entry, true, true);
            return keyboard->isVisible() && window->isVisible();
        },
        15000);
    // Within 15 s the keyboard did not come up: the figures go back with ok still false and every
    // value zero.
    if (!ready) {
        window->DestroyWindow();
        return f;
    }
    // Effect 1, colourful, at speed 4: every key changes every frame.
    panels::ApplyLightEdit(*keyboard, [](devices::LightWords& w) {
        panels::LightFields::SetEffect(w, 1);
        panels::LightFields::SetSpeed(w, 4);
        panels::LightFields::SetColourful(w, true);
    });
    // One second discarded so that startup work stays out of the measurement.
    MeasureCpu(1);  // settle
    ui::CPaintManagerUI& pm = window->GetPaintManager();
    // Baselines: every figure below is a difference against these.
    const uint64_t copies0 = keyboard->PreviewUpdates();
    const uint64_t frames0 = pm.GetFramePacer().Frames();
    const uint64_t repaints0 = pm.GetFramePacer().Repaints();
    const uint64_t tints0 = pm.GetImageCache().Stats().tintMisses;
    const uint64_t shapes0 = ui::ShapeCacheStats().misses;
    PaintCounter panelPaints;
    if (ui::CControlUI* panel = keyboard->GetPreviewControl())
        panel->installEventFilter(&panelPaints);
    const CpuShare shown = MeasureCpu(seconds);
    // Rates divide by the requested `seconds`, not the measured wall time.
    f.panelPaintsPerSecond = double(panelPaints.paints) / seconds;
    f.shownCpuPercent = shown.process;
    f.shownUiThreadPercent = shown.uiThread;
    const uint64_t frames = pm.GetFramePacer().Frames() - frames0;
    f.previewFps = double(frames) / seconds;
    f.copiesPerSecond = double(keyboard->PreviewUpdates() - copies0) / seconds;
    // Guards against no painted frames, which would divide by zero.
    f.repaintsPerFrame =
        frames ? double(pm.GetFramePacer().Repaints() - repaints0) / double(frames) : 0.0;
    f.tintMissesPerSecond = double(pm.GetImageCache().Stats().tintMisses - tints0) / seconds;
    f.shapeMissesPerSecond = double(ui::ShapeCacheStats().misses - shapes0) / seconds;
    f.frameMicros = MeasureFrameMicros(*keyboard, pm);
    window->CloseToTray();
    // Settles after the move to the tray, then measures only the process share.
    MeasureCpu(1);
    f.hiddenCpuPercent = MeasureCpu(seconds).process;
    f.ok = true;
    window->DestroyWindow();
    return f;
}

}  // namespace bench
