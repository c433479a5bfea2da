// The keyboard's keys: the UI key table (the default action that identifies
// each page key in the keyboard's key table), and the maps of a connection
// from UI key to device key position and to LED position.
//
// The maps are built once per connection and replaced whole: readers hold a
// shared pointer to the maps they started with, so nothing is edited under
// them.
#pragma once

#include "devices/KeyPositions.h"
#include "devices/keyboard/KeyboardLimits.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace devices::keyboard {

// UI key indexes 0..125 have a row in the UI key table; 126..169 have no key.
inline constexpr int kUiKeyCount = 126;
// UI key and light indexes of a keyboard page.
inline constexpr int kMapSize = 170;
// UI key 110 is the layer (Fn) key.
inline constexpr int kLayerKey = 110;
inline constexpr char kKeyMapFileName[] = "KeyMap.json";

// The UI key table; indexes 18, 19, 20 and 104 have no key.
const std::array<KeyIdentity, kUiKeyCount>& UiKeyTable();
// The table with the keyboard's "no position" value (255).
KeyMapRules KeyboardKeyRules();

struct KeyboardMaps {
    KeyPositions keyPosition = KeyPositions(kMapSize, kNoPosition);  // UI key -> key position
    std::vector<uint8_t> ledPosition = std::vector<uint8_t>(kMapSize, kNoPosition);  // -> LED

    bool OnDevice(int key) const {
        return key >= 0 && key < kMapSize && keyPosition[std::size_t(key)] != kNoPosition;
    }
    // The UI key at a device key position; -1 when no mapped key has it.
    int KeyAtPosition(int position) const;
};

// The maps from the key positions of the UI keys (kUiKeyCount or more
// entries; the rest stay 255) and the keyboard's LED table (one LED position
// per device key position): LED map [j] = LED table [key map [j]] for every
// mapped key whose position is inside the LED table.
KeyboardMaps BuildMaps(const KeyPositions& positions, std::span<const uint8_t> ledTable);

}  // namespace devices::keyboard
