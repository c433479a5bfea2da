#include "devices/mousepad/MousepadProtocol.h"

#include "devices/AccessGroup.h"
#include "devices/DeviceContract.h"

namespace devices::mousepad {

int ReadInformation(hid::CommandChannel& channel,
                    std::array<uint8_t, hid::kDeviceInfoLength>* info) {
    AccessGroup access(channel);
    int r = access.Begin();
    if (r != hid::kResultOk)
        return access.Finish(r);
    std::array<uint8_t, hid::kDeviceInfoLength> raw{};
    r = hid::ReadDeviceInfo(channel, raw.data());
    if (r == hid::kResultOk)
        *info = raw;
    return access.Finish(r);
}

int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField) {
    uint8_t active = 0;
    int r = hid::ReadSettings(channel, 0, &active, 1);
    if (r != hid::kResultOk)
        return r;
    if (active >= kOnDeviceProfileLimit) {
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
    if (const char* bad = MousepadSettingsBlock::Decode(bytes).FirstOutOfRangeField()) {
        if (badField)
            *badField = bad;
        return kBadDeviceValue;
    }
    *profile = active;
    *block = bytes;
    return hid::kResultOk;
}

int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block) {
    if (profile < 0 || profile >= kOnDeviceProfileLimit)
        return kNothingDone;
    AccessGroup access(channel);
    int r = access.Begin();
    if (r == hid::kResultOk)
        r = hid::WriteSettings(channel, uint32_t(profile) * kWriteStride, block.data(),
                               block.size());
    return access.Finish(r);
}

int ReadStatus(hid::CommandChannel& channel, std::array<uint8_t, kStatusLength>* status) {
    std::array<uint8_t, kStatusLength> bytes{};
    const int r = hid::ReadMemory(channel, 0, bytes.data(), bytes.size());
    if (r == hid::kResultOk)
        *status = bytes;
    return r;
}

}  // namespace devices::mousepad
