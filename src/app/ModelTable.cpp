/*
 * Maps receiver device types onto their wired family, finds a model's row in the model table by
 * ids, family and variant, and packs that table into the fixed 1024-byte model query block.
 */
#include "app/ModelTable.h"

#include <QtEndian>

namespace app {

int FamilyOfDeviceType(int deviceType) {
    // A receiver counts as the device it serves, so a mouse receiver looks up the wired mouse row.
    if (deviceType == hid::kMouseReceiver)
        return hid::kMouseWired;
    if (deviceType == hid::kKeyboardReceiver)
        return hid::kKeyboardWired;
    return deviceType;
}

// The table holds only family types, so a receiver type must go through FamilyOfDeviceType first
// or it never matches; a linear scan returns the first equal row.
int FindModelRow(std::uint16_t vendorId, std::uint16_t productId, int familyType, int variant) {
    for (std::size_t i = 0; i < kModelTable.size(); ++i) {
        const ModelRow& row = kModelTable[i];
        if (row.vendorId == vendorId && row.productId == productId &&
            row.deviceType == familyType && row.variant == variant)
            return int(i);
    }
    return -1;
}

QByteArray BuildModelQueryBlock() {
    QByteArray block(1024, '\0');
    int index = 0;
    // Each put writes the next 32-bit slot; the four rows fill 17 slots, 68 bytes, and the
    // remaining bytes stay zero.
    auto put = [&](std::uint32_t value) { qToLittleEndian(value, block.data() + 4 * index++); };
    for (std::uint32_t header : {2u, 3u, 0u, 2u})
        put(header);
    put(static_cast<std::uint32_t>(kModelTable.size()));
    for (const ModelRow& row : kModelTable) {
        put(row.vendorId);
        put(row.productId);
        put(static_cast<std::uint32_t>(row.deviceType));
    }
    return block;
}

}  // namespace app
