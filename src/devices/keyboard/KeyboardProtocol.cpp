/*
 * These functions wrap the keyboard's commands on a hid::CommandChannel into checked read and
 * write groups. ReadInformation, ReadConnectionTables and ReadCustomColorSlot fill locals first.
 * They store to the caller's output only after every step and check passed, so a failure leaves
 * the output as it was. ReadConnectionTables and WriteKeyLayer return AccessGroup's Finish result.
 * Argument checks that fail return before anything is sent.
 */
#include "devices/keyboard/KeyboardProtocol.h"

#include "devices/AccessGroup.h"
#include "devices/DeviceContract.h"
#include "devices/SettingsAccess.h"
#include "platform/Debug.h"

#include <algorithm>

namespace devices::keyboard {

KeyboardInformation KeyboardInformation::Decode(
    std::span<const uint8_t, hid::kDeviceInfoLength> bytes) {
    KeyboardInformation info;
    // The raw bytes are kept beside the decoded fields, which are decoded from that copy.
    std::copy(bytes.begin(), bytes.end(), info.raw.begin());
    info.fields = hid::DeviceInfoBlock::Decode(info.raw.data());
    return info;
}

const char* KeyboardInformation::FirstOutOfRangeField() const {
    // A key count of 0 or above 170 is refused; 170 keys give a 510-byte layer, which fits
    // LayerLength's uint16_t.
    if (fields.keyCount == 0 || fields.keyCount > kMaxDeviceKeys)
        return "key count";
    return nullptr;
}

int ReadInformation(hid::CommandChannel& channel, KeyboardInformation* info) {
    std::array<uint8_t, hid::kDeviceInfoLength> raw{};
    const int r = hid::ReadDeviceInfo(channel, raw.data());
    if (r != hid::kResultOk)
        return r;
    const KeyboardInformation read = KeyboardInformation::Decode(raw);
    if (const char* bad = read.FirstOutOfRangeField()) {
        platform::DebugLine(
            QStringLiteral("keyboard information block: %1 out of range").arg(QLatin1String(bad)));
        return kBadDeviceValue;
    }
    *info = read;
    return hid::kResultOk;
}

int ReadConnectionTables(hid::CommandChannel& channel, ConnectionTables* tables) {
    AccessGroup access(channel);
    int r = access.Begin();
    if (r != hid::kResultOk)
        return access.Finish(r);
    ConnectionTables read;
    r = ReadInformation(channel, &read.info);
    if (r != hid::kResultOk)
        return access.Finish(r);
    // Example: 104 keys give a 312-byte block length, a 312-byte key table and 104 LED entries.
    // The block length is set before either table is read.
    const uint16_t length = read.info.LayerLength();
    if (channel.SetBlockLength(length) != 1)
        return access.Finish(kNothingDone);
    read.keyTable.resize(length);
    r = hid::ReadKeyTable(channel, read.keyTable.data());
    if (r == hid::kResultOk) {
        // The LED table is read only after the key table succeeded, and either failure still
        // passes through Finish.
        read.ledTable.resize(length / 3);
        r = hid::ReadKeyLightMap(channel, read.ledTable.data());
    }
    r = access.Finish(r);
    if (r != hid::kResultOk)
        return r;
    *tables = std::move(read);
    return hid::kResultOk;
}

int ReadActiveSettings(hid::CommandChannel& channel, int* profile, SettingsBytes* block,
                       const char** badField) {
    return ReadActiveBlock(
        channel, kSettingsStride, kOnDeviceProfileLimit, *block, profile, badField,
        [](std::span<const uint8_t> bytes) {
            // The check decodes the first 48 bytes of what was read and reports the first field
            // out of range.
            return KeyboardSettingsBlock::Decode(bytes.first<kSettingsBlockSize>())
                .FirstOutOfRangeField();
        });
}

int WriteSettingsBlock(hid::CommandChannel& channel, int profile, const SettingsBytes& block) {
    return WriteProfileBlock(channel, profile, kOnDeviceProfileLimit, kSettingsStride, block);
}

int WriteKeyLayer(hid::CommandChannel& channel, KeyLayer layer, int profile,
                  std::span<const uint8_t> image) {
    // Both refusals come before Begin, so the keyboard sees no access at all.
    if (profile != 0)
        return hid::kResultBadProfile;  // nothing sent
    // The image must match the channel's current block length, for example 312 bytes after a
    // connection read of 104 keys.
    if (image.empty() || image.size() != channel.BlockLength())
        return kNothingDone;
    AccessGroup access(channel);
    int r = access.Begin();
    if (r == hid::kResultOk)
        r = layer == KeyLayer::First ? hid::WriteKeyTable(channel, profile, image.data())
                                     : hid::WriteFnKeyTable(channel, profile, image.data());
    return access.Finish(r);
}

std::size_t CustomColorLength(int keyCount) {
    // Example: 104 keys give 312 bytes. 200 keys clamp to 170, give 510, and are capped at 384. A
    // count of 0 or less gives 0, which both slot functions refuse.
    return std::min<std::size_t>(std::size_t(std::clamp(keyCount, 0, kMaxDeviceKeys)) * 3,
                                 kCustomColorImageSize);
}

int ReadCustomColorSlot(hid::CommandChannel& channel, int slot, int keyCount,
                        std::array<uint8_t, kCustomColorImageSize>* image) {
    const std::size_t length = CustomColorLength(keyCount);
    if (slot < 0 || slot >= kCustomColorSlots || length == 0)
        return kNothingDone;
    // The buffer starts zeroed, and *image is replaced only when the read succeeds.
    std::array<uint8_t, kCustomColorImageSize> bytes{};
    const int r = hid::ReadBlock(channel, slot, kCustomColorImageSize, bytes.data(), length);
    if (r == hid::kResultOk)
        *image = bytes;
    return r;
}

int WriteCustomColorSlot(hid::CommandChannel& channel, int slot, int keyCount,
                         const std::array<uint8_t, kCustomColorImageSize>& image) {
    const std::size_t length = CustomColorLength(keyCount);
    if (slot < 0 || slot >= kCustomColorSlots || length == 0)
        return kNothingDone;
    return hid::WriteBlock(channel, slot, kCustomColorImageSize, image.data(), length);
}

int WriteFrame(hid::CommandChannel& channel, std::span<const uint8_t> frame) {
    if (frame.empty())
        return kNothingDone;
    // The frame's length is not compared with the key count here; all its bytes are passed on.
    return hid::WriteLightFrame(channel, frame.data(), frame.size());
}

}  // namespace devices::keyboard
