// The keyboard's music-light settings as the device and the light panel pass
// them (three words, the bytes of the profile's "AudioLightInfo" in order):
// word 1 = style | background R << 8 | G << 16 | B << 24; word 2 = peak R |
// G << 8 | B << 16 | peak colourful << 24; word 3 = colour target (1 the peak
// colour, 0 the background).
#pragma once

#include "devices/DeviceContract.h"
#include "devices/light/LightState.h"
#include "profiles/ProfileRecords.h"

namespace devices::keyboard {

inline MusicWords PackMusicWords(const profiles::AudioLightInfo& a) {
    return {uint32_t(a.AudioMode) | uint32_t(a.BkColorR) << 8 | uint32_t(a.BkColorG) << 16 |
                uint32_t(a.BkColorB) << 24,
            uint32_t(a.FgColorR) | uint32_t(a.FgColorG) << 8 | uint32_t(a.FgColorB) << 16 |
                uint32_t(a.SevenColorFlags ? 1 : 0) << 24,
            uint32_t(a.ColorTypeFlags ? 1 : 0)};
}

inline profiles::AudioLightInfo UnpackMusicWords(const MusicWords& w) {
    profiles::AudioLightInfo a;
    a.AudioMode = uint8_t(w[0]);
    a.BkColorR = uint8_t(w[0] >> 8);
    a.BkColorG = uint8_t(w[0] >> 16);
    a.BkColorB = uint8_t(w[0] >> 24);
    a.FgColorR = uint8_t(w[1]);
    a.FgColorG = uint8_t(w[1] >> 8);
    a.FgColorB = uint8_t(w[1] >> 16);
    a.SevenColorFlags = uint8_t(w[1] >> 24) ? 1 : 0;
    a.ColorTypeFlags = uint8_t(w[2]) ? 1 : 0;
    return a;
}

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
