// Sizes of the keyboard's memories and buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devices::keyboard {

// Per-key colour slots of the custom lighting mode (effect 19): the skin's
// group choice, the device and the virtual keyboard use this one number.
inline constexpr int kCustomColorSlots = 4;
// One slot: red, green, blue per LED position 0..127 (commands 0x0A/0x0B).
inline constexpr std::size_t kCustomColorImageSize = 384;
// Keys the block length allows (3 bytes each in at most 512 bytes).
inline constexpr int kMaxDeviceKeys = 170;
// The streaming buffer: red, green, blue per LED position 0..169.
inline constexpr std::size_t kStreamBufferSize = 512;
// The LED map's value for a key without an LED, and the key map's for a UI
// key the keyboard does not have.
inline constexpr uint8_t kNoPosition = 255;
// Every slot's address fits the 16-bit address field.
static_assert(kCustomColorSlots * kCustomColorImageSize <= 0x10000);

}  // namespace devices::keyboard
