/*
 * Checks which mixer elements serve as microphone and side-tone, and the mapping between a 0..1
 * scalar and a mixer value. The value is in hundredths of a decibel when the range is in dB, or in
 * raw steps when it is not. The helpers build element descriptions that set only the volume and
 * switch flags each case needs.
 */
#include "audio/MappedVolume.h"
#include "audio/MixerElements.h"

#include <gtest/gtest.h>
#include <cmath>

using audio::ChooseElements;
using audio::MixerElementInfo;

namespace {

// Sets capture volume and capture switch only.
MixerElementInfo Capture(const char* name, unsigned index = 0) {
    MixerElementInfo e;
    e.name = name;
    e.index = index;
    e.captureVolume = e.captureSwitch = true;
    return e;
}

MixerElementInfo Playback(const char* name, unsigned index = 0) {
    MixerElementInfo e;
    e.name = name;
    e.index = index;
    e.playbackVolume = e.playbackSwitch = true;
    return e;
}

// Sets both capture and playback controls on one element, as a headset's Mic with side-tone has.
MixerElementInfo Both(const char* name) {
    MixerElementInfo e = Capture(name);
    e.playbackVolume = e.playbackSwitch = true;
    return e;
}

}  // namespace

// ChooseElements returns positions in the list, not element indices, or a negative value for none.
// In these cases the microphone must have a capture volume, with Mic preferred over Capture and
// Headset accepted. Monitoring is a playback-capable Mic or Sidetone.
TEST(MixerElements, ChoosesMicrophoneAndSidetoneFromTablesOfMixers) {
    struct Case {
        const char* mixer;
        std::vector<MixerElementInfo> elements;
        const char* microphone;  // nullptr: none
        const char* monitoring;
    };
    MixerElementInfo switchOnly = Capture("Mic");
    switchOnly.captureVolume = false;
    const Case cases[] = {
        {"typical USB headset", {Playback("PCM"), Both("Mic")}, "Mic", "Mic"},
        {"no side-tone", {Playback("PCM"), Capture("Mic")}, "Mic", nullptr},
        {"Capture only", {Playback("Master"), Capture("Capture")}, "Capture", nullptr},
        {"named Headset, separate Sidetone",
         {Playback("Headset"), Capture("Headset"), Playback("Sidetone")},
         "Headset",
         "Sidetone"},
        {"Mic preferred over Capture", {Capture("Capture"), Capture("Mic")}, "Mic", nullptr},
        {"Mic without capture volume falls back",
         {switchOnly, Capture("Capture"), Playback("Mic")},
         "Capture",
         "Mic"},
        {"nothing usable", {Playback("PCM"), Playback("Speaker")}, nullptr, nullptr},
        {"empty mixer", {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto choice = ChooseElements(c.elements);
        // Maps a returned position to its name; a negative position becomes the empty string,
        // matching a nullptr expectation.
        const auto name = [&](int i) { return i < 0 ? QString() : c.elements[size_t(i)].name; };
        EXPECT_EQ(name(choice.microphone), QString(c.microphone ? c.microphone : "")) << c.mixer;
        EXPECT_EQ(name(choice.monitoring), QString(c.monitoring ? c.monitoring : "")) << c.mixer;
    }
}

// Element index 0 sits at position 1 of the list, so the result is 1: the position of the lowest
// index, not the index itself.
TEST(MixerElements, LowestIndexWinsAmongEqualNames) {
    const std::vector<MixerElementInfo> elements = {Capture("Mic", 2), Capture("Mic", 0),
                                                    Capture("Mic", 1)};
    EXPECT_EQ(ChooseElements(elements).microphone, 1);
}

// For six ranges, every scalar in 0.00..1.00 must map inside the range and come back within 2e-3,
// with both ends exact.
TEST(MappedVolume, ScalarAndDecibelsRoundTrip) {
    struct Range {
        long min, max;
    };
    // Wide ranges use the cubic curve, narrow ones are linear, one has a
    // muted floor.
    const Range ranges[] = {{-6000, 0}, {-3000, 1200},           {-1200, 1200},
                            {0, 2400},  {audio::kDbGainMute, 0}, {-9000, 600}};
    for (const Range& r : ranges) {
        for (int i = 0; i <= 100; ++i) {
            const double scalar = i / 100.0;
            const long dB = audio::DbFromScalar(scalar, r.min, r.max);
            ASSERT_GE(dB, r.min);
            ASSERT_LE(dB, r.max);
            // A hundredth of a decibel is the grid; the scalar comes back
            // within what that grid allows.
            EXPECT_NEAR(audio::ScalarFromDb(dB, r.min, r.max), scalar, 2e-3)
                << r.min << ".." << r.max << " at " << scalar;
        }
        EXPECT_EQ(audio::DbFromScalar(1.0, r.min, r.max), r.max);
        EXPECT_EQ(audio::DbFromScalar(0.0, r.min, r.max), r.min);
    }
}

TEST(MappedVolume, CurveShape) {
    // Cubic above 24 dB: half the scalar is 1/8 of the amplitude, -18 dB.
    EXPECT_NEAR(audio::DbFromScalar(0.5, audio::kDbGainMute, 0), -1806, 1);
    // Linear at 24 dB and below.
    EXPECT_EQ(audio::DbFromScalar(0.5, -1200, 1200), 0);
    EXPECT_DOUBLE_EQ(audio::ScalarFromDb(0, -1200, 1200), 0.5);
    // Out-of-range, NaN and empty ranges give safe ends, never NaN.
    EXPECT_EQ(audio::DbFromScalar(std::nan(""), -3000, 0), -3000);
    EXPECT_EQ(audio::DbFromScalar(7.0, -3000, 0), 0);
    EXPECT_DOUBLE_EQ(audio::ScalarFromDb(500, -3000, 0), 1.0);
    EXPECT_DOUBLE_EQ(audio::ScalarFromDb(-100, 0, 0), 0.0);
}

// Raw steps are linear: half of 0..65536 is 32768, and 16 of 0..64 is 0.25. Values below the range
// and NaN give the minimum, 3.
TEST(MappedVolume, RawStepsWithoutDecibels) {
    EXPECT_EQ(audio::RawFromScalar(0.5, 0, 65536), 32768);
    EXPECT_DOUBLE_EQ(audio::ScalarFromRaw(16, 0, 64), 0.25);
    EXPECT_EQ(audio::RawFromScalar(-1, 3, 9), 3);
    EXPECT_EQ(audio::RawFromScalar(std::nan(""), 3, 9), 3);
    // Every step of 0..37 must survive the round trip, which needs rounding to the nearest step
    // rather than truncation.
    for (long raw = 0; raw <= 37; ++raw)
        EXPECT_EQ(audio::RawFromScalar(audio::ScalarFromRaw(raw, 0, 37), 0, 37), raw);
}
