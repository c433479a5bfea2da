/*
 * Works out where each logical key sits in the device's key table, three bytes per position.
 * ResolveKeyMap prefers a stored map from a JSON file, which LoadKeyMap rejects entirely on any
 * inconsistency. Otherwise it matches the table's bytes against each key's expected identity with
 * MatchKeyPositions. A matched map is written back only when IsCompleteKeyMap accepts it, so a
 * partial match is redone on the next resolve. Keys without a position hold rules.noPosition
 * throughout.
 */
#include "devices/KeyPositions.h"

#include "platform/Debug.h"
#include "profiles/JsonFile.h"

#include <algorithm>

namespace devices {

KeyPositions MatchKeyPositions(const KeyMapRules& rules, std::span<const uint8_t> keyTable) {
    KeyPositions positions(rules.keys.size(), rules.noPosition);
    // Scanning stops below noPosition, so every matched position differs from it; for example, a
    // 30-byte table gives 10 positions.
    const std::size_t count = std::min<std::size_t>(keyTable.size() / 3, rules.noPosition);
    std::vector<bool> taken(count, false);
    for (std::size_t key = 0; key < rules.keys.size(); ++key) {
        const KeyIdentity& want = rules.keys[key];
        if (!want.present)
            continue;
        // Each key takes the first untaken position whose three bytes match. A later key with the
        // same identity takes the next such position, or none.
        for (std::size_t p = 0; p < count; ++p) {
            const uint8_t* bytes = keyTable.data() + 3 * p;
            if (!taken[p] && bytes[0] == want.type && bytes[1] == want.value1 &&
                bytes[2] == want.value2) {
                positions[key] = uint8_t(p);
                taken[p] = true;
                break;
            }
        }
    }
    return positions;
}

// Accepted when every present key was found, or when every device position from 0 to
// deviceKeyCount - 1 is claimed. A non-positive deviceKeyCount leaves only the first test.
bool IsCompleteKeyMap(const KeyMapRules& rules, const KeyPositions& positions, int deviceKeyCount) {
    if (positions.size() != rules.keys.size())
        return false;
    bool allKeysFound = true;
    std::vector<bool> claimed(std::size_t(std::max(deviceKeyCount, 0)), false);
    for (std::size_t key = 0; key < positions.size(); ++key) {
        const uint8_t p = positions[key];
        if (rules.keys[key].present && p == rules.noPosition)
            allKeysFound = false;
        if (p < claimed.size())
            claimed[p] = true;
    }
    return allKeysFound || (!claimed.empty() &&
                            std::all_of(claimed.begin(), claimed.end(), [](bool c) { return c; }));
}

KeyPositions LoadKeyMap(const KeyMapRules& rules, const QString& path, int deviceKeyCount) {
    const Json::Value doc = profiles::readjsonFile(path);
    // The array must have one entry per rule key, and the stored key count must equal the device's
    // and fit below noPosition.
    if (!doc.isObject() || !doc["KeyPositions"].isArray() ||
        doc["KeyPositions"].size() != Json::ArrayIndex(rules.keys.size()))
        return {};
    if (!doc["DeviceKeyCount"].isInt() || doc["DeviceKeyCount"].asInt() != deviceKeyCount ||
        deviceKeyCount < 0 || deviceKeyCount > rules.noPosition)
        return {};
    KeyPositions positions;
    std::vector<bool> taken(std::size_t(deviceKeyCount), false);
    for (Json::ArrayIndex key = 0; key < doc["KeyPositions"].size(); ++key) {
        const Json::Value& v = doc["KeyPositions"][key];
        if (!v.isInt())
            return {};
        const int p = v.asInt();
        if (p == rules.noPosition) {
            positions.push_back(rules.noPosition);
            continue;
        }
        // Any position out of range, used twice, or given to a key the rules mark absent rejects
        // the whole file.
        if (p < 0 || p >= deviceKeyCount || taken[std::size_t(p)] || !rules.keys[key].present)
            return {};
        taken[std::size_t(p)] = true;
        positions.push_back(uint8_t(p));
    }
    return positions;
}

// True only when WriteJsonFile returns 0.
bool SaveKeyMap(const QString& path, const KeyPositions& positions, int deviceKeyCount) {
    Json::Value doc(Json::objectValue);
    doc["DeviceKeyCount"] = deviceKeyCount;
    Json::Value list(Json::arrayValue);
    for (uint8_t p : positions)
        list.append(int(p));
    doc["KeyPositions"] = list;
    return profiles::WriteJsonFile(path, doc) == 0;
}

KeyPositions ResolveKeyMap(const KeyMapRules& rules, std::span<const uint8_t> keyTable,
                           int deviceKeyCount, const QString& storedPath, KeyMapSource* source) {
    // An empty result means no usable stored map. It cannot be a stored map for an empty rule set,
    // because that also loads as empty.
    KeyPositions stored = LoadKeyMap(rules, storedPath, deviceKeyCount);
    if (!stored.empty()) {
        if (source)
            *source = KeyMapSource::Stored;
        return stored;
    }
    KeyPositions matched = MatchKeyPositions(rules, keyTable);
    const bool complete = IsCompleteKeyMap(rules, matched, deviceKeyCount);
    // An empty storedPath means the map is never saved; a failed save only logs and still returns
    // the match.
    if (complete && !storedPath.isEmpty() && !SaveKeyMap(storedPath, matched, deviceKeyCount))
        platform::DebugLine(QStringLiteral("key map not stored: %1").arg(storedPath));
    if (source)
        *source = complete ? KeyMapSource::Matched : KeyMapSource::Partial;
    return matched;
}

}  // namespace devices
