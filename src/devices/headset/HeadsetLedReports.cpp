/*
 * Turns a light frame into the headset's LED colour bytes, then into its twelve output reports.
 * ColoursOfFrame maps each of the 13 lights to capped red, green and blue bytes. BuildLedReports
 * packs each channel into two reports per target, reusing one buffer so that some bytes carry from
 * one report into the next.
 */
#include "devices/headset/HeadsetLedReports.h"

#include <algorithm>

namespace devices::headset {

LedColours ColoursOfFrame(const light::LightFrame& frame) {
    LedColours c;
    for (int i = 0; i < kLedCount; ++i) {
        // The 247 limit caps each channel, so a full 255 is sent as 247.
        const light::Rgb rgb = light::DeviceColour(frame.Get(i), kLedChannelLimit);
        c.red[std::size_t(i)] = rgb.r;
        c.green[std::size_t(i)] = rgb.g;
        c.blue[std::size_t(i)] = rgb.b;
    }
    return c;
}

LedReports BuildLedReports(const LedColours& colours) {
    // Lights 0..6 fill bytes 4..10. Lights 7..12 fill only bytes 4..9, so byte 10 of a second-half
    // report still holds light 6 of the same channel: with red light 6 at 200, both second-half
    // red reports carry 200 there.
    constexpr std::size_t kFirstHalf = 7;
    const std::array<const std::array<uint8_t, kLedCount>*, 3> channels = {
        &colours.red, &colours.green, &colours.blue};
    LedReports reports{};
    // One buffer filled report after report, so byte 10 of a second half
    // is what the first half left there.
    LedReport buffer{};
    // 3 channels × 2 targets × 2 halves gives 12 reports, matching kLedReportCount.
    std::size_t n = 0;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const auto& light = *channels[c];
        for (uint8_t target : kLedTargets) {
            // Bytes 11..16 are never written and stay zero.
            buffer[0] = kLedReportId;
            buffer[1] = target;
            buffer[2] = kFirstHalfRegister[c];
            buffer[3] = 0;
            std::copy_n(light.begin(), kFirstHalf, buffer.begin() + 4);
            reports[n++] = buffer;
            // Only the register changes for the second half; bytes 0, 1 and 3 carry over.
            buffer[2] = kSecondHalfRegister[c];
            std::copy(light.begin() + kFirstHalf, light.end(), buffer.begin() + 4);
            reports[n++] = buffer;
        }
    }
    return reports;
}

}  // namespace devices::headset
