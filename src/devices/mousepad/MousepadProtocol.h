// The mousepad's command groups over a command channel: bytes in, bytes
// out, no widgets and no files. Results are the codes of the command set
// (1 done, 0 nothing done, negative codes of hid/Commands.h) or
// kBadDeviceValue when the mousepad answered a value out of range.
#pragma once

#include "devices/mousepad/MousepadSettingsBlock.h"
#include "hid/Commands.h"

#include <array>
#include <cstdint>

namespace devices::mousepad {

// BeginAccess, the information block, EndAccess.
int ReadInformation(hid::CommandChannel& channel,
                    std::array<uint8_t, hid::kDeviceInfoLength>* info);

// The active on-device profile (settings byte 0, below 16) and the first 21
// of the 48 bytes at profile x 48. Nothing is given back unless both reads
// succeed and the block's fields are in range (`badField` names the first
// that is not).
int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField = nullptr);

// BeginAccess, the 21 bytes at profile x 64, EndAccess.
int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block);


}  // namespace devices::mousepad
