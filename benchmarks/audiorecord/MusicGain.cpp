// How far the keyboard's music bars move on music-like sound: a generated
// mix (kick drum on every beat, snare, hi-hat, a bass line, chords, a lead
// line and a little noise at 120 beats a minute) at ordinary loudness is run through the
// capture helper's file mode, and its level frames through the main window's
// difference step (every third frame delivered). Prints, per loudness, how
// high the delivered bars reach as a share of their full height.
//   nuvaro-music-gain-bench [HELPER]   (default: nuvaro-zr7-audiorecord beside it)
// NUVARO_GAIN_DETAIL=1 adds each bar's level percentiles before the step.
#include "audio_light/AudioRecordProtocol.h"
#include "audio_light/MusicLevelStep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRate = 48000;
constexpr double kSeconds = 16.0;
constexpr double kBeat = 0.5;  // 120 beats a minute
constexpr double kTwoPi = 2 * std::numbers::pi;

// The mix before it is brought to its loudness.
std::vector<double> MusicLikeMix() {
    const size_t count = size_t(kSeconds * kRate);
    std::vector<double> out(count, 0.0);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double bassNotes[] = {55.0, 55.0, 65.41, 73.42, 49.0, 49.0, 61.74, 73.42};
    const double chords[][3] = {
        {261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    const double leadNotes[] = {523.3, 587.3, 659.3, 784.0, 659.3, 587.3, 523.3, 440.0,
                                392.0, 440.0, 523.3, 587.3, 659.3, 587.3, 523.3, 0.0};
    double hatState = 0, snareState = 0, kickPhase = 0, leadPhase = 0;
    for (size_t n = 0; n < count; ++n) {
        const double t = double(n) / kRate;
        const int beat = int(t / kBeat);
        const double inBeat = t - beat * kBeat;
        const double inEighth = std::fmod(t, kBeat / 2);
        double v = 0;
        // Kick: a falling sine on every beat.
        const double kickHz = 50 + 100 * std::exp(-inBeat / 0.03);
        kickPhase += kTwoPi * kickHz / kRate;
        v += 1.0 * std::exp(-inBeat / 0.12) * std::sin(kickPhase);
        // Snare on beats 2 and 4: a tone and brighter noise.
        if (beat % 2 == 1) {
            const double white = noise(random);
            snareState = 0.6 * snareState + 0.4 * white;
            v += 0.5 * std::exp(-inBeat / 0.08) *
                 (0.5 * std::sin(kTwoPi * 190 * inBeat) + (white - snareState));
        }
        // Hi-hat on every eighth: high-passed noise, short.
        const double white = noise(random);
        const double high = white - hatState;
        hatState = white;
        v += 0.12 * std::exp(-inEighth / 0.025) * high;
        // Bass: one note a beat, six harmonics of a saw.
        const double bassHz = bassNotes[beat % 8];
        double bass = 0;
        for (int k = 1; k <= 6; ++k)
            bass += std::sin(kTwoPi * bassHz * k * t) / k;
        v += 0.35 * (1 - std::exp(-inBeat / 0.005)) * std::exp(-inBeat / 0.3) * bass;
        // Chords: a new one every two beats, four harmonics a note.
        const auto& chord = chords[(beat / 2) % 4];
        const double inChord = t - (beat / 2) * 2 * kBeat;
        double pad = 0;
        for (double hz : chord)
            for (int k = 1; k <= 4; ++k)
                pad += std::sin(kTwoPi * hz * k * t) / (k * k);
        v += 0.12 * (1 - std::exp(-inChord / 0.02)) * std::exp(-inChord / 1.5) * pad;
        // A lead line: a new note every half beat, ten harmonics, vibrato.
        const int step = int(t / (kBeat / 2));
        const double inNote = t - step * kBeat / 2;
        const double leadHz = leadNotes[step % 16] * (1 + 0.006 * std::sin(kTwoPi * 5.5 * t));
        leadPhase += kTwoPi * leadHz / kRate;
        double lead = 0;
        for (int k = 1; k <= 10; ++k)
            lead += std::sin(k * leadPhase) / k;
        v += 0.1 * (1 - std::exp(-inNote / 0.01)) * std::exp(-inNote / 0.4) * lead;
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
    const double gain = std::pow(10.0, rmsDb / 20) / std::sqrt(sum / double(mix.size()));
    std::vector<int16_t> pcm;
    pcm.reserve(mix.size() * 2);
    for (double v : mix) {
        const auto s = int16_t(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767));
        pcm.push_back(s);
        pcm.push_back(s);
    }
    return pcm;
}

// The helper's level frames for `pcm`, through its file mode.
std::vector<std::vector<uint8_t>> LevelFrames(const std::string& helper,
                                              const std::vector<int16_t>& pcm) {
    const auto input = std::filesystem::temp_directory_path() /
                       ("nuvaro-music-gain-" + std::to_string(::getpid()) + ".raw");
    if (FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), f);
        std::fclose(f);
    }
    const std::string command = "'" + helper + "' --input '" + input.string() + "'";
    std::vector<std::vector<uint8_t>> frames;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        ::pclose(p);
        audiorecord::RecordReader reader(audiorecord::Direction::FromHelper);
        reader.Feed(bytes.data(), bytes.size());
        while (auto record = reader.Next())
            if (record->kind == audiorecord::kKindLevelFrame)
                frames.push_back(record->payload);
    }
    std::filesystem::remove(input);
    return frames;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string helper =
        argc > 1
            ? argv[1]
            : (std::filesystem::path(argv[0]).parent_path() / "nuvaro-zr7-audiorecord").string();
    const std::vector<double> mix = MusicLikeMix();
    int status = 0;
    for (double rmsDb : {-20.0, -17.0, -14.0}) {
        const auto frames = LevelFrames(helper, AtLoudness(mix, rmsDb));
        if (frames.empty()) {
            std::fprintf(stderr, "no level frames from %s\n", helper.c_str());
            return 1;
        }
        audiolight::MusicLevelStep step;
        // Delivered bar heights (share of full height), per bar and all.
        std::array<std::vector<double>, audiorecord::kBarCount> perBar;
        std::vector<double> all;
        for (const auto& frame : frames) {
            const auto means = step.OnLevelFrame(frame);
            if (!means)
                continue;
            for (int b = 0; b < audiorecord::kBarCount; ++b) {
                const double h = std::min(1.0, (*means)[size_t(b)] / 2000.0);
                perBar[size_t(b)].push_back(h);
                all.push_back(h);
            }
        }
        int reachHalf = 0, reachMost = 0;
        std::string p98;
        for (const auto& bar : perBar) {
            const double top = Percentile(bar, 0.98);
            reachHalf += top >= 0.5;
            reachMost += top >= 0.75;
            p98 += " " + std::to_string(int(std::lround(top * 100)));
        }
        std::printf(
            "music-like mix at %.0f dBFS: %zu frames, %zu deliveries; bar height p50 %.0f %%, "
            "p90 %.0f %%, p99 %.0f %%; bars whose 98th percentile reaches 50 %%: %d of 25, "
            "75 %%: %d of 25\n",
            rmsDb, frames.size(), perBar[0].size(), 100 * Percentile(all, 0.5),
            100 * Percentile(all, 0.9), 100 * Percentile(all, 0.99), reachHalf, reachMost);
        std::printf("  98th percentile per bar (%%, 40 Hz .. 16 kHz):%s\n", p98.c_str());
        if (std::getenv("NUVARO_GAIN_DETAIL")) {
            std::string raw;
            for (int b = 0; b < audiorecord::kBarCount; ++b) {
                std::vector<double> v;
                for (const auto& frame : frames) {
                    int32_t x;
                    std::memcpy(&x, frame.data() + 4 * 5 * b, 4);
                    v.push_back(x);
                }
                raw += " " + std::to_string(int(Percentile(v, 0.1))) + "/" +
                       std::to_string(int(Percentile(v, 0.5))) + "/" +
                       std::to_string(int(Percentile(v, 0.9)));
            }
            std::printf("  raw level p10/p50/p90 per bar:%s\n", raw.c_str());
        }
    }
    return status;
}
