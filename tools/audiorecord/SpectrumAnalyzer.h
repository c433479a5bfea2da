// Turns stereo PCM into the helper's level frames: the mono mix of the
// last 2048 samples (48 kHz) through a Hann window and a real FFT, summed
// into 25 log-spaced bars from 40 Hz to 16 kHz, each bar's power mapped to
// 0..2000 on a decibel scale. Loudness and the two peaks describe the
// samples since the previous analysis. docs/audio.md gives the mapping.
#pragma once

#include "audio_light/AudioRecordProtocol.h"

#include <kiss_fftr.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audiorecord {

struct Analysis {
    LevelFrame levels{};
    int32_t loudness = 0;   // 0..1000
    int32_t leftPeak = 0;   // 0..1000
    int32_t rightPeak = 0;  // 0..1000
};

class SpectrumAnalyzer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kWindowSize = 2048;
    static constexpr double kLowestHz = 40.0;
    static constexpr double kHighestHz = 16000.0;
    // Bar power in dB relative to a full-scale sine inside the bar, lifted
    // by kTiltDbPerOctave for every octave the bar's centre lies above
    // kTiltCentreHz (lowered below it): kFloorDb and below give 0, kTopDb and
    // above give 2000. Music carries less power the higher it goes; the tilt
    // lets every bar's changes count alike.
    static constexpr double kFloorDb = -50.0;
    static constexpr double kTopDb = -30.0;
    static constexpr double kTiltDbPerOctave = 3.0;
    static constexpr double kTiltCentreHz = 1000.0;
    // Loudness: RMS of the mono mix in dBFS, kLoudnessFloorDb → 0, 0 dBFS → 1000.
    static constexpr double kLoudnessFloorDb = -60.0;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    // Interleaved left/right samples, full scale ±1. Non-finite samples
    // count as 0.
    void PushStereo(const float* samples, size_t frames);
    void PushSilence(size_t frames);
    // Sample frames pushed since the last Analyze().
    size_t FramesSinceAnalysis() const { return hopFrames_; }

    Analysis Analyze();
    // Forgets all samples: the next analysis sees silence.
    void Reset();

    // Lower edge of bar b (0..25; edge 25 is the top of the last bar).
    static double BarEdgeHz(int edge);
    // The 0..2000 value of a power relative to a full-scale sine, in a bar
    // centred on `centreHz`.
    static int32_t LevelFromRelativePower(double power, double centreHz);
    // Centre frequency of bar b (the geometric mean of its edges).
    static double BarCentreHz(int bar);

private:
    struct BarPlan {
        int firstBin = 0;      // bins firstBin..lastBin summed
        int lastBin = -1;      // lastBin < firstBin: interpolate instead
        double centreBin = 0;  // fractional bin of the bar's centre
        double centreHz = 0;
    };
    void PushMono(float left, float right);

    kiss_fftr_cfg fft_ = nullptr;
    std::array<float, kWindowSize> ring_{};
    size_t head_ = 0;
    std::array<float, kWindowSize> hann_{};
    double sineNormaliser_ = 1.0;
    std::array<BarPlan, kBarCount> bars_{};
    std::vector<float> windowed_;
    std::vector<double> power_;
    std::vector<kiss_fft_cpx> spectrum_;

    size_t hopFrames_ = 0;
    double hopSumSquares_ = 0;
    float hopPeakLeft_ = 0;
    float hopPeakRight_ = 0;
};

}  // namespace audiorecord
