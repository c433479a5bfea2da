// What the main window hands to the settings window: the update candidates
// derived from its device list, the language list, starting with the
// desktop.
#pragma once

#include "appearance/SetWnd.h"
#include "update/UpdateModel.h"

#include <array>
#include <vector>

namespace app {

class DeviceList;

// One description per device list entry, for BuildUpdateCandidates.
std::vector<update::UpdateDeviceEntry> UpdateDeviceEntries(const DeviceList& devices);

// The settings window's options: the offered candidates (refreshed in
// `kept`), the language list with `languageIndex` selected, the main
// window as the receiver of its messages, and the autostart entry.
appearance::SetWndOptions MakeSetWndOptions(
    std::array<update::UpdateCandidate, update::kUpdateModelRows>& kept, const DeviceList& devices,
    int languageIndex, platform::WindowHandle mainWindow);

}  // namespace app
