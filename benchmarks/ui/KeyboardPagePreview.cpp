#include "KeyboardPagePreview.h"

#include "app/ControlRegistry.h"
#include "app/DeviceList.h"
#include "app/DeviceOptionUI.h"
#include "app/MainWnd.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "panels/LightEdits.h"
#include "platform/Folders.h"
#include "sim/Simulation.h"
#include "ui/UIManager.h"
#include "ui/UIResourceManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <ctime>
#include <memory>

namespace bench {

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
double MeasureCpu(double seconds) {
    const double cpu0 = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // A real event loop: processEvents with a time limit does not wait for
    // events, so a loop of it spins and measures itself.
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * (ProcessCpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
}

devices::CVelmoraKeyboardDevice* FindKeyboard(app::DeviceList& list) {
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
            if (!keyboard->isVisible())
                window->Devices().SetEntryConnected(entry, true, true);
            return keyboard->isVisible() && window->isVisible();
        },
        15000);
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
    MeasureCpu(1);  // settle
    const uint64_t updates0 = keyboard->PreviewUpdates();
    f.shownCpuPercent = MeasureCpu(seconds);
    f.previewFps = double(keyboard->PreviewUpdates() - updates0) / seconds;
    window->CloseToTray();
    MeasureCpu(1);
    f.hiddenCpuPercent = MeasureCpu(seconds);
    f.ok = true;
    window->DestroyWindow();
    return f;
}

}  // namespace bench
