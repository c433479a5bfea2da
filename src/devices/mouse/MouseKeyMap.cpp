/*
 * Fits the shared key-map code in devices to the mouse, using rules built from the mouse's default
 * key actions, and keeps the 34-byte information block in a JSON file. Each key-map wrapper passes
 * MouseKeyRules and its arguments on unchanged.
 */
#include "devices/mouse/MouseKeyMap.h"

#include "platform/Debug.h"
#include "profiles/JsonFile.h"

#include <algorithm>

namespace devices::mouse {

const std::array<std::array<uint8_t, 3>, kMouseKeyCount>& DefaultKeyActions() {
    // Built on first call and then shared. Row i is the default action of page key i, and
    // MouseKeyRules copies the rows in this order.
    static const std::array<std::array<uint8_t, 3>, kMouseKeyCount> actions = {{
        {0x10, 0x01, 0x00},
        {0x10, 0x02, 0x00},
        {0x10, 0x04, 0x00},
        {0x10, 0x10, 0x00},
        {0x10, 0x08, 0x00},
        {0x13, 0x01, 0x00},
        {0x13, 0x02, 0x00},
        {0x13, 0x03, 0x00},
        {0xA0, 0x1B, 0x00},
        {0x16, 0x90, 0x01},
        {0x14, 0x78, 0x02},
    }};
    return actions;
}

KeyMapRules MouseKeyRules() {
    // Filled once from DefaultKeyActions, so the rules cannot drift from the default table. Each
    // identity takes the three action bytes and sets its last field to true.
    static const std::array<KeyIdentity, kMouseKeyCount> keys = [] {
        std::array<KeyIdentity, kMouseKeyCount> k{};
        for (std::size_t i = 0; i < k.size(); ++i) {
            const auto& a = DefaultKeyActions()[i];
            k[i] = {a[0], a[1], a[2], true};
        }
        return k;
    }();
    return {keys, kNoKeyPosition};
}

KeyPositions MatchKeyPositions(std::span<const uint8_t> keyTable) {
    return devices::MatchKeyPositions(MouseKeyRules(), keyTable);
}

bool IsCompleteKeyMap(const KeyPositions& positions) {
    return devices::IsCompleteKeyMap(MouseKeyRules(), positions);
}

KeyPositions LoadKeyMap(const QString& path, int deviceKeyCount) {
    return devices::LoadKeyMap(MouseKeyRules(), path, deviceKeyCount);
}

KeyPositions ResolveKeyMap(std::span<const uint8_t> keyTable, int deviceKeyCount,
                           const QString& storedPath, KeyMapSource* source) {
    return devices::ResolveKeyMap(MouseKeyRules(), keyTable, deviceKeyCount, storedPath, source);
}

std::vector<uint8_t> LoadInformationBytes(const QString& path) {
    const Json::Value doc = profiles::readjsonFile(path);
    // The file must hold an object with exactly 34 "Information" entries. Any entry that is not an
    // integer in 0..255 also gives an empty result, so a single stored 256 rejects the whole
    // block.
    if (!doc.isObject() || !doc["Information"].isArray() || doc["Information"].size() != 34)
        return {};
    std::vector<uint8_t> bytes;
    for (const Json::Value& v : doc["Information"]) {
        if (!v.isInt() || v.asInt() < 0 || v.asInt() > 255)
            return {};
        bytes.push_back(uint8_t(v.asInt()));
    }
    return bytes;
}

bool SaveInformationBytes(const QString& path, std::span<const uint8_t> bytes) {
    Json::Value doc(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (uint8_t b : bytes)
        list.append(int(b));
    doc["Information"] = list;
    // Any number of bytes is written. Success is a WriteJsonFile result of 0.
    return profiles::WriteJsonFile(path, doc) == 0;
}

}  // namespace devices::mouse
