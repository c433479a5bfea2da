// The keyboard's command groups over a command channel: bytes in, bytes out,
// no widgets and no files. Every function returns the result code of the
// command set (1 done, 0 channel closed or nothing to do, negative codes of
// hid/Commands.h) or kBadDeviceValue when the keyboard answered a value out
// of range. Groups that begin an access end it on every path.
#pragma once

#include "devices/SettingsAccess.h"
#include "devices/keyboard/KeyboardLimits.h"
#include "devices/keyboard/KeyboardSettingsBlock.h"
#include "hid/Commands.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace devices::keyboard {

// The information block (34 bytes) with the fields the keyboard uses.
struct KeyboardInformation {
    std::array<uint8_t, hid::kDeviceInfoLength> raw{};
    hid::DeviceInfoBlock fields;

    static KeyboardInformation Decode(std::span<const uint8_t, hid::kDeviceInfoLength> bytes);
    // "key count" when it is outside 1..170, or nullptr.
    const char* FirstOutOfRangeField() const;
    int KeyCount() const { return fields.keyCount; }
    // Key count x 3: the key table, each key layer and the streamed frame.
    uint16_t LayerLength() const { return uint16_t(fields.keyCount * 3); }
    uint32_t MacroMemoryBytes() const { return uint32_t(fields.macroMemoryUnits) * 128; }
};

// What a connection reads: the information block, the key table (key count
// x 3 bytes) and the LED table (one LED position per key).
struct ConnectionTables {
    KeyboardInformation info;
    std::vector<uint8_t> keyTable;
    std::vector<uint8_t> ledTable;
};

// 0x03, checked: kBadDeviceValue (nothing stored) for a key count outside
// 1..170.
int ReadInformation(hid::CommandChannel& channel, KeyboardInformation* info);

// The connection read: BeginAccess, information block, block length = key
// count x 3, key table, LED table, EndAccess. Nothing is stored unless all
// of it succeeded.
int ReadConnectionTables(hid::CommandChannel& channel, ConnectionTables* tables);

// The active on-device profile (settings byte 0) and its 48-byte block.
// Both reads must succeed; a profile number of 16 or more, or a block field
// out of range, gives kBadDeviceValue and `badField` names it.
int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField = nullptr);

// BeginAccess, the 48-byte block at profile x 48, EndAccess.
int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block);

// BeginAccess, one key layer (0x09 first layer, 0x27 second layer) of
// profile 0, EndAccess. The image must have the block length in use.
enum class KeyLayer { First, Second };
int WriteKeyLayer(hid::CommandChannel& channel, KeyLayer layer, int profile,
                  std::span<const uint8_t> image);

// Per-key colours of a slot: key count x 3 bytes (at most 384) at slot x
// 384 with 0x0A / 0x0B. A slot outside 0..kCustomColorSlots-1 is refused
// (0, nothing sent).
int ReadCustomColorSlot(hid::CommandChannel& channel, int slot, int keyCount,
                        std::array<uint8_t, kCustomColorImageSize>* image);
int WriteCustomColorSlot(hid::CommandChannel& channel, int slot, int keyCount,
                         const std::array<uint8_t, kCustomColorImageSize>& image);
// The bytes of a slot transfer for a key count: key count x 3, at most 384.
std::size_t CustomColorLength(int keyCount);

// One streamed frame (0x12): key count x 3 bytes of the buffer.
int WriteFrame(hid::CommandChannel& channel, std::span<const uint8_t> frame);

// The status bytes: devices/SettingsAccess.h (ReadStatus).

}  // namespace devices::keyboard
