/*
 * Checks the text handed to the filter-chain module: ten peaking bands at the kEqFrequencies with
 * Q √2, chained after a pre-gain stage and targeting the given node as an Audio/Sink. Also checks
 * the per-control values: the pre-gain is minus the largest clamped boost, written as a linear
 * factor, and node names are quoted so they cannot inject keys.
 */
#include "audio/EqualiserGraph.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <cmath>

using audio::EqGains;

TEST(EqualiserGraph, TenPeakingFiltersAtOctaveSteps) {
    const QString args = audio::EqModuleArguments(EqGains{}, "alsa_output.usb-headset", "EQ");
    // The groups capture the band number, Freq, Q and Gain. globalMatch returns matches in text
    // order, so the n-th match must be band n (1-based in the text).
    const QRegularExpression filter(
        "name = eq_band_(\\d+) label = bq_peaking control = \\{ \"Freq\" = ([\\d.]+) "
        "\"Q\" = ([\\d.]+) \"Gain\" = (-?[\\d.]+) \\}");
    int count = 0;
    for (auto it = filter.globalMatch(args); it.hasNext(); ++count) {
        const auto m = it.next();
        const int band = m.captured(1).toInt() - 1;
        ASSERT_EQ(band, count);
        EXPECT_DOUBLE_EQ(m.captured(2).toDouble(), audio::kEqFrequencies[size_t(band)]);
        // √2 ≈ 1.414214 must be printed with enough digits to land within 1e-6.
        EXPECT_NEAR(m.captured(3).toDouble(), std::sqrt(2.0), 1e-6);
        EXPECT_EQ(m.captured(4).toDouble(), 0.0);
    }
    EXPECT_EQ(count, 10);
    EXPECT_DOUBLE_EQ(audio::kEqFrequencies.front(), 31);
    EXPECT_DOUBLE_EQ(audio::kEqFrequencies.back(), 16000);
    // One chain: pre-gain first, band 10 last, into the headset's node.
    EXPECT_TRUE(args.contains("inputs = [ \"pregain:In 1\" ]"));
    EXPECT_TRUE(args.contains("outputs = [ \"eq_band_10:Out\" ]"));
    EXPECT_TRUE(args.contains("{ output = \"pregain:Out\" input = \"eq_band_1:In\" }"));
    EXPECT_TRUE(args.contains("{ output = \"eq_band_9:Out\" input = \"eq_band_10:In\" }"));
    EXPECT_TRUE(args.contains("target.object = \"alsa_output.usb-headset\""));
    EXPECT_TRUE(args.contains("media.class = Audio/Sink"));
}

// Each band is clamped to [-20, 20] before its boost is taken. The pre-gain is the negative of the
// largest positive band, or 0 if there are only cuts. For example, 12 gives -12 dB, and 40 clamps
// to 20, which gives -20 dB.
TEST(EqualiserGraph, PreGainIsMinusTheLargestBoost) {
    struct Case {
        EqGains gains;
        double preGainDb;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}, -12},
        {{-3, -4, -10, -20, 0, 0, 0, 0, 0, -1}, 0},  // cuts only: no pre-gain
        {{18, 14, 8, 2, -3, -6, -1, 2, 5, 6}, -18},
        {{40, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -20},  // out-of-range gains are clamped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio::PreGainDb(c.gains), c.preGainDb);
        const auto controls = audio::EqControls(c.gains);
        // There is one pre-gain control plus ten band controls.
        ASSERT_EQ(controls.size(), 11u);
        EXPECT_EQ(controls[0].first, "pregain:Gain 1");
        // The pre-gain is set as an amplitude factor 10^(dB/20); -12 dB gives about 0.251.
        EXPECT_NEAR(controls[0].second, std::pow(10.0, c.preGainDb / 20.0), 1e-9);
        for (int b = 0; b < 10; ++b) {
            EXPECT_EQ(controls[size_t(b) + 1].first, QString("eq_band_%1:Gain").arg(b + 1));
            EXPECT_EQ(controls[size_t(b) + 1].second, std::clamp(c.gains[size_t(b)], -20, 20));
        }
    }
}

TEST(EqualiserGraph, NodeNamesAreQuotedSafely) {
    // A quote and a backslash are escaped and the newline is dropped: a"b\c<newline>d becomes
    // "a\"b\\cd".
    EXPECT_EQ(audio::SpaJsonQuote("a\"b\\c\nd"), "\"a\\\"b\\\\cd\"");
    const QString args = audio::EqModuleArguments(EqGains{}, "evil\" } media.class = X", "EQ");
    // The hostile name stays inside one quoted value, so it cannot close the block or add a
    // media.class key.
    EXPECT_TRUE(args.contains("target.object = \"evil\\\" } media.class = X\""));
}
