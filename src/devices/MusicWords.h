// The music-light record as the three words the lighting panel and the
// devices exchange: word 1 = style | background R << 8 | G << 16 | B << 24;
// word 2 = foreground R | G << 8 | B << 16 | colourful << 24; word 3 = colour
// target (1 foreground, 0 background).
#pragma once

#include "devices/DeviceContract.h"
#include "profiles/ProfileRecords.h"

namespace devices {

inline MusicWords ToMusicWords(const profiles::AudioLightInfo& a) {
    return {uint32_t(a.AudioMode) | uint32_t(a.BkColorR) << 8 | uint32_t(a.BkColorG) << 16 |
                uint32_t(a.BkColorB) << 24,
            uint32_t(a.FgColorR) | uint32_t(a.FgColorG) << 8 | uint32_t(a.FgColorB) << 16 |
                uint32_t(a.SevenColorFlags ? 1 : 0) << 24,
            uint32_t(a.ColorTypeFlags ? 1 : 0)};
}

inline profiles::AudioLightInfo FromMusicWords(const MusicWords& w) {
    profiles::AudioLightInfo a;
    a.AudioMode = uint8_t(w[0]);
    a.BkColorR = uint8_t(w[0] >> 8);
    a.BkColorG = uint8_t(w[0] >> 16);
    a.BkColorB = uint8_t(w[0] >> 24);
    a.FgColorR = uint8_t(w[1]);
    a.FgColorG = uint8_t(w[1] >> 8);
    a.FgColorB = uint8_t(w[1] >> 16);
    a.SevenColorFlags = (w[1] >> 24) & 0xFF ? 1 : 0;
    a.ColorTypeFlags = w[2] ? 1 : 0;
    return a;
}

}  // namespace devices
