/*
 * Runs the mouse's command groups over a channel. These groups are: checking the information
 * block, the connection read, reading and writing the settings block, and writing the key table
 * and images. Groups that change or read several things wrap them in an AccessGroup. Begin opens
 * the access and every return passes its result through Finish. Outputs are written only on a
 * final ok.
 */
#include "devices/mouse/MouseProtocol.h"

#include "devices/AccessGroup.h"
#include "devices/DeviceContract.h"
#include "devices/KeyMacros.h"
#include "devices/SettingsAccess.h"
#include "devices/mouse/DpiScale.h"
#include "platform/Debug.h"

namespace devices::mouse {

MouseInformation MouseInformation::Decode(std::span<const uint8_t, hid::kDeviceInfoLength> bytes) {
    MouseInformation info;
    // raw keeps the bytes exactly as read, and fields is decoded from that copy.
    std::copy(bytes.begin(), bytes.end(), info.raw.begin());
    info.fields = hid::DeviceInfoBlock::Decode(info.raw.data());
    return info;
}

// The checks run in this order, so only the first bad field is named. A zero DPI step or maximum
// index is caught before DpiScale is built from them.
const char* MouseInformation::FirstOutOfRangeField() const {
    if (fields.keyCount == 0 || fields.keyCount > kMaxDeviceKeys)
        return "key count";
    if (fields.dpiStep == 0)
        return "DPI step";
    if (fields.dpiMaxIndex == 0 || fields.dpiMaxIndex > kMaxDpiIndex)
        return "DPI maximum";
    // The settings block stores each stage's DPI in a 16-bit word, so the highest DPI must fit.
    if (DpiScale::FromInfo(fields).MaximumDpi() > 0xFFFF)
        return "DPI maximum";
    return nullptr;
}

bool IsMousePresent(hid::CommandChannel& channel) {
    // Short-circuit: a closed channel sends no link query.
    return channel.IsOpened() && hid::QueryLink(channel);
}

int ReadInformation(hid::CommandChannel& channel, MouseInformation* info) {
    std::array<uint8_t, hid::kDeviceInfoLength> raw{};
    const int r = hid::ReadDeviceInfo(channel, raw.data());
    if (r != hid::kResultOk)
        return r;
    const MouseInformation read = MouseInformation::Decode(raw);
    if (const char* bad = read.FirstOutOfRangeField()) {
        platform::DebugLine(
            QStringLiteral("mouse information block: %1 out of range").arg(QLatin1String(bad)));
        return kBadDeviceValue;
    }
    *info = read;
    return hid::kResultOk;
}

int ReadInformationAndKeys(hid::CommandChannel& channel, MouseInformation* info,
                           std::vector<uint8_t>* keyTable) {
    AccessGroup access(channel);
    int r = access.Begin();
    if (r != hid::kResultOk)
        return access.Finish(r);
    MouseInformation read;
    r = ReadInformation(channel, &read);
    if (r != hid::kResultOk)
        return access.Finish(r);
    // Three bytes per key, e.g. 11 keys give 33 bytes. Since keyCount is at most 170, the length
    // is at most 510 and fits in 16 bits.
    const uint16_t length = uint16_t(read.fields.keyCount * 3);
    // If setting the block length fails, the access is still finished and kNothingDone is
    // returned.
    if (channel.SetBlockLength(length) != 1)
        return access.Finish(kNothingDone);
    std::vector<uint8_t> table(length);
    r = hid::ReadKeyTable(channel, table.data());
    // The key-table result goes through Finish, and *info and *keyTable change only if what Finish
    // returns is ok.
    r = access.Finish(r);
    if (r != hid::kResultOk)
        return r;
    *info = read;
    *keyTable = std::move(table);
    return hid::kResultOk;
}

int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField) {
    return ReadActiveBlock(channel, kSettingsStride, kOnDeviceProfileLimit, *block, profile,
                           badField, [](std::span<const uint8_t> bytes) {
                               return MouseSettingsBlock::Decode(bytes.first<kSettingsBlockSize>())
                                   .FirstOutOfRangeField();
                           });
}

int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block) {
    return WriteProfileBlock(channel, profile, kOnDeviceProfileLimit, kSettingsStride, block);
}

int WriteKeyTable(hid::CommandChannel& channel, int profile, std::span<const uint8_t> table) {
    if (profile != 0)
        return hid::kResultBadProfile;  // nothing sent
    // The table must match the channel's current block length, such as the length
    // ReadInformationAndKeys set. Otherwise no access is begun.
    if (table.size() != channel.BlockLength())
        return kNothingDone;
    AccessGroup access(channel);
    int r = access.Begin();
    if (r == hid::kResultOk)
        r = hid::WriteKeyTable(channel, profile, table.data());
    return access.Finish(r);
}

int WriteMacroImage(hid::CommandChannel& channel, std::span<const uint8_t> image) {
    return devices::WriteMacroImage(channel, image);
}

int WriteShootImage(hid::CommandChannel& channel, std::span<const uint8_t> image) {
    // An empty image returns before any access is begun.
    if (image.empty())
        return kNothingDone;
    AccessGroup access(channel);
    int r = access.Begin();
    if (r == hid::kResultOk)
        r = hid::WriteShootData(channel, image.data(), image.size());
    return access.Finish(r);
}

}  // namespace devices::mouse
