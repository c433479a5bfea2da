// Which simple mixer elements of the headset's card stand for the microphone
// and for monitoring (side-tone).
#pragma once

#include <QString>
#include <vector>

namespace audio {

struct MixerElementInfo {
    QString name;
    unsigned index = 0;
    bool captureVolume = false;
    bool captureSwitch = false;
    bool playbackVolume = false;
    bool playbackSwitch = false;
};

struct ElementChoice {
    int microphone = -1;  // index into the element list, -1 none
    int monitoring = -1;
};

// Microphone: the first element with a capture volume named "Mic", else
// "Headset", else "Capture". Monitoring: the first element with a playback
// volume named "Mic", else "Sidetone" (the microphone fed back into the
// headphones). Among equal names the lowest index wins.
ElementChoice ChooseElements(const std::vector<MixerElementInfo>& elements);

}  // namespace audio
