// What the program keeps of a mouse between connections, in the device's
// user folder: where each page key sits in the mouse's key table, and the
// information block (so the DPI scale shows while the mouse is away).
//
// A key is recognised by its default action; once a read gave a complete
// map it is kept, because a remapped key no longer carries its default
// action and could not be found again.
#pragma once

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

using KeyPositions = std::vector<uint8_t>;  // UI key -> device position or 170

// The default action (type, value 1, value 2) of each page key.
const std::array<std::array<uint8_t, 3>, kMouseKeyCount>& DefaultKeyActions();

// For each page key the first device position whose three table bytes equal
// its default action; 170 where none does. A position is given to one key
// only.
KeyPositions MatchKeyPositions(std::span<const uint8_t> keyTable);
bool IsCompleteKeyMap(const KeyPositions& positions);

// A stored map, checked against the mouse's key count: positions below it
// or 170, no position twice. Empty when missing or unusable.
KeyPositions LoadKeyMap(const QString& path, int deviceKeyCount);
bool SaveKeyMap(const QString& path, const KeyPositions& positions, int deviceKeyCount);

// Where the map of a connection came from.
enum class KeyMapSource { Stored, Matched, Partial };

// The map for a key table just read: the stored map when there is a usable
// one (it stays right after any remap); otherwise the matched map, which is
// stored when complete; otherwise what matched, the rest 170.
KeyPositions ResolveKeyMap(std::span<const uint8_t> keyTable, int deviceKeyCount,
                           const QString& storedPath, KeyMapSource* source = nullptr);

// The raw information block of the last connection; empty when missing or
// not 34 bytes.
std::vector<uint8_t> LoadInformationBytes(const QString& path);
bool SaveInformationBytes(const QString& path, std::span<const uint8_t> bytes);

}  // namespace devices::mouse
