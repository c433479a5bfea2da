// Synchronised lighting ("deng_same_mode"): the active device's effect,
// when it is one of the five shared effects, goes to every connected device
// in that device's own numbering, with the active device's brightness,
// speed, direction, colourful flag and colour. Each device keeps its own
// zone sub-mode and custom group.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace devices {
class CVelmoraUSBDevice;
struct LightPresetLists;
}  // namespace devices

namespace panels {

// The shared effects, in the order of the synchronised-effect table.
enum class SharedEffect : int { Breathing = 0, Steady = 1, Flash = 2, Spectrum = 3, Off = 4 };
inline constexpr int kSharedEffectCount = 5;

// What the light-synchronisation thread animates.
struct SharedLightState {
    SharedEffect effect = SharedEffect::Breathing;
    uint8_t brightness = 0, speed = 0, direction = 0, colourful = 0;
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const SharedLightState&, const SharedLightState&) = default;
};

// The effect id a family uses for a shared effect (keyboard 5, 6, 23, 4,
// 28; mouse 2, 3, 4, 1, 10; mousepad and headset 2, 3, 4, 1, 8); -1 for a
// family without one. Receivers count as their family.
int SharedEffectId(int family, SharedEffect effect);

// The shared effect of a device's effect (an index into its preset list,
// whose effect id decides); nullopt when the effect has no shared
// counterpart or lies past the list.
std::optional<SharedEffect> SharedEffectOf(int family, const devices::LightPresetLists& presets,
                                           int effectIndex);

// The index into a device's preset list that plays a shared effect; -1 when
// its list lacks the effect's id.
int EffectIndexFor(int family, const devices::LightPresetLists& presets, SharedEffect effect);

// Puts every device of `devices` whose channel is open (the caller passes
// keyboards, mice, mousepads and headsets in that order, the active device
// among them) on the active device's shared effect: sets its
// synchronised-lighting flag, shows and stores the words, saves, reloads
// and writes the settings block. A device whose list lacks the effect is
// left alone. Returns the shared state, nullopt (and nothing changed) when
// the active effect has no shared counterpart.
std::optional<SharedLightState> StartSynchronisedLighting(
    devices::CVelmoraUSBDevice& active, const std::vector<devices::CVelmoraUSBDevice*>& devices);

}  // namespace panels
