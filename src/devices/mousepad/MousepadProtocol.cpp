/*
 * Runs the mousepad's command sequences over a CommandChannel and returns their result codes.
 * ReadInformation wraps the information read in an AccessGroup, and Finish gives the result on
 * every path. ReadActiveSettings gives ReadActiveBlock the read stride, the 16-profile limit and a
 * range check built on MousepadSettingsBlock. WriteSettingsBlock forwards to WriteProfileBlock
 * with the write stride.
 */
#include "devices/mousepad/MousepadProtocol.h"

#include "devices/AccessGroup.h"
#include "devices/DeviceContract.h"
#include "devices/SettingsAccess.h"

#include <algorithm>

namespace devices::mousepad {

int ReadInformation(hid::CommandChannel& channel,
                    std::array<uint8_t, hid::kDeviceInfoLength>* info) {
    AccessGroup access(channel);
    int r = access.Begin();
    if (r != hid::kResultOk)
        return access.Finish(r);
    // Reads into a local array so that *info is left untouched when the read fails.
    std::array<uint8_t, hid::kDeviceInfoLength> raw{};
    r = hid::ReadDeviceInfo(channel, raw.data());
    if (r == hid::kResultOk)
        *info = raw;
    return access.Finish(r);
}

int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField) {
    const BlockCheck check = [](std::span<const uint8_t> read) {
        SettingsBytes bytes{};
        // Only the first 21 of the read bytes are decoded. A brightness or speed byte of 5 or more
        // yields that field's name.
        std::copy_n(read.begin(), bytes.size(), bytes.begin());
        return MousepadSettingsBlock::Decode(bytes).FirstOutOfRangeField();
    };
    std::array<uint8_t, kReadBlockSize> read{};
    int active = 0;
    const int r =
        ReadActiveBlock(channel, kReadStride, kOnDeviceProfileLimit, read, &active, badField, check);
    if (r != hid::kResultOk)
        return r;
    // The caller's block and profile are written only after the whole read succeeded.
    std::copy_n(read.begin(), block->size(), block->begin());
    *profile = active;
    return hid::kResultOk;
}

int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block) {
    return WriteProfileBlock(channel, profile, kOnDeviceProfileLimit, kWriteStride, block);
}

}  // namespace devices::mousepad
