// Shared fixture of the headset tests: the virtual headset with its sound
// card on the bus, a headset page built from XML (its 13 lights, and the
// audio panels a test adds), a private "HD" user folder and a main-window
// stand-in that records what the device posts to it.
#pragma once

#include "DeviceTestSupport.h"
#include "devices/headset/VelmoraRE6533Device.h"
#include "sim/VirtualSoundCard.h"

#include <functional>
#include <memory>
#include <vector>

namespace devtest {

inline const QString kHeadsetPath = "sim:headset/cable?vid_0c76&pid_1630&mi_03";

// The page: the lights on the cups in "re6533_device_key_light", then
// `panels` (skin XML of the audio panels, when a test wants them).
inline QString HeadsetPageXml(const QString& panels = QString()) {
    QString x =
        "<VelmoraRE6533Device name=\"headsetpage\">"
        "<SelectPanel name=\"re6533_device_key_light\" width=\"200\">";
    for (int l = 0; l < 13; ++l)
        x += QStringLiteral(
                 "<DeviceKeyButton name=\"hs_light_%1\" userdata=\"light_%1\" "
                 "float=\"true\" pos=\"%2,0,%3,10\"/>")
                 .arg(l)
                 .arg(l * 12)
                 .arg(l * 12 + 10);
    x += "</SelectPanel>" + panels + "</VelmoraRE6533Device>";
    return x;
}

// Configures the headset page the way the main window does, then binds it.
inline void ConfigureHeadset(devices::CVelmoraRE6533Device& d, platform::WindowHandle window) {
    d.SetPageXmlPath(QStringLiteral("XML\\DeviceXml\\re6533device.xml"));
    d.SetMainWindow(window);
    d.SetKeyCount(0);
    d.SetLightCount(13);
    d.SetModelIndex(3);
    d.SetHasPowerPanel(0);
    d.SetProfileName(QString());
    d.SetDeviceFolderName(QStringLiteral("HD"));
    d.SetIdentity(hid::SupportedDeviceTable()[hid::kSupportedDeviceCount - 1]);
    d.SetPresetSetIndex(3);
    d.SetModelFileStem(QStringLiteral("brixel_light"));
    d.InitPage();
}

struct HeadsetRig {
    // `prepare` sees the sound card before the page starts its audio.
    explicit HeadsetRig(const QString& panels = QString(),
                        std::function<void(sim::VirtualSoundCard&)> prepare = {},
                        std::function<ui::CControlUI*(const QString&)> make = {})
        : bus(sim::CreateBus(std::vector<sim::Model>{sim::Model::Headset})) {
        EnsureRegistered();
        headset = bus->Device(sim::DeviceKind::Headset);
        card = sim::SoundCardOf(bus.Bus());
        if (prepare && card)
            prepare(*card);
        callback.make = std::move(make);
        host =
            std::make_unique<uitest::Host>(HeadsetPageXml(panels), QSize(900, 700), 96, &callback);
        device = dynamic_cast<devices::CVelmoraRE6533Device*>(host->root);
        if (device) {
            device->SetDeviceListEntry(&entry);
            ConfigureHeadset(*device, window.Handle());
        }
    }
    bool Connect() { return device->OpenConnection(kHeadsetPath, false) == 1; }
    std::vector<uint8_t> Settings(int offset, int length = 21) const {
        const auto all = headset->RegionBytes(QStringLiteral("settings"));
        return {all.begin() + offset, all.begin() + offset + length};
    }
    Json::Value ProfileSection() const {
        return profiles::readjsonFile(device->GetProfilePath())["Device"][0];
    }
    // The card's value of a property as a number.
    double CardValue(const char* property) const {
        return card->Value(QString::fromLatin1(property)).AsNumber().value_or(-999);
    }
    // Names of the properties written since the last call, in order.
    QStringList TakeWrites() {
        QStringList names;
        for (const auto& e : card->WriteLog())
            names << e.property;
        card->ClearWriteLog();
        return names;
    }

    UserFolder folder{QStringLiteral("HD")};
    sim::ScopedBus bus;
    std::vector<uint32_t> posted;  // messages the device posted to the main window
    platform::MessageWindow window{[this](uint32_t m, platform::WParam, platform::LParam) {
        posted.push_back(m);
        return platform::LResult(0);
    }};
    RecordingEntry entry;
    Callback callback;
    sim::VirtualDevice* headset = nullptr;
    std::shared_ptr<sim::VirtualSoundCard> card;
    std::unique_ptr<uitest::Host> host;
    devices::CVelmoraRE6533Device* device = nullptr;
};

}  // namespace devtest
