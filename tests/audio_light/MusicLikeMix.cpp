/*
 * Builds a 16-second mono mix once, sample by sample, from a kick, snare, hi-hat, bass, chords,
 * lead and a noise floor, then scales a copy to the requested RMS as 16-bit stereo. MeasureReach
 * takes raw helper output, frames it with RecordReader, and passes each level-frame record through
 * MusicLevelStep just as the main window does. Every band mean it delivers becomes a bar height of
 * mean / 2000, capped at 1. Percentiles of those heights, and of each bar's first raw level before
 * the step, are gathered into BarReach.
 */
#include "MusicLikeMix.h"

#include "audio_light/AudioRecordProtocol.h"
#include "audio_light/MusicLevelStep.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace musicmix {
namespace {

constexpr int kRate = 48000;
constexpr double kSeconds = 16.0;
// Beat length in seconds, so 16 s holds 32 beats.
constexpr double kBeat = 0.5;  // 120 beats a minute
constexpr double kTwoPi = 2 * std::numbers::pi;

// One period of a sum of harmonics (amplitude of harmonic k: 1 / k^power),
// read by phase in cycles: cheaper than summing sines per sample.
class Wavetable {
public:
    // The table has kSize + 1 entries, so At can read i + 1 at the last index without wrapping.
    // Entry kSize equals entry 0, because every harmonic is back at phase zero there.
    Wavetable(int harmonics, int power) : table_(kSize + 1) {
        for (int i = 0; i <= kSize; ++i)
            for (int k = 1; k <= harmonics; ++k)
                table_[size_t(i)] += std::sin(kTwoPi * k * i / kSize) / std::pow(k, power);
    }
    // Keeps the fractional part of the phase and interpolates linearly between two entries. For
    // example, 2.25 cycles gives x = 1024 and returns table_[1024] exactly.
    double At(double cycles) const {
        const double x = (cycles - std::floor(cycles)) * kSize;
        const auto i = size_t(x);
        return table_[i] + (x - double(i)) * (table_[i + 1] - table_[i]);
    }

private:
    static constexpr int kSize = 4096;
    std::vector<double> table_;
};

// The mix before it is brought to its loudness.
std::vector<double> Mix() {
    const size_t count = size_t(kSeconds * kRate);
    std::vector<double> out(count, 0.0);
    // A fixed seed makes the mix, and so every measurement, the same on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const Wavetable sine(1, 1), bassWave(6, 1), padWave(4, 2), leadWave(10, 1);
    const double bassNotes[] = {55.0, 55.0, 65.41, 73.42, 49.0, 49.0, 61.74, 73.42};
    const double chords[][3] = {
        {261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    const double leadNotes[] = {523.3, 587.3, 659.3, 784.0, 659.3, 587.3, 523.3, 440.0,
                                392.0, 440.0, 523.3, 587.3, 659.3, 587.3, 523.3, 0.0};
    // Phases in cycles.
    double hatState = 0, snareState = 0, kick = 0, lead = 0;
    for (size_t n = 0; n < count; ++n) {
        const double t = double(n) / kRate;
        const int beat = int(t / kBeat);
        const double inBeat = t - beat * kBeat;
        // Time into the current eighth note, which lasts 0.25 s.
        const double inEighth = std::fmod(t, kBeat / 2);
        double v = 0;
        // Kick: a falling sine on every beat.
        kick += (50 + 100 * std::exp(-inBeat / 0.03)) / kRate;
        v += 1.0 * std::exp(-inBeat / 0.12) * sine.At(kick);
        // Snare on beats 2 and 4: a tone and brighter noise.
        if (beat % 2 == 1) {
            const double white = noise(random);
            // A one-pole low-pass of the noise. Subtracting it from the fresh noise keeps the
            // brighter part.
            snareState = 0.6 * snareState + 0.4 * white;
            v += 0.5 * std::exp(-inBeat / 0.08) *
                 (0.5 * sine.At(190 * inBeat) + (white - snareState));
        }
        // Hi-hat on every eighth: high-passed noise, short.
        const double white = noise(random);
        // The difference between successive noise samples is a first-order high-pass.
        const double high = white - hatState;
        hatState = white;
        v += 0.12 * std::exp(-inEighth / 0.025) * high;
        // Bass: one note a beat, six harmonics of a saw.
        v += 0.35 * (1 - std::exp(-inBeat / 0.005)) * std::exp(-inBeat / 0.3) *
             bassWave.At(bassNotes[beat % 8] * t);
        // Chords: a new one every two beats, four harmonics a note.
        const auto& chord = chords[(beat / 2) % 4];
        // Time since the chord began. At t = 1.3 s, beat is 2, the chord started at 1.0 s, and
        // inChord is 0.3.
        const double inChord = t - (beat / 2) * 2 * kBeat;
        double pad = 0;
        for (double hz : chord)
            pad += padWave.At(hz * t);
        v += 0.12 * (1 - std::exp(-inChord / 0.02)) * std::exp(-inChord / 1.5) * pad;
        // A lead line: a new note every half beat, ten harmonics, vibrato.
        const int step = int(t / (kBeat / 2));
        const double inNote = t - step * kBeat / 2;
        // The frequency swings by ±0.6 % at 5.5 Hz. The 0.0 entry adds nothing to the phase, so
        // the line rests there.
        lead += leadNotes[step % 16] * (1 + 0.006 * sine.At(5.5 * t)) / kRate;
        v += 0.1 * (1 - std::exp(-inNote / 0.01)) * std::exp(-inNote / 0.4) * leadWave.At(lead);
        // A floor of noise.
        v += 0.001 * noise(random);
        out[n] = v;
    }
    return out;
}

// The mix at `rmsDb` dBFS as 16-bit stereo.
std::vector<int16_t> AtLoudness(const std::vector<double>& mix, double rmsDb) {
    double sum = 0;
    for (double v : mix)
        sum += v * v;
    // The target amplitude over the measured RMS. For -20 dBFS the target is 0.1, so an RMS of 0.5
    // gives a gain of 0.2. Clipping below may leave the output RMS under the target.
    const double gain = std::pow(10.0, rmsDb / 20) / std::sqrt(sum / double(mix.size()));
    std::vector<int16_t> pcm;
    pcm.reserve(mix.size() * 2);
    for (double v : mix) {
        // The same sample goes to the left and the right channel.
        const auto s = int16_t(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767));
        pcm.push_back(s);
        pcm.push_back(s);
    }
    return pcm;
}

// Nearest rank without interpolation: index floor(p * n), capped at n - 1. With ten values, p =
// 0.5 picks index 5 and p = 0.99 picks index 9. An empty list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

}  // namespace

std::vector<int16_t> MusicLikeMix(double rmsDb) {
    // Built on the first call only. Later calls just rescale the stored mix.
    static const std::vector<double> mix = Mix();
    return AtLoudness(mix, rmsDb);
}

// Counts the bars whose 98th percentile is at or above share.
int BarReach::BarsReaching(double share) const {
    return int(std::count_if(perBarP98.begin(), perBarP98.end(),
                             [share](double h) { return h >= share; }));
}

BarReach MeasureReach(std::span<const uint8_t> helperOutput) {
    BarReach reach;
    audiorecord::RecordReader reader(audiorecord::Direction::FromHelper);
    reader.Feed(helperOutput);
    audiolight::MusicLevelStep step;
    std::array<std::vector<double>, audiorecord::kBarCount> perBar, raw;
    std::vector<double> all;
    while (auto record = reader.Next()) {
        // Records of other kinds are skipped and count neither as frames nor as deliveries.
        if (record->kind != audiorecord::kKindLevelFrame)
            continue;
        ++reach.frames;
        // The raw statistics take only the first value of each bar, before any mean or difference.
        // Frames that do not decode add nothing here, yet they still reach the step below.
        if (const auto frame = audiorecord::DecodeLevelFrame(*record))
            for (int b = 0; b < audiorecord::kBarCount; ++b)
                raw[size_t(b)].push_back((*frame)[size_t(b * audiorecord::kValuesPerBar)]);
        const auto means = step.OnLevelFrame(record->payload);
        if (!means)
            continue;
        ++reach.deliveries;
        for (int b = 0; b < audiorecord::kBarCount; ++b) {
            // A delivered value of 2000 fills the bar. For example, 500 gives 0.25, and 3000 is
            // capped at 1.
            const double h = std::min(1.0, (*means)[size_t(b)] / 2000.0);
            perBar[size_t(b)].push_back(h);
            all.push_back(h);
        }
    }
    reach.p50 = Percentile(all, 0.5);
    reach.p90 = Percentile(all, 0.9);
    reach.p99 = Percentile(all, 0.99);
    for (size_t b = 0; b < perBar.size(); ++b) {
        reach.perBarP98[b] = Percentile(perBar[b], 0.98);
        // The conversion to int32_t truncates the percentile toward zero.
        reach.rawP10[b] = int32_t(Percentile(raw[b], 0.1));
        reach.rawP50[b] = int32_t(Percentile(raw[b], 0.5));
        reach.rawP90[b] = int32_t(Percentile(raw[b], 0.9));
    }
    return reach;
}

}  // namespace musicmix
