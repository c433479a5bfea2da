// The colour the helper reports: style colour levels, the external colour
// commands, and their scaling by the loudness.
#include "ColourMixer.h"

#include <gtest/gtest.h>

namespace audiorecord {
namespace {

using Rgb = std::array<int32_t, 3>;

TEST(ColourMixer, StyleLevelsAndCommandsLastOneWins) {
    ColourMixer mixer;
    EXPECT_EQ(mixer.Rgb(), (Rgb{255, 255, 255}));  // before any colour arrives

    mixer.SetStyleColour({9, 1, 4});
    EXPECT_EQ(mixer.Rgb(), (Rgb{255, 28, 113}));  // level × 255 / 9
    mixer.SetStyleColour({12, -3, 0});            // out of range: clamped to 0..9
    EXPECT_EQ(mixer.Rgb(), (Rgb{255, 0, 0}));

    mixer.SetComponent(1, 100);  // command 7 changes green only
    EXPECT_EQ(mixer.Rgb(), (Rgb{255, 100, 0}));
    mixer.SetComponent(2, 999);
    mixer.SetComponent(0, -5);
    EXPECT_EQ(mixer.Rgb(), (Rgb{0, 100, 255}));
    mixer.SetComponent(3, 50);  // no such component
    EXPECT_EQ(mixer.Rgb(), (Rgb{0, 100, 255}));

    mixer.SetStyleColour({0, 9, 0});  // a later style colour wins again
    EXPECT_EQ(mixer.Rgb(), (Rgb{0, 255, 0}));
}

TEST(ColourMixer, PeaksScaleTheColourByTheLoudness) {
    ColourMixer mixer;
    mixer.SetStyleColour({9, 3, 0});
    EXPECT_EQ(mixer.MakePeaks(500, 10, 20), (Peaks{127, 42, 0, 500, 10, 20}));
    EXPECT_EQ(mixer.MakePeaks(0, 0, 0), (Peaks{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mixer.MakePeaks(5000, 2000, -1), (Peaks{255, 85, 0, 1000, 1000, 0}));
}

}  // namespace
}  // namespace audiorecord
