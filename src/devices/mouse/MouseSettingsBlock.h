// The mouse's settings block: 71 bytes per on-device profile, block n at
// settings address n x 128. Byte 0 of block 0 is the active on-device
// profile. Every byte has a named field below; Encode and Decode are exact
// inverses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace devices::mouse {

inline constexpr std::size_t kSettingsBlockSize = 71;
inline constexpr uint32_t kSettingsStride = 128;
inline constexpr int kDpiStageCount = 5;
inline constexpr int kReportRateCount = 5;
inline constexpr int kBrightnessCount = 5;
inline constexpr int kSpeedCount = 5;
// On-device profile numbers as the mouse reports them (4 bits).
inline constexpr int kOnDeviceProfileLimit = 16;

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
inline constexpr std::size_t kUnused9 = 9;
inline constexpr std::size_t kReportRate = 11;
inline constexpr std::size_t kCurrentDpiStage = 12;
inline constexpr std::size_t kUnused13 = 13;
inline constexpr std::size_t kDpiStages = 14;
inline constexpr std::size_t kDpiStageSize = 9;
inline constexpr std::size_t kScreenFlag = 59;
inline constexpr std::size_t kScreenWidth = 60;
inline constexpr std::size_t kScreenHeight = 62;
inline constexpr std::size_t kCorrectMinSq = 64;
inline constexpr std::size_t kCorrectPixThresh = 65;
inline constexpr std::size_t kUnused66 = 66;
}  // namespace offset

static_assert(offset::kDpiStages + kDpiStageCount * offset::kDpiStageSize == offset::kScreenFlag,
              "five 9-byte DPI stages end where the screen flag starts");
static_assert(offset::kScreenHeight + 2 == offset::kCorrectMinSq);
static_assert(offset::kUnused66 + 5 == kSettingsBlockSize, "bytes 66..70 close the block");

// One DPI stage as the block stores it (9 bytes, 16-bit values little-endian).
struct DpiStageBytes {
    uint8_t enabled = 0;     // +0
    uint8_t separateXY = 0;  // +1: X and Y indexes differ
    uint16_t dpiX = 0;       // +2: slider index of X
    uint16_t dpiY = 0;       // +4: slider index of Y
    uint8_t red = 0;         // +6: stage colour
    uint8_t green = 0;       // +7
    uint8_t blue = 0;        // +8
    friend bool operator==(const DpiStageBytes&, const DpiStageBytes&) = default;
};

struct MouseSettingsBlock {
    uint8_t activeProfile = 0;    // 0: active on-device profile (block 0 only)
    uint8_t effectId = 0;         // 1: light effect id of the supported list
    uint8_t brightness = 0;       // 2: brightness index 0..4
    uint8_t inverseSpeed = 0;     // 3: 4 - speed index
    uint8_t direction = 0;        // 4: effect direction
    uint8_t colourful = 0;        // 5: colourful flag
    uint8_t red = 0;              // 6: fixed colour
    uint8_t green = 0;            // 7
    uint8_t blue = 0;             // 8
    uint8_t unused9 = 0;          // 9: zero (cleared after every read)
    uint8_t unused10 = 0;         // 10: zero
    uint8_t reportRate = 0;       // 11: report-rate index 0..4
    uint8_t currentDpiStage = 0;  // 12: DPI stage in use 0..4
    uint8_t unused13 = 0;         // 13: zero
    std::array<DpiStageBytes, kDpiStageCount> stages{};  // 14..58
    uint8_t screenFlag = 0;             // 59: meaning unknown; the program writes 1
    uint16_t screenWidth = 0;           // 60-61: screen width in device pixels
    uint16_t screenHeight = 0;          // 62-63: screen height in device pixels
    uint8_t correctMinSq = 0;           // 64: sensor correction, "CorrectMinSq"
    uint8_t correctPixThresh = 0;       // 65: sensor correction, "CorrectPixThresh"
    std::array<uint8_t, 5> unused66{};  // 66..70: meaning unknown, zero

    static MouseSettingsBlock Decode(std::span<const uint8_t, kSettingsBlockSize> bytes);
    void Encode(std::span<uint8_t, kSettingsBlockSize> bytes) const;
    SettingsBytes Encode() const;

    // The first field a device may not answer with this value (brightness,
    // speed, report rate, DPI stage), or nullptr when all are in range.
    const char* FirstOutOfRangeField() const;

    friend bool operator==(const MouseSettingsBlock&, const MouseSettingsBlock&) = default;
};

}  // namespace devices::mouse
