/*
 * Holds one red, green, blue triple in 0..255, starting at white. The colour can come from a style
 * colour or from single components, and MakePeaks scales it by loudness into the peak record
 * values.
 */
#include "ColourMixer.h"

#include <algorithm>

namespace audiorecord {

void ColourMixer::SetStyleColour(const StyleColour& colour) {
    // Style levels are clamped to 0..9 and multiplied before dividing, so level 9 gives exactly
    // 255 and level 5 gives 5 × 255 / 9 = 141.
    const int32_t levels[3] = {colour.red, colour.green, colour.blue};
    for (int c = 0; c < 3; ++c)
        rgb_[c] = std::clamp(levels[c], 0, 9) * 255 / 9;
}

void ColourMixer::SetComponent(int component, int32_t value) {
    if (component >= 0 && component < 3)
        rgb_[component] = std::clamp(value, 0, 255);
}

Peaks ColourMixer::MakePeaks(int32_t loudness, int32_t leftPeak, int32_t rightPeak) const {
    // Clamping loudness first keeps each scaled component between 0 and its stored value.
    loudness = std::clamp(loudness, 0, kMaxLoudness);
    Peaks peaks{};
    for (int c = 0; c < 3; ++c)
        peaks[c] = rgb_[c] * loudness / kMaxLoudness;
    peaks[3] = loudness;
    peaks[4] = std::clamp(leftPeak, 0, kMaxLoudness);
    peaks[5] = std::clamp(rightPeak, 0, kMaxLoudness);
    return peaks;
}

}  // namespace audiorecord
