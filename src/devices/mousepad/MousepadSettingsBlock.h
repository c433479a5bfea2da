// The mousepad's settings block: 21 bytes per on-device profile, read as
// the first 21 of 48 bytes at profile x 48 and written at profile x 64.
// Byte 0 of block 0 is the active on-device profile. Bytes 9..20 have no
// known meaning and go back as they were read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace devices::mousepad {

inline constexpr std::size_t kSettingsBlockSize = 21;
inline constexpr std::size_t kReadBlockSize = 48;
inline constexpr uint32_t kReadStride = 48;
inline constexpr uint32_t kWriteStride = 64;
inline constexpr int kBrightnessCount = 5;
inline constexpr int kSpeedCount = 5;
// On-device profile numbers as the mousepad reports them (4 bits).
inline constexpr int kOnDeviceProfileLimit = 16;

using SettingsBytes = std::array<uint8_t, kSettingsBlockSize>;

namespace offset {
inline constexpr std::size_t kActiveProfile = 0;
inline constexpr std::size_t kEffect = 1;
inline constexpr std::size_t kBrightness = 2;
inline constexpr std::size_t kSpeed = 3;
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kColourful = 5;
inline constexpr std::size_t kRed = 6;
inline constexpr std::size_t kGreen = 7;
inline constexpr std::size_t kBlue = 8;
inline constexpr std::size_t kKept = 9;
inline constexpr std::size_t kKeptSize = 12;
}  // namespace offset

static_assert(offset::kKept + offset::kKeptSize == kSettingsBlockSize,
              "bytes 9..20 close the block");
static_assert(kSettingsBlockSize <= kReadBlockSize && kSettingsBlockSize <= kWriteStride);

// The block as the mousepad holds it. Byte 1 is an effect id of the
// supported list and byte 3 is 4 - speed index.
struct MousepadSettingsBlock {
    uint8_t activeProfile = 0;                      // 0: active on-device profile (block 0 only)
    uint8_t effectId = 0;                           // 1: light effect id
    uint8_t brightness = 0;                         // 2: brightness index 0..4
    uint8_t inverseSpeed = 0;                       // 3: 4 - speed index
    uint8_t direction = 0;                          // 4: effect direction
    uint8_t colourful = 0;                          // 5: colourful flag
    uint8_t red = 0;                                // 6: fixed colour
    uint8_t green = 0;                              // 7
    uint8_t blue = 0;                               // 8
    std::array<uint8_t, offset::kKeptSize> kept{};  // 9..20: as read

    static MousepadSettingsBlock Decode(std::span<const uint8_t, kSettingsBlockSize> bytes);
    SettingsBytes Encode() const;
    // The first field the mousepad may not answer with its value
    // (brightness, speed), or nullptr.
    const char* FirstOutOfRangeField() const;

    friend bool operator==(const MousepadSettingsBlock&, const MousepadSettingsBlock&) = default;
};

}  // namespace devices::mousepad
