// One analysis step as it goes out: a level frame (kind 1) followed by a
// peak record (kind 2), encoded back to back.
#pragma once

#include "ColourMixer.h"
#include "SpectrumAnalyzer.h"

#include <cstdint>
#include <vector>

namespace audiorecord {

std::vector<uint8_t> EncodeFrameRecords(const Analysis& analysis, const ColourMixer& colour);

}  // namespace audiorecord
