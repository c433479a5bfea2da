// The keyboard's music-light settings for the style renderers, taken from
// the profile's "AudioLightInfo" (the words themselves: devices/MusicWords.h).
#pragma once

#include "devices/MusicWords.h"
#include "devices/light/LightState.h"

namespace devices::keyboard {

// The style renderers' settings; a style outside 0..6 plays style 0.
inline light::MusicSettings ToMusicSettings(const profiles::AudioLightInfo& a) {
    light::MusicSettings m;
    m.style = a.AudioMode <= 6 ? a.AudioMode : 0;
    m.bkRed = a.BkColorR;
    m.bkGreen = a.BkColorG;
    m.bkBlue = a.BkColorB;
    m.fgRed = a.FgColorR;
    m.fgGreen = a.FgColorG;
    m.fgBlue = a.FgColorB;
    m.peakColourful = a.SevenColorFlags;
    m.colourTarget = a.ColorTypeFlags;
    return m;
}

}  // namespace devices::keyboard
