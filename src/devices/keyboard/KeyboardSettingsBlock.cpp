/*
 * Decode and Encode map each named field to its byte offset and copy the ranges of unknown meaning
 * through unchanged. A block that is decoded and encoded again therefore keeps every byte. The
 * array form of Encode fills a zeroed array through the span form. FirstOutOfRangeField checks the
 * four index fields against their counts.
 */
#include "devices/keyboard/KeyboardSettingsBlock.h"

#include "devices/keyboard/KeyboardLimits.h"

#include <algorithm>

namespace devices::keyboard {

namespace {

template <std::size_t N>
void CopyOut(std::span<const uint8_t, kSettingsBlockSize> b, std::size_t at,
             std::array<uint8_t, N>& to) {
    // The offset constants and their static_asserts keep at + N inside the 48 bytes; for example,
    // unknown26 covers bytes 26..47.
    std::copy_n(b.begin() + at, N, to.begin());
}

template <std::size_t N>
void CopyIn(std::span<uint8_t, kSettingsBlockSize> b, std::size_t at,
            const std::array<uint8_t, N>& from) {
    std::copy(from.begin(), from.end(), b.begin() + at);
}

}  // namespace

KeyboardSettingsBlock KeyboardSettingsBlock::Decode(
    std::span<const uint8_t, kSettingsBlockSize> b) {
    using namespace offset;
    KeyboardSettingsBlock s;
    s.activeProfile = b[kActiveProfile];
    s.effectId = b[kEffectId];
    s.brightness = b[kBrightness];
    s.inverseSpeed = b[kInverseSpeed];
    s.direction = b[kDirection];
    s.colourful = b[kColourful];
    s.red = b[kRed];
    s.green = b[kGreen];
    s.blue = b[kBlue];
    CopyOut(b, kUnknown9, s.unknown9);
    s.zero16 = b[kZero16];
    s.deviceValue17 = b[kDeviceValue17];
    s.zoneMode = b[kZoneMode];
    s.wFlag = b[kWFlag];
    s.rollover = b[kRollover];
    s.winLock = b[kWinLock];
    s.reportRate = b[kReportRate];
    CopyOut(b, kUnknown23, s.unknown23);
    s.customSlot = b[kCustomSlot];
    CopyOut(b, kUnknown26, s.unknown26);
    return s;
}

void KeyboardSettingsBlock::Encode(std::span<uint8_t, kSettingsBlockSize> b) const {
    using namespace offset;
    b[kActiveProfile] = activeProfile;
    b[kEffectId] = effectId;
    b[kBrightness] = brightness;
    b[kInverseSpeed] = inverseSpeed;
    b[kDirection] = direction;
    b[kColourful] = colourful;
    b[kRed] = red;
    b[kGreen] = green;
    b[kBlue] = blue;
    CopyIn(b, kUnknown9, unknown9);
    b[kZero16] = zero16;
    b[kDeviceValue17] = deviceValue17;
    b[kZoneMode] = zoneMode;
    b[kWFlag] = wFlag;
    b[kRollover] = rollover;
    b[kWinLock] = winLock;
    b[kReportRate] = reportRate;
    CopyIn(b, kUnknown23, unknown23);
    b[kCustomSlot] = customSlot;
    CopyIn(b, kUnknown26, unknown26);
}

SettingsBytes KeyboardSettingsBlock::Encode() const {
    // The span form writes all 48 bytes, so every byte of this zero start is overwritten.
    SettingsBytes bytes{};
    Encode(std::span<uint8_t, kSettingsBlockSize>(bytes));
    return bytes;
}

const char* KeyboardSettingsBlock::FirstOutOfRangeField() const {
    // The order of the checks decides which name is returned: brightness 7 with report rate 9
    // gives "brightness". Valid values run 0..4 for brightness and speed and 0..3 for report rate
    // and slot. activeProfile and effectId are not checked here.
    if (brightness >= kBrightnessCount)
        return "brightness";
    if (inverseSpeed >= kSpeedCount)
        return "speed";
    if (reportRate >= kReportRateCount)
        return "report rate";
    if (customSlot >= kCustomColorSlots)
        return "custom slot";
    return nullptr;
}

}  // namespace devices::keyboard
