// The headset's command groups over a command channel: bytes in, bytes
// out, no widgets and no files. Results are the codes of the command set
// (1 done, 0 nothing done, negative codes of hid/Commands.h) or
// kBadDeviceValue when the headset answered a value out of range.
#pragma once

#include "devices/headset/HeadsetSettingsBlock.h"
#include "hid/Commands.h"

namespace devices::headset {

// The active on-device profile p (settings byte 0, 0..4) and the first 21
// of the 48 bytes at p x 48, with byte 0 set to p. Nothing is given back
// unless both reads succeed and every field is in range (`badField` names
// the first that is not).
int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField = nullptr);

// BeginAccess, the 21 bytes at profile x 64, EndAccess; 0 (nothing sent)
// for a profile outside 0..4.
int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block);

}  // namespace devices::headset
