// The colour the helper reports in its peak records (kind 2): the current
// music style's colour (levels 0..9, each level × 255 / 9) or single
// components set by the external colour commands 6, 7 and 8 (0..255);
// whichever came last wins for that component. The colour goes out scaled
// by the loudness.
#pragma once

#include "audio_light/AudioRecordProtocol.h"

#include <array>
#include <cstdint>

namespace audiorecord {

class ColourMixer {
public:
    void SetStyleColour(const StyleColour& colour);
    // component 0 red, 1 green, 2 blue; value clamped to 0..255.
    void SetComponent(int component, int32_t value);
    const std::array<int32_t, 3>& Rgb() const { return rgb_; }

    // Red, green, blue × loudness / 1000, loudness, left and right peak.
    Peaks MakePeaks(int32_t loudness, int32_t leftPeak, int32_t rightPeak) const;

private:
    std::array<int32_t, 3> rgb_{255, 255, 255};
};

}  // namespace audiorecord
