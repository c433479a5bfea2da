// The image the mouse and the keyboard keep their macros in (and the mouse
// its shoot patterns). All 16-bit values little-endian:
//   0      0x55AA
//   2      total size in bytes
//   4      number of records n
//   6..15  zero
//   16     n offsets of the records from the image start
//   then per record: event count (16 bits), 2 zero bytes, 4 bytes per event
// Total size = 16 + 6 n + 4 x (all events).
#pragma once

#include "profiles/MacroEvent.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace devices {

using EventList = std::vector<profiles::MacroEventRecord>;

std::size_t EventImageSize(const std::vector<EventList>& records);
// The image; nullopt when its size does not fit the 16-bit size field.
std::optional<std::vector<uint8_t>> BuildEventImage(const std::vector<EventList>& records);

}  // namespace devices
