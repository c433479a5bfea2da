// Choosing the headset's playback and capture endpoints from the library's
// endpoint lists.
#pragma once

#include "audio/HeadsetAudioLibrary.h"

namespace audio {

struct SelectedEndpoints {
    bool hasPlayback = false;
    bool hasCapture = false;
    EndpointRecord playback;
    EndpointRecord capture;
};

// Takes a new snapshot (CreateDeviceList) and picks: playback = the first
// active endpoint of type speakers, else headphones, else digital, else line;
// capture = the first active microphone. No match means no endpoint.
SelectedEndpoints SelectEndpoints(HeadsetAudioLibrary& library);

}  // namespace audio
