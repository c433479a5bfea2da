// How far the keyboard's music bars move on music-like sound: a generated
// mix at ordinary loudness is run through the capture helper's file mode, and
// its level frames through the main window's difference step (every third
// frame delivered). Prints, per loudness, how high the delivered bars reach
// as a share of their full height.
//   nuvaro-music-gain-bench [HELPER]   (default: nuvaro-zr7-audiorecord beside it)
// NUVARO_GAIN_DETAIL=1 adds each bar's level percentiles before the step.
#include "MusicLikeMix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// What the helper writes for `pcm` in its file mode.
std::vector<uint8_t> FileModeOutput(const std::string& helper, const std::vector<int16_t>& pcm) {
    const auto input = std::filesystem::temp_directory_path() /
                       ("nuvaro-music-gain-" + std::to_string(::getpid()) + ".raw");
    if (FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), f);
        std::fclose(f);
    }
    const std::string command = "'" + helper + "' --input '" + input.string() + "'";
    std::vector<uint8_t> bytes;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        uint8_t buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        ::pclose(p);
    }
    std::filesystem::remove(input);
    return bytes;
}

int Percent(double share) {
    return int(std::lround(share * 100));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string helper =
        argc > 1
            ? argv[1]
            : (std::filesystem::path(argv[0]).parent_path() / "nuvaro-zr7-audiorecord").string();
    for (double rmsDb : {-20.0, -17.0, -14.0}) {
        const musicmix::BarReach r =
            musicmix::MeasureReach(FileModeOutput(helper, musicmix::MusicLikeMix(rmsDb)));
        if (r.frames == 0) {
            std::fprintf(stderr, "no level frames from %s\n", helper.c_str());
            return 1;
        }
        std::printf(
            "music-like mix at %.0f dBFS: %zu frames, %zu deliveries; bar height p50 %d %%, "
            "p90 %d %%, p99 %d %%; bars whose 98th percentile reaches 50 %%: %d of 25, "
            "75 %%: %d of 25\n",
            rmsDb, r.frames, r.deliveries, Percent(r.p50), Percent(r.p90), Percent(r.p99),
            r.BarsReaching(0.5), r.BarsReaching(0.75));
        std::string p98, raw;
        for (size_t b = 0; b < r.perBarP98.size(); ++b) {
            p98 += " " + std::to_string(Percent(r.perBarP98[b]));
            raw += " " + std::to_string(r.rawP10[b]) + "/" + std::to_string(r.rawP50[b]) + "/" +
                   std::to_string(r.rawP90[b]);
        }
        std::printf("  98th percentile per bar (%%, 40 Hz .. 16 kHz):%s\n", p98.c_str());
        if (std::getenv("NUVARO_GAIN_DETAIL"))
            std::printf("  level p10/p50/p90 per bar before the step:%s\n", raw.c_str());
    }
    return 0;
}
