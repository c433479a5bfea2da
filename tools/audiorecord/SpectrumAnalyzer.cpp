/*
 * Keeps a ring of the last 2048 mono samples and running per-hop loudness and peak figures, and
 * turns them into bar levels when asked. PushStereo and PushSilence feed each frame through
 * PushMono, which writes the ring and adds to the per-hop sums. Analyze windows the ring in time
 * order, runs the real FFT and sums bin powers over the bar ranges the constructor planned once.
 * It then maps each bar to a decibel level and clears the per-hop figures, so the next call covers
 * only newer samples. Analyze never clears the ring, so successive windows overlap; only Reset
 * zeroes it.
 */
#include "SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audiorecord {
namespace {

// Width of one FFT bin: 48000 / 2048 = 23.4375 Hz, so bin k is centred on k * 23.4375 Hz.
constexpr double kBinHz = double(SpectrumAnalyzer::kSampleRate) / SpectrumAnalyzer::kWindowSize;
// A real FFT of 2048 points yields bins 0..1024, from DC to Nyquist, which makes 1025 entries.
constexpr int kBinCount = SpectrumAnalyzer::kWindowSize / 2 + 1;

float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

int32_t ScaleDb(double db, double floorDb, double topDb, int32_t full) {
    // Linear map of db from [floorDb, topDb] onto [0, full], clamped and then rounded: -40 dB with
    // floor -50, top -30 and full 2000 gives 10 * 2000 / 20 = 1000.
    const double scaled = (db - floorDb) * full / (topDb - floorDb);
    return int32_t(std::lround(std::clamp(scaled, 0.0, double(full))));
}

}  // namespace

double SpectrumAnalyzer::BarEdgeHz(int edge) {
    // Edges grow by the fixed ratio (16000 / 40)^(1/25) ≈ 1.2708, so edge 0 is 40 Hz, edge 1 is
    // about 50.8 Hz and edge 25 is 16 kHz.
    return kLowestHz * std::pow(kHighestHz / kLowestHz, double(edge) / kBarCount);
}

double SpectrumAnalyzer::BarCentreHz(int bar) {
    return std::sqrt(BarEdgeHz(bar) * BarEdgeHz(bar + 1));
}

int32_t SpectrumAnalyzer::LevelFromRelativePower(double power, double centreHz) {
    if (!(power > 0.0) || !(centreHz > 0.0))  // also NaN
        return 0;
    // A centre of 4000 Hz lies two octaves above 1000 Hz and gains 6 dB, so a relative power of
    // 1e-4 (-40 dB) reads -34 dB and maps to 1600.
    const double tilt = kTiltDbPerOctave * std::log2(centreHz / kTiltCentreHz);
    return ScaleDb(10.0 * std::log10(power) + tilt, kFloorDb, kTopDb, kMaxLevel);
}

SpectrumAnalyzer::SpectrumAnalyzer()
    : fft_(kiss_fftr_alloc(kWindowSize, 0, nullptr, nullptr)),
      windowed_(kWindowSize),
      power_(kBinCount),
      spectrum_(kBinCount) {
    // Periodic Hann window.
    double sumSquares = 0;
    // The periodic form divides by N, not N - 1; its squares sum to 3N/8 = 768 (up to float
    // rounding), which makes sineNormaliser_ 2048 * 768 / 4 = 393216.
    for (int n = 0; n < kWindowSize; ++n) {
        hann_[n] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kWindowSize));
        sumSquares += double(hann_[n]) * hann_[n];
    }
    // One-sided spectral power of a windowed sine of amplitude 1: the bar
    // holding a full-scale sine reads 1.0 (0 dB).
    sineNormaliser_ = kWindowSize * sumSquares / 4.0;

    for (int b = 0; b < kBarCount; ++b) {
        const double low = BarEdgeHz(b);
        const double high = BarEdgeHz(b + 1);
        BarPlan& plan = bars_[b];
        // A bin belongs to the bar when its centre k * kBinHz lies in [low, high). Bar 0 (40 to
        // 50.8 Hz) gets bins 2..2. Bar 1 (50.8 to 64.6 Hz) gets firstBin 3 and lastBin 2, so it
        // takes the interpolating path.
        plan.firstBin = int(std::ceil(low / kBinHz));
        plan.lastBin = int(std::ceil(high / kBinHz)) - 1;  // centres in [low, high)
        plan.centreHz = BarCentreHz(b);
        plan.centreBin = plan.centreHz / kBinHz;
    }
}

SpectrumAnalyzer::~SpectrumAnalyzer() {
    kiss_fftr_free(fft_);
}

void SpectrumAnalyzer::PushMono(float left, float right) {
    // Non-finite input becomes 0 before it reaches the ring or the sums, so one NaN cannot spoil a
    // whole window or the hop's loudness.
    left = Finite(left);
    right = Finite(right);
    const float mono = 0.5f * (left + right);
    // head_ is the slot of the oldest sample, which is overwritten here before head_ advances.
    // After each push, reading from head_ onward runs from oldest to newest.
    ring_[head_] = mono;
    head_ = (head_ + 1) % kWindowSize;
    ++hopFrames_;
    hopSumSquares_ += double(mono) * mono;
    hopPeakLeft_ = std::max(hopPeakLeft_, std::fabs(left));
    hopPeakRight_ = std::max(hopPeakRight_, std::fabs(right));
}

void SpectrumAnalyzer::PushStereo(const float* samples, size_t frames) {
    for (size_t i = 0; i < frames; ++i)
        PushMono(samples[2 * i], samples[2 * i + 1]);
}

void SpectrumAnalyzer::PushSilence(size_t frames) {
    for (size_t i = 0; i < frames; ++i)
        PushMono(0.0f, 0.0f);
}

Analysis SpectrumAnalyzer::Analyze() {
    // Starting at head_ unrolls the ring into time order, so the taper lines up with the oldest
    // and newest samples. Before 2048 pushes, the leading samples are the ring's initial zeros.
    for (int n = 0; n < kWindowSize; ++n)
        windowed_[n] = ring_[(head_ + size_t(n)) % kWindowSize] * hann_[n];
    kiss_fftr(fft_, windowed_.data(), spectrum_.data());
    for (int k = 0; k < kBinCount; ++k)
        power_[k] =
            double(spectrum_[k].r) * spectrum_[k].r + double(spectrum_[k].i) * spectrum_[k].i;

    Analysis result;
    for (int b = 0; b < kBarCount; ++b) {
        const BarPlan& plan = bars_[b];
        double power = 0;
        if (plan.lastBin >= plan.firstBin) {
            for (int k = plan.firstBin; k <= plan.lastBin; ++k)
                power += power_[k];
        } else {
            // A bar narrower than one bin (the lowest ones) reads the
            // spectrum at its centre.
            const int k = int(plan.centreBin);
            // Linear interpolation between neighbouring bins: bar 1's centre of 57.3 Hz is bin
            // 2.445, so it reads 0.555 * power_[2] + 0.445 * power_[3].
            const double t = plan.centreBin - k;
            power = (1.0 - t) * power_[k] + t * power_[k + 1];
        }
        // Dividing by sineNormaliser_ makes the power relative to a full-scale sine. The bar's one
        // level is copied into each of its kValuesPerBar slots.
        const int32_t level = LevelFromRelativePower(power / sineNormaliser_, plan.centreHz);
        for (int v = 0; v < kValuesPerBar; ++v)
            result.levels[b * kValuesPerBar + v] = level;
    }

    if (hopFrames_ > 0) {
        const double rms = std::sqrt(hopSumSquares_ / double(hopFrames_));
        // Loudness stays 0 when no frames arrived or all were silent, which also keeps log10 away
        // from 0. An RMS of 0.1 is -20 dBFS and maps to (-20 + 60) * 1000 / 60 ≈ 667.
        if (rms > 0)
            result.loudness = ScaleDb(20.0 * std::log10(rms), kLoudnessFloorDb, 0.0, kMaxLoudness);
    }
    // Peaks above full scale clip to 1000; a peak of 0.5 gives 500.
    auto peak = [](float p) { return int32_t(std::lround(std::min(p, 1.0f) * kMaxLoudness)); };
    result.leftPeak = peak(hopPeakLeft_);
    result.rightPeak = peak(hopPeakRight_);

    // Clearing the per-hop figures here makes FramesSinceAnalysis count from this call.
    hopFrames_ = 0;
    hopSumSquares_ = 0;
    hopPeakLeft_ = 0;
    hopPeakRight_ = 0;
    return result;
}

void SpectrumAnalyzer::Reset() {
    // Only state that depends on samples is cleared; the window, the bar plans and the FFT setup
    // stay as built.
    ring_.fill(0.0f);
    head_ = 0;
    hopFrames_ = 0;
    hopSumSquares_ = 0;
    hopPeakLeft_ = 0;
    hopPeakRight_ = 0;
}

}  // namespace audiorecord
