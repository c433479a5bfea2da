/*
 * Turns each level frame into absolute differences against the frame before, averages four of each
 * bar's five differences into 25 band means, and hands the means out on every third frame; peak
 * payloads are only decoded. Each payload is wrapped as a record of its kind, so the protocol's
 * decoders check its length.
 */
#include "audio_light/MusicLevelStep.h"

#include <algorithm>
#include <limits>

namespace audiolight {

using audiorecord::kBarCount;
using audiorecord::kValuesPerBar;

int32_t MusicLevelStep::Difference(int32_t a, int32_t b) {
    const int64_t d = int64_t(a) - int64_t(b);
    // Done in 64 bits because a = INT32_MIN, b = 1 overflows int32; here the magnitude 2147483649
    // is clamped to 2147483647.
    const int64_t magnitude = d < 0 ? -d : d;
    return int32_t(std::min<int64_t>(magnitude, std::numeric_limits<int32_t>::max()));
}

std::optional<BandMeans> MusicLevelStep::OnLevelFrame(std::span<const uint8_t> payload) {
    const auto frame = audiorecord::DecodeLevelFrame(
        {audiorecord::kKindLevelFrame, std::vector<uint8_t>(payload.begin(), payload.end())});
    // A refused frame returns before previous_, the means or the count change.
    if (!frame)
        return std::nullopt;
    std::array<int32_t, audiorecord::kLevelCount> d{};
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = Difference((*frame)[i], previous_[i]);
    previous_ = *frame;
    // Four of the five values of each band; 64-bit sums never overflow.
    for (int b = 0; b < kBarCount; ++b) {
        int64_t sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += d[size_t(kValuesPerBar * b + k)];
        means_[size_t(b)] = int32_t(sum / 4);
    }
    // With kFramesPerDelivery 3 the count goes 1, 2 (nullopt), then 3 delivers and resets to 0.
    if (++framesSinceDelivery_ < kFramesPerDelivery)
        return std::nullopt;
    framesSinceDelivery_ = 0;
    return means_;
}

std::optional<audiorecord::Peaks> MusicLevelStep::ReadPeaks(std::span<const uint8_t> payload) {
    return audiorecord::DecodePeaks(
        {audiorecord::kKindPeaks, std::vector<uint8_t>(payload.begin(), payload.end())});
}

void MusicLevelStep::Reset() {
    previous_.fill(0);
    means_.fill(0);
    framesSinceDelivery_ = 0;
}

}  // namespace audiolight
