// A generated music-like mix for measuring the music bars: a kick drum on
// every beat, snare, hi-hat, a bass line, chords, a lead line and a little
// noise at 120 beats a minute, 16 s; and how high the bars it gives reach
// after the main window's difference step.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace musicmix {

// Interleaved 16-bit stereo at 48 kHz, brought to `rmsDb` dBFS RMS.
std::vector<int16_t> MusicLikeMix(double rmsDb);

// Delivered bar heights (share of the full height, 0..1) of the helper's
// output, as the main window's level step delivers them to the keyboard.
struct BarReach {
    size_t frames = 0, deliveries = 0;
    double p50 = 0, p90 = 0, p99 = 0;                      // over every bar of every delivery
    std::array<double, 25> perBarP98{};                    // each bar's 98th percentile
    std::array<int32_t, 25> rawP10{}, rawP50{}, rawP90{};  // levels before the step
    int BarsReaching(double share) const;
};
BarReach MeasureReach(std::span<const uint8_t> helperOutput);

}  // namespace musicmix
