/*
 * Prepares key assignments and macros for writing to the device. DistinctMacros turns the macro
 * indexes that on-device keys use into a compact slot list. PutKeyActions writes each key's action
 * with its macro index replaced by that slot, and ReadMacroRecords loads the events for the same
 * list, in the same order. The whole macro image then goes to the device in one access group, or
 * is refused when it exceeds the device memory.
 */
#include "devices/KeyMacros.h"

#include "devices/AccessGroup.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileList.h"

#include <algorithm>

namespace devices {

namespace {
// The two action group values treated as macro actions; code1 of such an action holds the macro
// index.
constexpr uint8_t kMacroActionA = 0x70;
constexpr uint8_t kMacroActionB = 0x71;

// Keys beyond the position table count as not on the device.
bool OnDevice(const KeyPositions& positions, std::size_t key, uint8_t noPosition) {
    return key < positions.size() && positions[key] != noPosition;
}
}  // namespace

bool IsMacroAction(const profiles::KeyAction& a) {
    return a.group == kMacroActionA || a.group == kMacroActionB;
}

bool ResetMissingMacros(KeyTable& keys, int macroCount) {
    bool reset = false;
    for (profiles::KeyAssignmentEntry& e : keys)
        if (IsMacroAction(e.current) && e.current.code1 >= macroCount) {
            e.current = e.defaultAction;
            reset = true;
        }
    return reset;
}

// Example: on-device keys using macros 4, 1, 4 give {4, 1}, so macro 4 takes slot 0 and macro 1
// takes slot 1. Keys that are not on the device are ignored even when they use a macro.
std::vector<int> DistinctMacros(const KeyTable& keys, const KeyPositions& positions,
                                uint8_t noPosition, int macroCount) {
    std::vector<int> macros;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!OnDevice(positions, k, noPosition))
            continue;
        const profiles::KeyAction& a = keys[k].current;
        if (!IsMacroAction(a) || a.code1 >= macroCount)
            continue;
        if (std::find(macros.begin(), macros.end(), int(a.code1)) == macros.end())
            macros.push_back(a.code1);
    }
    return macros;
}

void PutKeyActions(std::vector<uint8_t>& image, const KeyTable& keys, const KeyPositions& positions,
                   uint8_t noPosition, int macroCount, const std::vector<int>& macros) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!OnDevice(positions, k, noPosition))
            continue;
        // Three bytes per position. Position 5 writes bytes 15 to 17, so an 18-byte image takes it
        // but skips position 6.
        const std::size_t at = std::size_t(positions[k]) * 3;
        if (at + 2 >= image.size())
            continue;
        profiles::KeyAction a = keys[k].current;
        if (IsMacroAction(a)) {
            if (a.code1 < macroCount)
                a.code1 =
                    uint8_t(std::find(macros.begin(), macros.end(), int(a.code1)) - macros.begin());
            else
                a = keys[k].defaultAction;
        }
        image[at] = a.group;
        image[at + 1] = a.code1;
        image[at + 2] = a.code2;
    }
}

// One record per requested index, even an empty one, so record k still matches slot k.
std::vector<EventList> ReadMacroRecords(const QString& userFolder,
                                        const std::vector<QString>& guids,
                                        const std::vector<int>& macroIndexes) {
    std::vector<EventList> records;
    for (int index : macroIndexes) {
        EventList events;
        if (index >= 0 && index < int(guids.size()) && !userFolder.isEmpty() &&
            profiles::ProfileList::IsSafeUuid(guids[std::size_t(index)])) {
            const Json::Value doc = profiles::readjsonFile(userFolder + guids[std::size_t(index)] +
                                                           QStringLiteral(".mac"));
            if (doc.isObject() && doc["Events"].isArray())
                for (const Json::Value& e : doc["Events"])
                    events.push_back(profiles::ToMacroEventRecord(e));
        }
        records.push_back(std::move(events));
    }
    return records;
}

int WriteMacroImage(hid::CommandChannel& channel, std::span<const uint8_t> image) {
    // An empty image returns kNothingDone without opening an access group.
    if (image.empty())
        return kNothingDone;
    AccessGroup access(channel);
    int r = access.Begin();
    if (r == hid::kResultOk)
        r = hid::WriteMacroData(channel, image.data(), image.size());
    // Finish receives the result of Begin or of the write, so the access group is closed even
    // after a failure.
    return access.Finish(r);
}

int DownloadMacroRecords(hid::CommandChannel& channel, const std::vector<EventList>& records,
                         std::size_t memoryBytes) {
    const std::size_t size = EventImageSize(records);
    // Example: 1030 bytes against 1024 of memory gives (6 / 4) + 1 = 2.
    if (size > memoryBytes)
        return int((size - memoryBytes) / 4 + 1);
    const auto image = BuildEventImage(records);
    if (!image)
        return kTransferFailed;
    return WriteMacroImage(channel, *image) == kDone ? 0 : kTransferFailed;
}

}  // namespace devices
