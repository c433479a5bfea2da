/*
 * Holds the fixed table of four update rows and turns the main window's device list into update
 * candidates: each candidate is a table row plus the local version it is compared against. Three
 * rows are device firmware and the last is the program. BuildUpdateCandidates refreshes a kept
 * array in place, so a version survives between calls unless an entry changes it.
 * OfferedCandidates then drops the rows whose local version is 0. The program row takes the
 * installed version passed in.
 */
#include "update/UpdateModel.h"

#include "update/InstalledVersion.h"

namespace update {

const std::array<UpdateModelRow, kUpdateModelRows>& UpdateModelTable() {
    // Built once on the first call, so the program row's version text is fixed from then on. An
    // entry's modelRow indexes this array directly, so the row order must not change.
    static const std::array<UpdateModelRow, kUpdateModelRows> table = {{
        {1, 1, "BRIXEL", "RX41M", "MS", "MS", {}},
        {1, 1, "BRIXEL", "RX41K", "KB", "KB", {}},
        {2, 1, "BRIXEL", "RX39K_1", "PT77", "PT77", {}},
        {kKindProgram, 1, "BRIXEL", "ALL", "PT77_BQ2_BQ3", "AP", InstalledVersionText()},
    }};
    return table;
}

std::array<UpdateCandidate, kUpdateModelRows> InitialUpdateCandidates() {
    std::array<UpdateCandidate, kUpdateModelRows> candidates;
    for (int i = 0; i < kUpdateModelRows; ++i)
        candidates[i].row = UpdateModelTable()[i];
    return candidates;
}

void BuildUpdateCandidates(std::array<UpdateCandidate, kUpdateModelRows>& kept,
                           const std::vector<UpdateDeviceEntry>& entries, int installedVersion) {
    // Copying the rows back restores a flag that an earlier wireless entry set to -1, while the
    // local versions keep their previous values.
    for (int i = 0; i < kUpdateModelRows; ++i)
        kept[i].row = UpdateModelTable()[i];
    for (const UpdateDeviceEntry& entry : entries) {
        if (!entry.hasDevice) {
            // An entry without a device clears the candidate at its list position, not at a model
            // row; a position outside 0..3 is ignored.
            if (entry.entryIndex >= 0 && entry.entryIndex < kUpdateModelRows)
                kept[entry.entryIndex].localVersion = 0;
            continue;
        }
        if (entry.modelRow < 0 || entry.modelRow >= kUpdateModelRows)
            continue;
        UpdateCandidate& candidate = kept[entry.modelRow];
        // A wireless entry that is not connected matches no branch, so the version from an earlier
        // call stays.
        if (!entry.channelOpened) {
            candidate.localVersion = 0;
        } else if (!entry.wireless) {
            candidate.localVersion = entry.wiredVersion;
        } else if (entry.connected) {
            candidate.localVersion = entry.receiverVersion;
            // The -1 flag ends up as the last field of the key that BuildAppKey sends.
            candidate.row.flag = -1;
        }
    }
    // The headset's model row shares its index with the program row, so the
    // program's version always wins there.
    kept[kProgramRow].localVersion = std::uint32_t(installedVersion > 0 ? installedVersion : 0);
}

std::vector<UpdateCandidate> OfferedCandidates(
    const std::array<UpdateCandidate, kUpdateModelRows>& kept) {
    std::vector<UpdateCandidate> offered;
    for (const UpdateCandidate& c : kept)
        if (c.localVersion != 0)
            offered.push_back(c);
    return offered;
}

}  // namespace update
