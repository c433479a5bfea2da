/*
 * Holds the fixed table of default actions that identifies each of the 126 UI keys, and builds the
 * per-connection maps from UI key to device key position and to LED position. UiKeyTable and
 * KeyboardKeyRules both hand out the same constexpr table, the latter paired with the "no
 * position" value. BuildMaps fills a fresh KeyboardMaps from a key position list and an LED table.
 * KeyAtPosition does the reverse lookup from device position to UI key.
 */
#include "devices/keyboard/KeyboardKeyMap.h"

namespace devices::keyboard {

namespace {

// A plain key: action type 0x20 with value 1 = 0 and value 2 = the HID
// keyboard usage.
constexpr KeyIdentity U(uint8_t usage) {
    return {0x20, 0x00, usage, true};
}
// Rows built this way are marked not present, so RebuildKeyInfoList skips them.
constexpr KeyIdentity None() {
    return {0, 0, 0, false};
}

// Row k identifies UI key k, so inserting or removing a row shifts every later key. This includes
// their key map indexes and kLayerKey. Rows with type 0xA0 or 0xD0, or with type 0x20 and a
// nonzero value 1, identify keys that are not plain usages.
constexpr std::array<KeyIdentity, kUiKeyCount> kUiKeys = {{
    U(0x29),
    U(0x3A),
    U(0x3B),
    U(0x3C),
    U(0x3D),
    U(0x3E),
    U(0x3F),
    U(0x40),
    U(0x41),
    U(0x42),
    U(0x43),
    U(0x44),
    U(0x45),
    U(0x46),
    U(0x47),
    U(0x48),
    {0xA0, 0x1B, 0x00, true},
    {0xA0, 0x24, 0x00, true},
    None(),
    None(),
    None(),
    U(0x35),
    U(0x1E),
    U(0x1F),
    U(0x20),
    U(0x21),
    U(0x22),
    U(0x23),
    U(0x24),
    U(0x25),
    U(0x26),
    U(0x27),
    U(0x2D),
    U(0x2E),
    U(0x2A),
    U(0x49),
    U(0x4A),
    U(0x4B),
    U(0x53),
    U(0x54),
    U(0x55),
    U(0x56),
    U(0x2B),
    U(0x14),
    U(0x1A),
    U(0x08),
    U(0x15),
    U(0x17),
    U(0x1C),
    U(0x18),
    U(0x0C),
    U(0x12),
    U(0x13),
    U(0x2F),
    U(0x30),
    U(0x31),
    U(0x4C),
    U(0x4D),
    U(0x4E),
    U(0x5F),
    U(0x60),
    U(0x61),
    U(0x32),
    U(0x39),
    U(0x04),
    U(0x16),
    U(0x07),
    U(0x09),
    U(0x0A),
    U(0x0B),
    U(0x0D),
    U(0x0E),
    U(0x0F),
    U(0x33),
    U(0x34),
    U(0x28),
    U(0x5C),
    U(0x5D),
    U(0x5E),
    U(0x8A),
    U(0x8B),
    U(0x90),
    U(0x91),
    U(0x88),
    {0x20, 0x02, 0x00, true},
    U(0x1D),
    U(0x1B),
    U(0x06),
    U(0x19),
    U(0x05),
    U(0x11),
    U(0x10),
    U(0x36),
    U(0x37),
    U(0x38),
    {0x20, 0x20, 0x00, true},
    U(0x52),
    U(0x59),
    U(0x5A),
    U(0x5B),
    U(0x87),
    U(0x89),
    U(0x64),
    U(0x85),
    None(),
    {0x20, 0x01, 0x00, true},
    {0x20, 0x08, 0x00, true},
    {0x20, 0x04, 0x00, true},
    U(0x2C),
    {0x20, 0x40, 0x00, true},
    {0xA0, 0x01, 0x00, true},
    U(0x65),
    {0x20, 0x10, 0x00, true},
    U(0x50),
    U(0x51),
    U(0x4F),
    U(0x62),
    U(0x63),
    U(0x58),
    U(0x57),
    {0xD0, 0xA2, 0x01, true},
    {0xD0, 0xA2, 0x02, true},
    {0xD0, 0xA2, 0x03, true},
    {0xD0, 0xA2, 0x04, true},
    {0xD0, 0xA2, 0x05, true},
    {0x20, 0x80, 0x00, true},
}};

}  // namespace

// Returns a reference to the static table, so it stays valid for the whole program.
const std::array<KeyIdentity, kUiKeyCount>& UiKeyTable() {
    return kUiKeys;
}

KeyMapRules KeyboardKeyRules() {
    return {kUiKeys, kNoPosition};
}

int KeyboardMaps::KeyAtPosition(int position) const {
    // Positions outside 0..kNoPosition-1 return -1 at once, so kNoPosition never matches an
    // unmapped key. Otherwise a linear search runs over every entry, and the lowest UI key holding
    // the position wins.
    if (position < 0 || position >= kNoPosition)
        return -1;
    for (std::size_t k = 0; k < keyPosition.size(); ++k)
        if (keyPosition[k] == position)
            return int(k);
    return -1;
}

KeyboardMaps BuildMaps(const KeyPositions& positions, std::span<const uint8_t> ledTable) {
    KeyboardMaps maps;
    // Positions past kMapSize are ignored, and a short list leaves the remaining keys at
    // kNoPosition. For example, positions[5] = 12 with a 100-entry LED table gives ledPosition[5]
    // = ledTable[12]. A position of 120 is kept in keyPosition, but its ledPosition stays
    // kNoPosition, so OnDevice is true while the key has no LED.
    for (std::size_t k = 0; k < positions.size() && k < std::size_t(kMapSize); ++k) {
        const uint8_t p = positions[k];
        maps.keyPosition[k] = p;
        if (p != kNoPosition && p < ledTable.size())
            maps.ledPosition[k] = ledTable[p];
    }
    return maps;
}

}  // namespace devices::keyboard
