// What the update check asks about: the built-in update model table (one
// row per device model with firmware, and the program itself) and the
// update candidates the main window derives from its device list.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace update {

// Row kinds: firmware of a device model (1, 2) or the program itself (0).
inline constexpr int kKindProgram = 0;

struct UpdateModelRow {
    int kind = 0;
    int flag = 1;
    QString vendor;
    QString modelCode;
    QString typeCode;
    QString shortName;
    QString versionText;  // only the program row has one
};

inline constexpr int kUpdateModelRows = 4;
// Index of the program's row (the last).
inline constexpr int kProgramRow = 3;

// The four rows; the program row's version text is the installed version.
const std::array<UpdateModelRow, kUpdateModelRows>& UpdateModelTable();

// A row plus the local version it is compared against (0: nothing local).
struct UpdateCandidate {
    UpdateModelRow row;
    std::uint32_t localVersion = 0;

    bool IsProgram() const { return row.kind == kKindProgram; }
};

// What BuildUpdateCandidates needs of one device list entry.
struct UpdateDeviceEntry {
    int entryIndex = 0;      // position in the device list
    bool hasDevice = false;  // the entry has a device object
    int modelRow = -1;       // the device's model row (0 mouse, 1 keyboard, 2 mousepad, 3 headset)
    bool channelOpened = false;
    bool wireless = false;              // opened through the receiver
    bool connected = false;             // the entry shows the device as connected
    std::uint16_t wiredVersion = 0;     // HID version number of the wired interface
    std::uint16_t receiverVersion = 0;  // HID version number of the receiver interface
};

// The candidates the main window keeps between openings of the settings
// window, one per model row, all local versions 0 at first.
std::array<UpdateCandidate, kUpdateModelRows> InitialUpdateCandidates();

// Refreshes the kept candidates from the device list: rows' kinds, flags
// and texts are copied again; each entry's device sets its model's local
// version (0 when its channel is closed, the wired version when wired, the
// receiver version and flag -1 when wireless and connected, unchanged when
// wireless and not connected); an entry without a device clears the
// candidate of its own index; the program row gets `installedVersion`.
void BuildUpdateCandidates(std::array<UpdateCandidate, kUpdateModelRows>& kept,
                           const std::vector<UpdateDeviceEntry>& entries, int installedVersion);

// The candidates offered to the settings window: those with a local
// version, in table order.
std::vector<UpdateCandidate> OfferedCandidates(
    const std::array<UpdateCandidate, kUpdateModelRows>& kept);

}  // namespace update
