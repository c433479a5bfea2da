// The profile's light record ("LightInfo") and the engine's light state hold
// the same bytes; these convert between them.
#pragma once

#include "devices/light/LightState.h"
#include "profiles/ProfileRecords.h"

namespace devices {

inline light::LightState LightStateFromInfo(const profiles::LightInfo& i) {
    light::LightState s;
    s.effect = i.SelectItem;
    s.brightness = i.Light;
    s.speed = i.Speed;
    s.direction = i.Fx;
    s.colourful = i.MultiColor;
    s.red = i.Red;
    s.green = i.Green;
    s.blue = i.Blue;
    s.zzccMode = i.ZZCCLedMode;
    s.customGroup = i.CustomGroup;
    s.oldLedMode = i.OldLedmode;
    return s;
}

inline profiles::LightInfo LightInfoFromState(const light::LightState& s) {
    profiles::LightInfo i;
    i.SelectItem = s.effect;
    i.Light = s.brightness;
    i.Speed = s.speed;
    i.Fx = s.direction;
    i.MultiColor = s.colourful ? 1 : 0;
    i.Red = s.red;
    i.Green = s.green;
    i.Blue = s.blue;
    i.ZZCCLedMode = s.zzccMode;
    i.CustomGroup = s.customGroup;
    i.OldLedmode = s.oldLedMode;
    return i;
}

}  // namespace devices
