#include "devices/mouse/MouseKeyMap.h"

#include "platform/Debug.h"
#include "profiles/JsonFile.h"

#include <algorithm>

namespace devices::mouse {

const std::array<std::array<uint8_t, 3>, kMouseKeyCount>& DefaultKeyActions() {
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

KeyPositions MatchKeyPositions(std::span<const uint8_t> keyTable) {
    KeyPositions positions(kMouseKeyCount, kNoKeyPosition);
    const std::size_t count = std::min<std::size_t>(keyTable.size() / 3, kNoKeyPosition);
    std::vector<bool> taken(count, false);
    for (int key = 0; key < kMouseKeyCount; ++key) {
        const auto& want = DefaultKeyActions()[std::size_t(key)];
        for (std::size_t p = 0; p < count; ++p) {
            if (!taken[p] && std::equal(want.begin(), want.end(), keyTable.begin() + 3 * p)) {
                positions[std::size_t(key)] = uint8_t(p);
                taken[p] = true;
                break;
            }
        }
    }
    return positions;
}

bool IsCompleteKeyMap(const KeyPositions& positions) {
    return positions.size() == std::size_t(kMouseKeyCount) &&
           std::none_of(positions.begin(), positions.end(),
                        [](uint8_t p) { return p == kNoKeyPosition; });
}

KeyPositions LoadKeyMap(const QString& path, int deviceKeyCount) {
    const Json::Value doc = profiles::readjsonFile(path);
    if (!doc.isObject() || !doc["KeyPositions"].isArray() ||
        doc["KeyPositions"].size() != Json::ArrayIndex(kMouseKeyCount))
        return {};
    if (!doc["DeviceKeyCount"].isInt() || doc["DeviceKeyCount"].asInt() != deviceKeyCount)
        return {};
    KeyPositions positions;
    std::vector<bool> taken(std::size_t(deviceKeyCount), false);
    for (const Json::Value& v : doc["KeyPositions"]) {
        if (!v.isInt())
            return {};
        const int p = v.asInt();
        if (p == kNoKeyPosition) {
            positions.push_back(kNoKeyPosition);
            continue;
        }
        if (p < 0 || p >= deviceKeyCount || taken[std::size_t(p)])
            return {};
        taken[std::size_t(p)] = true;
        positions.push_back(uint8_t(p));
    }
    return positions;
}

bool SaveKeyMap(const QString& path, const KeyPositions& positions, int deviceKeyCount) {
    Json::Value doc(Json::objectValue);
    doc["DeviceKeyCount"] = deviceKeyCount;
    Json::Value list(Json::arrayValue);
    for (uint8_t p : positions)
        list.append(int(p));
    doc["KeyPositions"] = list;
    return profiles::WriteJsonFile(path, doc) == 0;
}

KeyPositions ResolveKeyMap(std::span<const uint8_t> keyTable, int deviceKeyCount,
                           const QString& storedPath, KeyMapSource* source) {
    KeyPositions stored = LoadKeyMap(storedPath, deviceKeyCount);
    if (!stored.empty()) {
        if (source)
            *source = KeyMapSource::Stored;
        return stored;
    }
    KeyPositions matched = MatchKeyPositions(keyTable);
    const bool complete = IsCompleteKeyMap(matched);
    if (complete && !SaveKeyMap(storedPath, matched, deviceKeyCount))
        platform::DebugLine(QStringLiteral("key map not stored: %1").arg(storedPath));
    if (source)
        *source = complete ? KeyMapSource::Matched : KeyMapSource::Partial;
    return matched;
}

std::vector<uint8_t> LoadInformationBytes(const QString& path) {
    const Json::Value doc = profiles::readjsonFile(path);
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
    return profiles::WriteJsonFile(path, doc) == 0;
}

}  // namespace devices::mouse
