// The headset's LEDs: 13 lights, each streamed as red, green and blue bytes
// in twelve 17-byte output reports (two targets, two halves per colour
// channel). Bytes only; HeadsetLedStreamer sends them.
#pragma once

#include "devices/light/LightFrame.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace devices::headset {

inline constexpr int kLedCount = 13;
inline constexpr std::size_t kLedReportLength = 17;
inline constexpr int kLedReportCount = 12;
// The headset takes at most this value in a colour channel.
inline constexpr uint8_t kLedChannelLimit = 247;
inline constexpr uint8_t kLedReportId = 0xFF;
inline constexpr uint8_t kLedTargets[2] = {0x22, 0x44};
// Registers of the first (lights 0..6) and second (7..12) half of each
// channel: red, green, blue.
inline constexpr uint8_t kFirstHalfRegister[3] = {0xAA, 0xAB, 0xAC};
inline constexpr uint8_t kSecondHalfRegister[3] = {0xAD, 0xAE, 0xAF};

// The colour bytes of the 13 LEDs, one array per channel.
struct LedColours {
    std::array<uint8_t, kLedCount> red{};
    std::array<uint8_t, kLedCount> green{};
    std::array<uint8_t, kLedCount> blue{};
    friend bool operator==(const LedColours&, const LedColours&) = default;
};

using LedReport = std::array<uint8_t, kLedReportLength>;
using LedReports = std::array<LedReport, kLedReportCount>;

// Each light's colour x level / 256, limited to 247; lights the frame does
// not have are dark.
LedColours ColoursOfFrame(const light::LightFrame& frame);

// The twelve reports in order: for red, green, blue in turn, target 0x22
// first half, 0x22 second half, 0x44 first half, 0x44 second half. A
// report: 0xFF, target, register, 0, data in bytes 4..10, zeros after. A
// second half carries lights 7..12 in bytes 4..9 and keeps byte 10 of the
// report before it (the headset has always been sent it that way).
LedReports BuildLedReports(const LedColours& colours);

}  // namespace devices::headset
