// The mouse's command groups over a command channel: bytes in, bytes out,
// no widgets and no files. Every function returns the result code of the
// command set (1 done, 0 channel closed or device absent behind its
// receiver, negative codes of hid/Commands.h) or kBadDeviceValue when the
// mouse answered a value out of range. Groups that begin an access end it
// on every path.
#pragma once

#include "devices/SettingsAccess.h"
#include "devices/mouse/MouseSettingsBlock.h"
#include "hid/Commands.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace devices::mouse {

// Keys the block length allows (3 bytes each in at most 512 bytes).
inline constexpr int kMaxDeviceKeys = 170;
// The slider index range the program accepts from a mouse.
inline constexpr int kMaxDpiIndex = 4096;

// The information block (34 bytes) with the fields the mouse uses.
struct MouseInformation {
    std::array<uint8_t, hid::kDeviceInfoLength> raw{};
    hid::DeviceInfoBlock fields;

    static MouseInformation Decode(std::span<const uint8_t, hid::kDeviceInfoLength> bytes);
    // The first field out of range (key count 1..170, DPI step 1.., maximum
    // index 1..4096 with its DPI within 16 bits), or nullptr.
    const char* FirstOutOfRangeField() const;
    uint32_t MacroMemoryBytes() const { return uint32_t(fields.macroMemoryUnits) * 128; }
};

// True when the mouse answers: always on a wired channel, the link query on
// a wireless one. Nothing is sent on a closed channel (false).
bool IsMousePresent(hid::CommandChannel& channel);

// 0x03, checked. kBadDeviceValue (and nothing stored) for an out-of-range
// field.
int ReadInformation(hid::CommandChannel& channel, MouseInformation* info);

// The connection read: BeginAccess, information block, block length = key
// count x 3, key table, EndAccess. `keyTable` receives key count x 3 bytes.
int ReadInformationAndKeys(hid::CommandChannel& channel, MouseInformation* info,
                           std::vector<uint8_t>* keyTable);

// The active on-device profile (settings byte 0) and its settings block.
// Both reads must succeed; a profile number of 16 or more, or a block field
// out of range, gives kBadDeviceValue. `badField` names the field.
int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField = nullptr);

// BeginAccess, the 71-byte block at profile x 128, EndAccess.
int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block);

// BeginAccess, the key table (block length bytes) of profile, EndAccess.
int WriteKeyTable(hid::CommandChannel& channel, int profile, std::span<const uint8_t> table);

// BeginAccess, the macro image (0x15) or the shoot image (0x17), EndAccess.
int WriteMacroImage(hid::CommandChannel& channel, std::span<const uint8_t> image);
int WriteShootImage(hid::CommandChannel& channel, std::span<const uint8_t> image);

// The status bytes: devices/SettingsAccess.h (ReadStatus).

}  // namespace devices::mouse
