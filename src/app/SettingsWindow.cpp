/*
 * Builds the settings window's options from the main window's state. Each device list entry is
 * described by its model row, channel state and firmware versions. The update module then derives
 * candidates from those entries against the installed version, refreshing `kept`, and the offered
 * subset goes to the window. Language ids come from the language list file, and autostart is
 * reached through callbacks that read and write it each time they are called.
 */
#include "app/SettingsWindow.h"

#include "app/Autostart.h"
#include "app/DeviceList.h"
#include "app/DeviceOptionUI.h"
#include "app/MainLanguage.h"
#include "app/ModelTable.h"
#include "devices/VelmoraUSBDevice.h"
#include "update/InstalledVersion.h"

namespace app {

std::vector<update::UpdateDeviceEntry> UpdateDeviceEntries(const DeviceList& devices) {
    std::vector<update::UpdateDeviceEntry> entries;
    // One entry is produced per list index, even when Entry returns null. Such an entry keeps
    // hasDevice false and default fields.
    for (int i = 0; i < devices.EntryCount(); ++i) {
        update::UpdateDeviceEntry e;
        e.entryIndex = i;
        CDeviceOptionUI* entry = devices.Entry(i);
        devices::CVelmoraUSBDevice* device = entry ? entry->GetDevice() : nullptr;
        e.hasDevice = device != nullptr;
        if (device) {
            // The page's model (a receiver's identity names the receiver).
            for (std::size_t m = 0; m < kModelTable.size(); ++m)
                if (device->GetDeviceFolderName() == QLatin1String(kModelTable[m].folderName))
                    e.modelRow = int(m);
            hid::CommandChannel& channel = device->Channel();
            e.channelOpened = channel.IsOpened();
            e.wireless = channel.IsWireless();
            e.connected = entry->IsConnected();
            // Both the wired and receiver versions are read whatever the connection type, and the
            // update module chooses between them.
            e.wiredVersion = channel.WiredInterface().Attributes().versionNumber;
            e.receiverVersion = channel.ReceiverInterface().Attributes().versionNumber;
        }
        entries.push_back(e);
    }
    return entries;
}

appearance::SetWndOptions MakeSetWndOptions(
    std::array<update::UpdateCandidate, update::kUpdateModelRows>& kept, const DeviceList& devices,
    int languageIndex, platform::WindowHandle mainWindow) {
    appearance::SetWndOptions options;
    update::BuildUpdateCandidates(kept, UpdateDeviceEntries(devices),
                                  int(update::GetInstalledVersion()));
    options.candidates = update::OfferedCandidates(kept);
    for (const LanguageEntry& entry : ReadLanguageList(LanguageListPath()))
        options.languageTextIds << entry.textId;
    // A negative language index selects the first language.
    options.languageIndex = languageIndex < 0 ? 0 : languageIndex;
    options.mainWindow = mainWindow;
    // The lambdas query the system when they are called rather than keeping a value from now.
    options.autostartEnabled = [] { return IsAutostartEnabled(); };
    options.setAutostart = [](bool on) { return SetAutostartEnabled(on); };
    return options;
}

}  // namespace app
