/*
 * Converts between the 21 raw settings bytes and named fields at the positions given by offset.
 * Bytes 0..8 map to one field each, and bytes 9..20 are copied through unchanged, so Encode after
 * Decode gives back the same 21 bytes. FirstOutOfRangeField checks only brightness and
 * inverseSpeed.
 */
#include "devices/mousepad/MousepadSettingsBlock.h"

#include <algorithm>

namespace devices::mousepad {

MousepadSettingsBlock MousepadSettingsBlock::Decode(
    std::span<const uint8_t, kSettingsBlockSize> b) {
    using namespace offset;
    MousepadSettingsBlock s;
    s.activeProfile = b[kActiveProfile];
    s.effectId = b[kEffect];
    s.brightness = b[kBrightness];
    s.inverseSpeed = b[kSpeed];
    s.direction = b[kDirection];
    s.colourful = b[kColourful];
    s.red = b[kRed];
    s.green = b[kGreen];
    s.blue = b[kBlue];
    std::copy_n(b.begin() + kKept, kKeptSize, s.kept.begin());
    return s;
}

SettingsBytes MousepadSettingsBlock::Encode() const {
    using namespace offset;
    SettingsBytes b{};
    b[kActiveProfile] = activeProfile;
    b[kEffect] = effectId;
    b[kBrightness] = brightness;
    b[kSpeed] = inverseSpeed;
    b[kDirection] = direction;
    b[kColourful] = colourful;
    b[kRed] = red;
    b[kGreen] = green;
    b[kBlue] = blue;
    std::copy(kept.begin(), kept.end(), b.begin() + kKept);
    return b;
}

const char* MousepadSettingsBlock::FirstOutOfRangeField() const {
    // Brightness is checked first, so a block with brightness 7 and speed byte 6 reports only
    // "brightness".
    if (brightness >= kBrightnessCount)
        return "brightness";
    if (inverseSpeed >= kSpeedCount)
        return "speed";
    return nullptr;
}

}  // namespace devices::mousepad
