#include "devices/headset/HeadsetProtocol.h"

#include "devices/SettingsAccess.h"

#include <algorithm>

namespace devices::headset {

int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField) {
    // The profile's block does not hold the active number itself: the range
    // check sees a valid one in its place (the number was checked first).
    const BlockCheck check = [](std::span<const uint8_t> read) {
        SettingsBytes bytes{};
        std::copy_n(read.begin(), bytes.size(), bytes.begin());
        bytes[offset::kActiveProfile] = 0;
        return HeadsetSettingsBlock::Decode(bytes).FirstOutOfRangeField();
    };
    std::array<uint8_t, kReadBlockSize> read{};
    int active = 0;
    const int r =
        ReadActiveBlock(channel, kReadStride, kOnDeviceProfileCount, read, &active, badField, check);
    if (r != hid::kResultOk)
        return r;
    std::copy_n(read.begin(), block->size(), block->begin());
    (*block)[offset::kActiveProfile] = uint8_t(active);
    *profile = active;
    return hid::kResultOk;
}

int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block) {
    return WriteProfileBlock(channel, profile, kOnDeviceProfileCount, kWriteStride, block);
}

}  // namespace devices::headset
