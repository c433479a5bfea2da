// The main window's step from the helper's level frames to the keyboard:
// differences against the previous frame, 25 band means, and every third
// frame a delivery. Frames and peak records are checked here, so a short,
// long or extreme payload from any sender does no harm.
#pragma once

#include "audio_light/AudioRecordProtocol.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace audiolight {

using BandMeans = std::array<int32_t, audiorecord::kBarCount>;

class MusicLevelStep {
public:
    // Frames that arrive before a delivery is due (a delivery on the third).
    static constexpr int kFramesPerDelivery = 3;

    // A kind 1 payload: under 2000 bytes it is refused (nullopt, nothing
    // changes); a longer one is read for its first 2000 bytes. Returns the
    // band means when a delivery is due.
    std::optional<BandMeans> OnLevelFrame(std::span<const uint8_t> payload);
    // A kind 2 payload: its first six values, or nullopt under 24 bytes.
    static std::optional<audiorecord::Peaks> ReadPeaks(std::span<const uint8_t> payload);

    // |a - b| without overflow, clamped to 0..INT32_MAX.
    static int32_t Difference(int32_t a, int32_t b);
    // The last band means computed, delivered or not.
    const BandMeans& Means() const { return means_; }
    int FramesSinceDelivery() const { return framesSinceDelivery_; }
    void Reset();
    // Frames so far do not count towards the next delivery.
    void RestartCount() { framesSinceDelivery_ = 0; }

private:
    audiorecord::LevelFrame previous_{};
    BandMeans means_{};
    int framesSinceDelivery_ = 0;
};

}  // namespace audiolight
