/*
 * Chooses the list position of the microphone element and of the monitoring element. Candidate
 * names are tried in order, and each element must have the needed volume.
 */
#include "audio/MixerElements.h"

#include <functional>
#include <initializer_list>

namespace audio {

namespace {

// Returns a position in the list, not the element's own index. A later name is tried only when no
// usable element carries an earlier one, so "Mic" at index 1 beats "Headset" at index 0.
int Pick(const std::vector<MixerElementInfo>& elements, std::initializer_list<const char*> names,
         const std::function<bool(const MixerElementInfo&)>& usable) {
    for (const char* name : names) {
        int best = -1;
        for (size_t i = 0; i < elements.size(); ++i) {
            const MixerElementInfo& e = elements[i];
            if (e.name != QLatin1String(name) || !usable(e))
                continue;
            if (best < 0 || e.index < elements[size_t(best)].index)
                best = int(i);
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

}  // namespace

ElementChoice ChooseElements(const std::vector<MixerElementInfo>& elements) {
    ElementChoice c;
    c.microphone = Pick(elements, {"Mic", "Headset", "Capture"},
                        [](const MixerElementInfo& e) { return e.captureVolume; });
    c.monitoring = Pick(elements, {"Mic", "Sidetone"},
                        [](const MixerElementInfo& e) { return e.playbackVolume; });
    return c;
}

}  // namespace audio
