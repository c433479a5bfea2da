// The preset lists of a device page: macro names, the built-in light
// presets of one preset set (name, visible flag, effect id), its zone names
// and the user's own presets, read from the three files that hold them.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace devices {

struct LightPresetLists {
    std::vector<QString> macroNames;
    std::vector<QString> presetNames;
    std::vector<int32_t> presetVisible;
    std::vector<int32_t> effectIds;  // in preset order: the supported effect ids
    std::vector<QString> zoneNames;
    std::vector<QString> userPresetNames;

    // Position of an effect id in the supported list, -1 when absent.
    int IndexOfEffectId(int effectId) const;
};

// Reads macro names from macroConfigPath ("MacroInfo"[i]."MacroName"), the
// preset set `presetSet` of defaultLightPath ("DefaultLightName" and
// "AreaLightName") and the user presets of userLightPath ("LightInfo").
// Each source is independent: a missing file, member or set leaves its
// lists empty; elements of the wrong type are skipped.
LightPresetLists ReadLightPresets(const QString& macroConfigPath, const QString& defaultLightPath,
                                  const QString& userLightPath, int presetSet);

// The macro list of a macro file ("MacroInfo"): how many macros there are and
// the file stem ("Guid") of each, empty for an element without a usable one.
std::vector<QString> ReadMacroGuids(const QString& macroConfigPath);

}  // namespace devices
