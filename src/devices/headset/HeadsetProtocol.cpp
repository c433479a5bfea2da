#include "devices/headset/HeadsetProtocol.h"

#include "devices/AccessGroup.h"
#include "devices/DeviceContract.h"

#include <algorithm>

namespace devices::headset {

int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField) {
    uint8_t active = 0;
    int r = hid::ReadSettings(channel, 0, &active, 1);
    if (r != hid::kResultOk)
        return r;
    if (active >= kOnDeviceProfileCount) {
        if (badField)
            *badField = "active profile";
        return kBadDeviceValue;
    }
    std::array<uint8_t, kReadBlockSize> read{};
    r = hid::ReadSettings(channel, active * kReadStride, read.data(), read.size());
    if (r != hid::kResultOk)
        return r;
    SettingsBytes bytes{};
    std::copy_n(read.begin(), bytes.size(), bytes.begin());
    bytes[offset::kActiveProfile] = active;
    if (const char* bad = HeadsetSettingsBlock::Decode(bytes).FirstOutOfRangeField()) {
        if (badField)
            *badField = bad;
        return kBadDeviceValue;
    }
    *profile = active;
    *block = bytes;
    return hid::kResultOk;
}

int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block) {
    if (profile < 0 || profile >= kOnDeviceProfileCount)
        return kNothingDone;
    AccessGroup access(channel);
    int r = access.Begin();
    if (r == hid::kResultOk)
        r = hid::WriteSettings(channel, uint32_t(profile) * kWriteStride, block.data(),
                               block.size());
    return access.Finish(r);
}

}  // namespace devices::headset
