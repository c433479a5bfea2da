/*
 * Starts synchronised lighting: the active device's effect is matched to a shared effect through
 * per-family effect ids, and its brightness, speed, direction and colour go to each opened device
 * that has that shared effect. Word 0 stores an index into a device's preset lists, so ids are
 * looked up there and turned back into each device's own index.
 */
#include "panels/LightSync.h"

#include "devices/VelmoraUSBDevice.h"
#include "devices/light/LightState.h"
#include "panels/LightEdits.h"
#include "panels/LightLayout.h"

#include <array>

namespace panels {

namespace {

using SharedIds = std::array<int, kSharedEffectCount>;

// Position i is shared effect i; the values are effect ids from the preset lists, not list
// indices.
constexpr SharedIds kKeyboardIds = {5, 6, 23, 4, 28};
constexpr SharedIds kMouseIds = {2, 3, 4, 1, 10};
constexpr SharedIds kPairIds = {2, 3, 4, 1, 8};  // mousepad and headset

// Families go through LightFamilyOf first, so raw types 6 and 9 find the mouse and keyboard ids.
const SharedIds* IdsOf(int family) {
    switch (LightFamilyOf(family)) {
        case kFamilyKeyboard:
            return &kKeyboardIds;
        case kFamilyMouse:
            return &kMouseIds;
        case kFamilyMousepad:
        case kFamilyHeadset:
            return &kPairIds;
        default:
            return nullptr;
    }
}

// Preset lists are loaded on first need, while their effect ids are empty.
const devices::LightPresetLists& PresetsOf(devices::CVelmoraUSBDevice& device) {
    if (device.GetPresetLists().effectIds.empty())
        device.LoadLightPresets();
    return device.GetPresetLists();
}

}  // namespace

int SharedEffectId(int family, SharedEffect effect) {
    const SharedIds* ids = IdsOf(family);
    return ids ? (*ids)[std::size_t(effect)] : -1;
}

std::optional<SharedEffect> SharedEffectOf(int family, const devices::LightPresetLists& presets,
                                           int effectIndex) {
    const SharedIds* ids = IdsOf(family);
    if (!ids || effectIndex < 0 || effectIndex >= int(presets.effectIds.size()))
        return std::nullopt;
    // E.g. a keyboard index pointing at id 23 maps to shared position 2; an out-of-range index or
    // an unlisted id gives nullopt.
    const int id = presets.effectIds[std::size_t(effectIndex)];
    for (int i = 0; i < kSharedEffectCount; ++i)
        if ((*ids)[std::size_t(i)] == id)
            return SharedEffect(i);
    return std::nullopt;
}

int EffectIndexFor(int family, const devices::LightPresetLists& presets, SharedEffect effect) {
    const int id = SharedEffectId(family, effect);
    return id < 0 ? -1 : presets.IndexOfEffectId(id);
}

std::optional<SharedLightState> StartSynchronisedLighting(
    devices::CVelmoraUSBDevice& active, const std::vector<devices::CVelmoraUSBDevice*>& devices) {
    const devices::LightWords source = active.GetLightParams();
    const std::optional<SharedEffect> effect =
        SharedEffectOf(active.GetFamilyType(), PresetsOf(active), LightFields::Effect(source));
    if (!effect)
        return std::nullopt;

    const light::LightState s = light::LightState::FromWords(source);
    const SharedLightState shared{*effect,     s.brightness, s.speed, s.direction,
                                  s.colourful, s.red,        s.green, s.blue};

    const QSize screen = SettingsScreenSize();
    // Null and closed devices and those whose family lacks the shared effect are skipped.
    for (devices::CVelmoraUSBDevice* device : devices) {
        if (!device || !device->Channel().IsOpened())
            continue;
        const int index = EffectIndexFor(device->GetFamilyType(), PresetsOf(*device), *effect);
        if (index < 0)
            continue;
        devices::LightWords words = device->GetLightParams();
        // Copies the source's brightness, speed, direction and all of word 1 but puts this
        // device's own index in byte 0; words 2 and 3 stay the device's.
        words[0] = (source[0] & 0xFFFFFF00u) | uint32_t(index);
        words[1] = source[1];
        device->Channel().SetSyncLighting(true);
        if (devices::ILightPanel* panel = device->GetLightPanel())
            panel->ShowLightParams(words);
        device->SetLightParams(words);
        device->SaveProfile();
        device->LoadLightState();
        device->WriteDeviceSettings(0, 0, 1, screen.width(), screen.height());
    }
    return shared;
}

}  // namespace panels
