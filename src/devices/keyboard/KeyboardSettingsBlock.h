// The keyboard's settings block: 48 bytes per on-device profile, block n at
// settings address n x 48; byte 0 of block 0 is the active on-device
// profile. Every byte has a named field; bytes whose meaning is not known
// are kept as read and written back unchanged. Encode and Decode are exact
// inverses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace devices::keyboard {

inline constexpr std::size_t kSettingsBlockSize = 48;
inline constexpr uint32_t kSettingsStride = 48;
inline constexpr int kBrightnessCount = 5;
inline constexpr int kSpeedCount = 5;
inline constexpr int kReportRateCount = 4;
// On-device profile numbers as the keyboard reports them (4 bits).
inline constexpr int kOnDeviceProfileLimit = 16;
// Effect byte of the two effects the program streams (29 music, 30 external
// colour).
inline constexpr uint8_t kHostDrivenEffect = 0xFE;

using SettingsBytes = std::array<uint8_t, kSettingsBlockSize>;

// Byte offsets of the fields.
namespace offset {
inline constexpr std::size_t kActiveProfile = 0;
inline constexpr std::size_t kEffectId = 1;
inline constexpr std::size_t kBrightness = 2;
inline constexpr std::size_t kInverseSpeed = 3;
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kColourful = 5;
inline constexpr std::size_t kRed = 6;
inline constexpr std::size_t kGreen = 7;
inline constexpr std::size_t kBlue = 8;
inline constexpr std::size_t kUnknown9 = 9;
inline constexpr std::size_t kZero16 = 16;
inline constexpr std::size_t kDeviceValue17 = 17;
inline constexpr std::size_t kZoneMode = 18;
inline constexpr std::size_t kWFlag = 19;
inline constexpr std::size_t kRollover = 20;
inline constexpr std::size_t kWinLock = 21;
inline constexpr std::size_t kReportRate = 22;
inline constexpr std::size_t kUnknown23 = 23;
inline constexpr std::size_t kCustomSlot = 25;
inline constexpr std::size_t kUnknown26 = 26;
}  // namespace offset

static_assert(offset::kUnknown9 + 7 == offset::kZero16, "bytes 9..15 are not known");
static_assert(offset::kUnknown23 + 2 == offset::kCustomSlot, "bytes 23 and 24 are not known");
static_assert(offset::kUnknown26 + 22 == kSettingsBlockSize, "bytes 26..47 close the block");
static_assert(kOnDeviceProfileLimit * kSettingsStride <= 0x10000,
              "every block of a 4-bit profile number has a 16-bit address");

struct KeyboardSettingsBlock {
    uint8_t activeProfile = 0;          // 0: active on-device profile (block 0 only)
    uint8_t effectId = 0;               // 1: effect id of the supported list; 0xFE streamed
    uint8_t brightness = 0;             // 2: brightness index 0..4
    uint8_t inverseSpeed = 0;           // 3: 4 - speed index
    uint8_t direction = 0;              // 4: effect direction
    uint8_t colourful = 0;              // 5: colourful flag
    uint8_t red = 0;                    // 6: fixed colour
    uint8_t green = 0;                  // 7
    uint8_t blue = 0;                   // 8
    std::array<uint8_t, 7> unknown9{};  // 9..15: meaning unknown, kept
    uint8_t zero16 = 0;                 // 16: written as 0
    uint8_t deviceValue17 = 0;          // 17: the second value of the keyboard's 0x11xx usage, kept
    uint8_t zoneMode = 0;               // 18: sub-mode of effect 17 ("ZZCCLedMode")
    uint8_t wFlag = 0;                  // 19: the "wflag" option (meaning not given)
    uint8_t rollover = 0;               // 20: key-rollover flag
    uint8_t winLock = 0;                // 21: Win-key lock
    uint8_t reportRate = 0;             // 22: report-rate index 0..3
    std::array<uint8_t, 2> unknown23{};   // 23, 24: meaning unknown, kept
    uint8_t customSlot = 0;               // 25: per-key colour slot of effect 19
    std::array<uint8_t, 22> unknown26{};  // 26..47: meaning unknown, kept

    static KeyboardSettingsBlock Decode(std::span<const uint8_t, kSettingsBlockSize> bytes);
    void Encode(std::span<uint8_t, kSettingsBlockSize> bytes) const;
    SettingsBytes Encode() const;

    // The first field a keyboard may not answer with this value (brightness,
    // speed, report rate, custom slot), or nullptr. The effect id is checked
    // against the supported list by the device.
    const char* FirstOutOfRangeField() const;

    friend bool operator==(const KeyboardSettingsBlock&, const KeyboardSettingsBlock&) = default;
};

}  // namespace devices::keyboard
