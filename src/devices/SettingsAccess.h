// The settings memory as every family reaches it: byte 0 of address 0 is the
// active on-device profile, each profile's block lies at profile x stride,
// and six status bytes wait at address 0 of the status memory.
#pragma once

#include "hid/CommandChannel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace devices {

inline constexpr std::size_t kStatusLength = 6;

// Names the first field of a block that is out of range, or nullptr.
using BlockCheck = std::function<const char*(std::span<const uint8_t> block)>;

// The active profile number p (below `profileLimit`) and its block of
// block.size() bytes at p x stride. Both reads must succeed; a number past
// the limit, or a field `check` names, gives kBadDeviceValue and `badField`
// says which. Nothing is stored unless the whole read succeeded.
int ReadActiveBlock(hid::CommandChannel& channel, uint32_t stride, int profileLimit,
                    std::span<uint8_t> block, int* profile, const char** badField,
                    const BlockCheck& check);

// BeginAccess, the block at profile x stride, EndAccess; 0 (nothing sent)
// for a profile outside 0..profileLimit-1.
int WriteProfileBlock(hid::CommandChannel& channel, int profile, int profileLimit, uint32_t stride,
                      std::span<const uint8_t> block);

// Six status bytes from address 0: level, charging state, -, link, -, -.
int ReadStatus(hid::CommandChannel& channel, std::array<uint8_t, kStatusLength>* status);

}  // namespace devices
