// Capture helper benchmark: microseconds per analysis (2048-sample window,
// 25 bars, loudness and peaks) and per encoded frame pair, and the share of
// one core the helper's analysis needs at 50 and 100 frames a second.
//   nuvaro-audiorecord-bench
#include "ColourMixer.h"
#include "FrameRecords.h"
#include "SpectrumAnalyzer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using namespace audiorecord;
using Clock = std::chrono::steady_clock;

int main() {
    // 20 ms of a chord, the size of one block from the sound server.
    constexpr size_t kHop = 960;
    std::vector<float> block(kHop * 2);
    for (size_t n = 0; n < kHop; ++n) {
        const double t = double(n) / SpectrumAnalyzer::kSampleRate;
        const float v = float(0.2 * std::sin(2 * std::numbers::pi * 220 * t) +
                              0.1 * std::sin(2 * std::numbers::pi * 1330 * t));
        block[2 * n] = v;
        block[2 * n + 1] = v;
    }
    SpectrumAnalyzer analyzer;
    ColourMixer colour;
    size_t sink = 0;
    for (int i = 0; i < 200; ++i) {  // warm up
        analyzer.PushStereo(block.data(), kHop);
        sink += size_t(analyzer.Analyze().levels[65]);
    }
    const int rounds = 20000;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        analyzer.PushStereo(block.data(), kHop);
        sink += EncodeFrameRecords(analyzer.Analyze(), colour).size();
    }
    const double us =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
    std::printf("push 20 ms + analyse + encode       %8.2f us/frame\n", us);
    std::printf("CPU at  50 frames/s                 %8.3f %% of one core\n", us * 50 / 1e4);
    std::printf("CPU at 100 frames/s                 %8.3f %% of one core\n", us * 100 / 1e4);
    return sink == 0 ? 1 : 0;
}
