// Where each page key sits in a device's key table, and how the program
// keeps that knowledge between connections in the device's user folder.
//
// A key is recognised by its default action (type, value 1, value 2) in the
// key table read from the device. Once a key is remapped its default action
// is gone from the table (or, worse, sits at another key's position), so a
// map that was complete once is stored and used at every later connection.
// Mouse and keyboard share these rules; each family gives its key table and
// its "no position" value.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace devices {

// UI key -> device key position, or the family's "no position" value.
using KeyPositions = std::vector<uint8_t>;

// The default action that identifies one UI key; `present` is false for a
// UI index that has no key.
struct KeyIdentity {
    uint8_t type = 0;
    uint8_t value1 = 0;
    uint8_t value2 = 0;
    bool present = true;
};

struct KeyMapRules {
    std::span<const KeyIdentity> keys;  // one per UI key
    uint8_t noPosition = 170;           // what the map holds for "not on this device"
};

// Where a connection's map came from.
enum class KeyMapSource { Stored, Matched, Partial };

// For each UI key the first device position whose three table bytes equal
// its default action; noPosition where none does. A position is given to one
// key only.
KeyPositions MatchKeyPositions(const KeyMapRules& rules, std::span<const uint8_t> keyTable);

// Complete: every present UI key has a position, or (with a device key count
// above 0) every device position belongs to a UI key.
bool IsCompleteKeyMap(const KeyMapRules& rules, const KeyPositions& positions,
                      int deviceKeyCount = 0);

// A stored map, checked against the device's key count: one entry per UI
// key, positions below the count or noPosition, no position twice, no
// position for a UI index without a key. Empty when missing or unusable.
KeyPositions LoadKeyMap(const KeyMapRules& rules, const QString& path, int deviceKeyCount);
bool SaveKeyMap(const QString& path, const KeyPositions& positions, int deviceKeyCount);

// The map for a key table just read: the stored map when there is a usable
// one; otherwise the matched map, stored when complete; otherwise what
// matched.
KeyPositions ResolveKeyMap(const KeyMapRules& rules, std::span<const uint8_t> keyTable,
                           int deviceKeyCount, const QString& storedPath,
                           KeyMapSource* source = nullptr);

}  // namespace devices
