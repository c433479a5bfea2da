/*
 * Carries out the settings-memory layout over a hid::CommandChannel: ReadActiveBlock reads the
 * active profile byte and then that profile's block, WriteProfileBlock wraps one block write in an
 * AccessGroup, and ReadStatus fills the status bytes.
 */
#include "devices/SettingsAccess.h"

#include "devices/AccessGroup.h"
#include "devices/DeviceContract.h"

#include <vector>

namespace devices {

int ReadActiveBlock(hid::CommandChannel& channel, uint32_t stride, int profileLimit,
                    std::span<uint8_t> block, int* profile, const char** badField,
                    const BlockCheck& check) {
    uint8_t active = 0;
    int r = hid::ReadSettings(channel, 0, &active, 1);
    if (r != hid::kResultOk)
        return r;
    // E.g. with profileLimit 4, byte 3 reads the block at 3 x stride, while byte 4 is rejected
    // before any block read.
    if (active >= profileLimit) {
        if (badField)
            *badField = "active profile";
        return kBadDeviceValue;
    }
    // Reading into a scratch buffer leaves the caller's block and profile untouched when the read
    // or the check fails.
    std::vector<uint8_t> bytes(block.size());
    r = hid::ReadSettings(channel, active * stride, bytes.data(), bytes.size());
    if (r != hid::kResultOk)
        return r;
    if (const char* bad = check ? check(bytes) : nullptr) {
        if (badField)
            *badField = bad;
        return kBadDeviceValue;
    }
    std::copy(bytes.begin(), bytes.end(), block.begin());
    *profile = active;
    return hid::kResultOk;
}

int WriteProfileBlock(hid::CommandChannel& channel, int profile, int profileLimit, uint32_t stride,
                      std::span<const uint8_t> block) {
    if (profile < 0 || profile >= profileLimit)
        return kNothingDone;
    AccessGroup access(channel);
    int r = access.Begin();
    if (r == hid::kResultOk)
        r = hid::WriteSettings(channel, uint32_t(profile) * stride, block.data(), block.size());
    // Finish receives the write's result and decides the returned code; the write is skipped when
    // Begin failed.
    return access.Finish(r);
}

int ReadStatus(hid::CommandChannel& channel, std::array<uint8_t, kStatusLength>* status) {
    std::array<uint8_t, kStatusLength> bytes{};
    const int r = hid::ReadMemory(channel, 0, bytes.data(), bytes.size());
    if (r == hid::kResultOk)
        *status = bytes;
    return r;
}

}  // namespace devices
