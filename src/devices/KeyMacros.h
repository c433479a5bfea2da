// Key layers and macros as the mouse and the keyboard write them: which
// macros the keys use, the key-table image with macro indexes turned into
// macro slots, and the macro image read from the user's macro files.
#pragma once

#include "devices/DeviceContract.h"
#include "devices/EventImage.h"
#include "devices/KeyPositions.h"
#include "hid/CommandChannel.h"

#include <QString>
#include <cstddef>
#include <span>
#include <vector>

namespace devices {

// Action types whose value 1 is a macro index.
bool IsMacroAction(const profiles::KeyAction& action);

// Resets every assignment whose macro index is not below macroCount to its
// default action; true when one was reset.
bool ResetMissingMacros(KeyTable& keys, int macroCount);

// The distinct macro indexes of the keys that are on the device (position
// other than noPosition), in key order; indexes not below macroCount are
// left out. Macro slot k of the macro image is element k.
std::vector<int> DistinctMacros(const KeyTable& keys, const KeyPositions& positions,
                                uint8_t noPosition, int macroCount);

// Writes every on-device key's current action at 3 x position into the
// image (positions whose bytes do not fit are skipped): a macro index below
// macroCount becomes its slot in `macros`, one not below falls back to the
// key's default action.
void PutKeyActions(std::vector<uint8_t>& image, const KeyTable& keys, const KeyPositions& positions,
                   uint8_t noPosition, int macroCount, const std::vector<int>& macros);

// The events of the listed macros: macro i is the file userFolder +
// guids[i] + ".mac"; a missing file, member or unsafe name gives a macro
// without events.
std::vector<EventList> ReadMacroRecords(const QString& userFolder,
                                        const std::vector<QString>& guids,
                                        const std::vector<int>& macroIndexes);

// BeginAccess, the macro image (0x15), EndAccess.
int WriteMacroImage(hid::CommandChannel& channel, std::span<const uint8_t> image);

// The macro download of both families once the memory size is known:
// 0 written, -1 transfer failed (or the image could not be built), n > 0
// when the image exceeds `memoryBytes` (n = excess bytes / 4 + 1; nothing
// sent).
int DownloadMacroRecords(hid::CommandChannel& channel, const std::vector<EventList>& records,
                         std::size_t memoryBytes);

}  // namespace devices
