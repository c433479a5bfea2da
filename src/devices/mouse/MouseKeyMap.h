// What the program keeps of a mouse between connections, in the device's
// user folder: where each page key sits in the mouse's key table, and the
// information block (so the DPI scale shows while the mouse is away).
//
// A key is recognised by its default action; once a read gave a complete
// map it is kept (devices/KeyPositions.h).
#pragma once

#include "devices/KeyPositions.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace devices::mouse {

inline constexpr int kMouseKeyCount = 11;
inline constexpr uint8_t kNoKeyPosition = 170;
inline constexpr char kKeyMapFileName[] = "KeyMap.json";
inline constexpr char kInformationFileName[] = "DeviceInfo.json";

using KeyPositions = devices::KeyPositions;  // UI key -> device position or 170

// The default action (type, value 1, value 2) of each page key.
const std::array<std::array<uint8_t, 3>, kMouseKeyCount>& DefaultKeyActions();
// The mouse's page keys and its "no position" value (170).
KeyMapRules MouseKeyRules();

// The shared key-map rules (devices/KeyPositions.h) for the mouse's keys.
KeyPositions MatchKeyPositions(std::span<const uint8_t> keyTable);
bool IsCompleteKeyMap(const KeyPositions& positions);
KeyPositions LoadKeyMap(const QString& path, int deviceKeyCount);
KeyPositions ResolveKeyMap(std::span<const uint8_t> keyTable, int deviceKeyCount,
                           const QString& storedPath, KeyMapSource* source = nullptr);

// The raw information block of the last connection; empty when missing or
// not 34 bytes.
std::vector<uint8_t> LoadInformationBytes(const QString& path);
bool SaveInformationBytes(const QString& path, std::span<const uint8_t> bytes);

}  // namespace devices::mouse
