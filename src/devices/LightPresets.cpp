/*
 * Reads the three JSON files of a device page into one LightPresetLists, each through readjsonFile
 * and each guarded so that a missing file, member, preset set or wrong-typed element only leaves
 * its own list short. Text, Element and IntOf are the tolerant accessors every read goes through.
 * ReadMacroGuids walks the same MacroInfo array as ReadLightPresets but keeps each element's Guid
 * instead of its name.
 */
#include "devices/LightPresets.h"

#include "profiles/JsonFile.h"

namespace devices {

namespace {

// Empty for a non-object or a member that is not a string; callers still push that empty entry, so
// list positions stay aligned with the file's array.
QString Text(const Json::Value& object, const char* key) {
    if (!object.isObject())
        return QString();
    const Json::Value& v = object[key];
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

// Element `index` of array member `key`, null when any step is missing.
const Json::Value& Element(const Json::Value& root, const char* key, int index) {
    // A function-local static gives a null the caller can hold by reference after the call
    // returns.
    static const Json::Value null;
    if (!root.isObject() || index < 0)
        return null;
    const Json::Value& list = root[key];
    // Negative indexes were rejected above, so the cast to ArrayIndex cannot wrap; e.g. presetSet
    // 2 against a two-element list gives null.
    if (!list.isArray() || Json::ArrayIndex(index) >= list.size())
        return null;
    return list[Json::ArrayIndex(index)];
}

// Booleans count as 1 or 0; strings, null and values outside the int32 range all give 0, e.g. true
// gives 1 and 4294967295 gives 0.
int32_t IntOf(const Json::Value& v) {
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    if (v.isInt())
        return v.asInt();
    if (v.isUInt() && v.asUInt() <= uint32_t(INT32_MAX))
        return int32_t(v.asUInt());
    return 0;
}

}  // namespace

int LightPresetLists::IndexOfEffectId(int effectId) const {
    // Linear search; when an id appears twice, the first preset's position is returned.
    for (size_t i = 0; i < effectIds.size(); ++i)
        if (effectIds[i] == effectId)
            return int(i);
    return -1;
}

LightPresetLists ReadLightPresets(const QString& macroConfigPath, const QString& defaultLightPath,
                                  const QString& userLightPath, int presetSet) {
    LightPresetLists lists;
    const Json::Value macros = profiles::readjsonFile(macroConfigPath);
    if (macros.isObject() && macros["MacroInfo"].isArray())
        for (const Json::Value& m : macros["MacroInfo"])
            lists.macroNames.push_back(Text(m, "MacroName"));

    const Json::Value defaults = profiles::readjsonFile(defaultLightPath);
    const Json::Value& presets = Element(defaults, "DefaultLightName", presetSet);
    if (presets.isArray())
        for (const Json::Value& p : presets) {
            if (!p.isObject())
                continue;
            // The three preset vectors are pushed together, so index i of presetNames,
            // presetVisible and effectIds describes the same preset; a missing visible or value
            // member gives 0.
            lists.presetNames.push_back(Text(p, "LightName"));
            lists.presetVisible.push_back(IntOf(p["visible"]));
            lists.effectIds.push_back(IntOf(p["value"]));
        }
    const Json::Value& zones = Element(defaults, "AreaLightName", presetSet);
    if (zones.isArray())
        for (const Json::Value& z : zones)
            lists.zoneNames.push_back(Text(z, "LightName"));

    const Json::Value user = profiles::readjsonFile(userLightPath);
    const Json::Value& userPresets = Element(user, "LightInfo", presetSet);
    if (userPresets.isArray())
        for (const Json::Value& u : userPresets)
            lists.userPresetNames.push_back(Text(u, "LightName"));
    return lists;
}

std::vector<QString> ReadMacroGuids(const QString& macroConfigPath) {
    std::vector<QString> guids;
    const Json::Value macros = profiles::readjsonFile(macroConfigPath);
    if (macros.isObject() && macros["MacroInfo"].isArray())
        for (const Json::Value& m : macros["MacroInfo"])
            guids.push_back(Text(m, "Guid"));
    return guids;
}

}  // namespace devices
