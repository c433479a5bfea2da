// Shared fixture of the device tests: a virtual mouse on the bus, a small
// mouse page built from XML through the UI library, a private device user
// folder, a recording device-list entry and power panel, and a trace of the
// command ids a channel sends.
#pragma once

#include "UiTestSupport.h"
#include "controls/CustomControls.h"
#include "devices/DeviceControls.h"
#include "devices/mouse/VelmoraMouseDevice.h"
#include "hid/DeviceIdentity.h"
#include "platform/Folders.h"
#include "profiles/JsonFile.h"
#include "sim/Simulation.h"

#include <QDir>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace devtest {

inline const QString kMouseCable = "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04";
inline const QString kMouseCableInput = "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col03";
inline const QString kMouseReceiver = "sim:mouse/receiver?vid_320f&pid_221d&mi_01&col04";
inline const QString kMouseReceiverInput = "sim:mouse/receiver?vid_320f&pid_221d&mi_01&col03";

inline void EnsureRegistered() {
    static const bool done = [] {
        controls::RegisterCustomControls();
        devices::RegisterDeviceControls();
        return true;
    }();
    (void)done;
}

// Creates the device root through the callback, so tests may replace it.
struct Callback : ui::IDialogBuilderCallback {
    std::function<ui::CControlUI*(const QString&)> make;
    ui::CControlUI* CreateControl(const QString& tag) override {
        if (make)
            if (ui::CControlUI* c = make(tag))
                return c;
        if (ui::CControlUI* c = devices::CreateDeviceControl(tag))
            return c;
        return controls::CreateCustomControl(tag);
    }
};

// The mouse page: a picture with 11 keys, 15 lights, a second light list
// and the logo inside the setting tab layout; DPI rows, report-rate and
// pointer options; option tabs and function tabs.
inline QString MousePageXml(const QString& root = QStringLiteral("VelmoraMouseDevice")) {
    QString x = QStringLiteral("<%1 name=\"mousepage\">").arg(root);
    x += "<TabLayout name=\"mouse_device_seting_layout\"><SelectPanel name=\"picture\">";
    for (int k = 0; k < 11; ++k)
        x += QStringLiteral("<DeviceKeyButton name=\"key_%1\" float=\"true\" pos=\"%2,0,%3,10\"/>")
                 .arg(k)
                 .arg(k * 12)
                 .arg(k * 12 + 10);
    for (int l = 0; l < 15; ++l)
        x += QStringLiteral(
                 "<DeviceKeyButton name=\"light_%1\" float=\"true\" pos=\"%2,20,%3,30\"/>"
                 "<DeviceKeyButton name=\"light_0_%1\" float=\"true\" "
                 "pos=\"%2,40,%3,50\"/>")
                 .arg(l)
                 .arg(l * 12)
                 .arg(l * 12 + 10);
    x += "<DeviceKeyButton name=\"logo_button\" tooltip=\"logo\" float=\"true\" "
         "pos=\"0,60,10,70\"/>";
    x += "</SelectPanel><VerticalLayout name=\"dpi_page\">";
    for (int s = 0; s < 5; ++s)
        x += QStringLiteral(
                 "<HorizontalLayout name=\"DPI_layout_%1\" height=\"20\">"
                 "<Slider name=\"DPI_slider_%1\"/><Edit name=\"DPI_edit_%1\"/>"
                 "<Option name=\"DPI_color_option_%1\"/></HorizontalLayout>"
                 "<CheckBox name=\"DPI_enable_check_%1\" height=\"10\"/>"
                 "<Option name=\"DPI_select_check_%1\" group=\"dpi\" height=\"10\"/>")
                 .arg(s);
    for (int r = 0; r < 5; ++r)
        x +=
            QStringLiteral("<Option name=\"polling_rate_option_%1\" group=\"rate\" height=\"10\"/>")
                .arg(r);
    x += "<Slider name=\"pointer_speed_slider\" max=\"20\" height=\"10\"/>"
         "<CheckBox name=\"pointer_precision_check\" height=\"10\"/>"
         "<CheckBox name=\"scrolls_page_check\" height=\"10\"/>"
         "<Slider name=\"scroll_speed_slider\" max=\"100\" height=\"10\"/>"
         "<Slider name=\"double_click_slider\" max=\"900\" height=\"10\"/>"
         "</VerticalLayout></TabLayout>"
         "<HorizontalLayout name=\"mouse_option_layout\" width=\"40\">"
         "<Option name=\"mouse_device_seting_option_0\" group=\"opt\"/>"
         "<Option name=\"mouse_device_seting_option_1\" group=\"opt\"/></HorizontalLayout>"
         "<TabLayout name=\"device_function_switch\" width=\"20\"><Control/><Control/><Control/>"
         "<Control/></TabLayout>"
         "<TabLayout name=\"device_key_function_switch\" width=\"20\"><Control/><Control/>"
         "<Control/></TabLayout>"
         "<Label name=\"device_tishi_info\" width=\"10\"/>"
         "<Label name=\"text_test\" visible=\"false\"/>";
    x += QStringLiteral("</%1>").arg(root);
    return x;
}

// The mouse's user folder ("mouse", whose template profile is in
// DefaultData), empty at the start and removed at the end. The test program
// runs with a private home folder (DeviceTestSupport.cpp).
struct UserFolder {
    QString name = QStringLiteral("mouse");
    UserFolder() { QDir(platform::GetUserDataRoot() + name).removeRecursively(); }
    explicit UserFolder(QString folder) : name(std::move(folder)) {
        QDir(platform::GetUserDataRoot() + name).removeRecursively();
    }
    QString Path() const { return platform::GetDeviceUserFolder(name); }
    ~UserFolder() { QDir(platform::GetUserDataRoot() + name).removeRecursively(); }
};

struct RecordingEntry : devices::IDeviceListEntry {
    std::vector<std::pair<unsigned, unsigned>> timers;
    void RequestTimer(unsigned id, unsigned ms) override { timers.push_back({id, ms}); }
    bool IsConnected() const override { return true; }
};

struct RecordingPowerPanel : devices::IPowerPanel {
    std::vector<std::vector<uint8_t>> states;
    int shown = -1;
    void SetDeviceType(int, int) override {}
    void ShowPowerLayout(bool show) override { shown = show ? 1 : 0; }
    void SetPowerState(const uint8_t* bytes, std::size_t length) override {
        states.emplace_back(bytes, bytes + length);
    }
};

// Command ids a channel sends (first report byte 3), thread-safe.
struct CommandTrace {
    std::mutex mutex;
    std::vector<uint8_t> ids;
    void Attach(hid::CommandChannel& channel) {
        channel.SetTraceHook([this](bool sent, const uint8_t* report, size_t length) {
            if (sent && length > 3) {
                std::lock_guard lock(mutex);
                ids.push_back(report[3]);
            }
        });
    }
    std::vector<uint8_t> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(ids, {});
    }
};

// Configures a page's device the way the main window does, then binds it.
inline void ConfigureMouse(devices::CVelmoraMouseDevice& d, const QString& folderName,
                           devices::IPowerPanel* power = nullptr) {
    d.SetPageXmlPath(QStringLiteral("XML\\DeviceXml\\mousedevice.xml"));
    d.SetKeyCount(11);
    d.SetLightCount(15);
    d.SetModelIndex(0);
    d.SetHasPowerPanel(1);
    d.SetLogoLightIndex(14);
    d.SetProfileName(QString());
    d.SetDeviceFolderName(folderName);
    d.SetPowerPanel(power);
    d.SetIdentity(hid::SupportedDeviceTable()[4]);
    d.SetPresetSetIndex(1);
    d.SetModelFileStem(QStringLiteral("brixel_light"));
    d.InitPage();
}

// A virtual mouse on its cable (and optionally its receiver) and a mouse page
// configured on a private user folder.
struct MouseRig {
    explicit MouseRig(bool receiverToo = false,
                      std::function<ui::CControlUI*(const QString&)> make = {})
        : bus(sim::CreateBus(
              receiverToo ? std::vector<sim::Model>{sim::Model::Mouse, sim::Model::MouseReceiver}
                          : std::vector<sim::Model>{sim::Model::Mouse})) {
        EnsureRegistered();
        callback.make = std::move(make);
        host = std::make_unique<uitest::Host>(MousePageXml(), QSize(400, 600), 96, &callback);
        device = dynamic_cast<devices::CVelmoraMouseDevice*>(host->root);
        mouse = bus->Device(sim::DeviceKind::Mouse);
        if (device)
            ConfigureMouse(*device, folder.name, &power);
    }
    bool Connect(const QString& path = kMouseCable) {
        return device->OpenConnection(path, path == kMouseReceiver) == 1;
    }
    std::vector<uint8_t> Settings(int profile) const {
        const auto all = mouse->RegionBytes(QStringLiteral("settings"));
        return {all.begin() + profile * 128, all.begin() + profile * 128 + 71};
    }
    Json::Value ProfileSection() const {
        return profiles::readjsonFile(device->GetProfilePath())["Device"][0];
    }

    UserFolder folder;
    sim::ScopedBus bus;
    Callback callback;
    RecordingPowerPanel power;
    std::unique_ptr<uitest::Host> host;
    devices::CVelmoraMouseDevice* device = nullptr;
    sim::VirtualDevice* mouse = nullptr;
};

}  // namespace devtest
