/*
 * Encodes one analysis step as its level frame followed by the peak record built from loudness,
 * peaks and colour.
 */
#include "FrameRecords.h"

namespace audiorecord {

std::vector<uint8_t> EncodeFrameRecords(const Analysis& analysis, const ColourMixer& colour) {
    std::vector<uint8_t> out = EncodeLevelFrame(analysis.levels);
    const std::vector<uint8_t> peaks =
        EncodePeaks(colour.MakePeaks(analysis.loudness, analysis.leftPeak, analysis.rightPeak));
    out.insert(out.end(), peaks.begin(), peaks.end());
    return out;
}

}  // namespace audiorecord
