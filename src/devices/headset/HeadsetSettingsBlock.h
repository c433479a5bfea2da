// The headset's settings block has the mousepad's layout: 21 bytes per
// on-device profile, read as the first 21 of 48 bytes at profile x 48 and
// written at profile x 64, byte 0 of block 0 the active on-device profile,
// bytes 9..20 going back as they were read. The headset answers profile
// numbers 0..4 only.
#pragma once

#include "devices/mousepad/MousepadSettingsBlock.h"

namespace devices::headset {

using mousepad::kBrightnessCount;
using mousepad::kReadBlockSize;
using mousepad::kReadStride;
using mousepad::kSettingsBlockSize;
using mousepad::kSpeedCount;
using mousepad::kWriteStride;
using mousepad::SettingsBytes;
namespace offset = mousepad::offset;
using HeadsetSettingsBlock = mousepad::MousepadSettingsBlock;

// Profile numbers the headset may answer (0..4, like brightness and speed).
inline constexpr int kOnDeviceProfileCount = 5;

}  // namespace devices::headset
