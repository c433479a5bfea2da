// The capture helper's analysis, seen through its file mode on generated
// signals: what a main program would receive for that sound.
#include "HelperSupport.h"
#include "MusicLikeMix.h"
#include "SoundServer.h"
#include "SpectrumAnalyzer.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryFile>
#include <cmath>

namespace audiorecord::test {
namespace {

// The helper emits one level frame per 20 ms, so one second of input gives 50 frames.
constexpr int kFramesPerSecond = 50;
// Samples between frame ends: 48000 / 50 = 960.
constexpr int kHop = 48000 / kFramesPerSecond;
// Each frame analyses the 2048 samples ending at that frame's end, so the first frames reach back
// before the signal starts.
constexpr int kWindow = 2048;

// Checks rules that hold for any signal: no stream error, one peak record per level frame, strict
// frame/peak alternation, each bar repeated kValuesPerBar times, zero padding after the last bar,
// and every value inside its range.
void ExpectWellFormed(const HelperOutput& out) {
    EXPECT_EQ(out.error, StreamError::None);
    ASSERT_EQ(out.frames.size(), out.peaks.size());
    // Frames and peaks alternate, a frame first.
    for (size_t i = 0; i < out.kinds.size(); ++i)
        EXPECT_EQ(out.kinds[i], i % 2 == 0 ? kKindLevelFrame : kKindPeaks) << i;
    for (const LevelFrame& frame : out.frames) {
        for (int b = 0; b < kBarCount; ++b)
            for (int v = 1; v < kValuesPerBar; ++v)
                ASSERT_EQ(frame[size_t(b * kValuesPerBar + v)], Bar(frame, b));
        // Slots after kBarCount × kValuesPerBar are padding and must stay zero.
        for (size_t i = size_t(kBarCount * kValuesPerBar); i < frame.size(); ++i)
            ASSERT_EQ(frame[i], 0) << i;
        for (int32_t v : frame)
            ASSERT_TRUE(v >= 0 && v <= kMaxLevel) << v;
    }
    // Entries 0..2 are colour channels (0..255); entries 3..5 are loudness and the left and right
    // peaks, on a 0..1000 scale.
    for (const Peaks& p : out.peaks)
        for (int i = 0; i < kPeakCount; ++i)
            ASSERT_TRUE(p[size_t(i)] >= 0 && p[size_t(i)] <= (i < 3 ? 255 : 1000)) << i;
}

TEST(HelperFileMode, SilenceStaysAtTheBottom) {
    // 48000 × 2 interleaved values make one second of stereo silence, so exactly 50 frames.
    const FileModeRun run = RunFileMode(std::vector<int16_t>(48000 * 2, 0));
    ASSERT_EQ(run.exitCode, 0) << run.stderrBytes.constData();
    ExpectWellFormed(run.output);
    ASSERT_EQ(run.output.frames.size(), size_t(kFramesPerSecond));
    for (const LevelFrame& frame : run.output.frames)
        for (int32_t v : frame)
            ASSERT_LE(v, 50);
    for (const Peaks& p : run.output.peaks)
        EXPECT_EQ(p, (Peaks{0, 0, 0, 0, 0, 0}));
}

// Bars are log-spaced from 40 Hz to 16 kHz: bar b spans
// 40 × 400^(b/25) .. 40 × 400^((b+1)/25) Hz.
TEST(HelperFileMode, SinesPeakInTheirBarsInIncreasingOrder) {
    struct Case {
        double hz;
        int bar;
    };
    int previous = -1;
    // Bars from the formula above: 25·ln(200/40)/ln 400 ≈ 6.7 gives bar 6, 1000 Hz gives ≈ 13.4
    // (bar 13), and 5000 Hz gives ≈ 20.1 (bar 20).
    for (const Case c : {Case{200, 6}, Case{1000, 13}, Case{5000, 20}}) {
        SCOPED_TRACE(c.hz);
        // Amplitude 0.5 is −6 dBFS, and 0.5 s gives 25 frames.
        const FileModeRun run = RunFileMode(Wave(c.hz, 0.5, 0.5));
        ASSERT_EQ(run.exitCode, 0);
        ExpectWellFormed(run.output);
        ASSERT_EQ(run.output.frames.size(), 25u);
        // Frame 20 ends at 21 × 960 = 20160 samples, so its whole window lies inside the tone.
        const LevelFrame& frame = run.output.frames[20];
        EXPECT_EQ(LoudestBar(frame), c.bar);
        EXPECT_GE(Bar(frame, c.bar), 1900);  // a -6 dBFS sine is near the top
        for (int b = 0; b < kBarCount; ++b) {
            // Bars within three of the tone may catch spectral spill; bars further away must stay
            // near the floor.
            if (std::abs(b - c.bar) >= 4) {
                EXPECT_LE(Bar(frame, b), 50) << "bar " << b;
            }
        }
        EXPECT_GT(c.bar, previous);
        previous = c.bar;
    }
}

TEST(HelperFileMode, QuieterSinesGiveLowerBarsOnTheDecibelScale) {
    // At 1 kHz (no tilt): -30 dBFS and louder reach the top, -50 dBFS is the
    // bottom, and every 6 dB between them is 600 (three tenths).
    struct Case {
        double amplitude;
        int32_t low;
        int32_t high;
    };
    // On this scale of 100 per dB from −50 dBFS up: 0.0158 (≈ −36 dB) expects about 1400, 0.00794
    // (≈ −42 dB) about 800, and 0.00316 (≈ −50 dB) about 0.
    for (const Case c : {Case{1.0, 2000, 2000}, Case{0.0316, 1980, 2000}, Case{0.0158, 1370, 1450},
                         Case{0.00794, 770, 850}, Case{0.00316, 0, 40}}) {
        SCOPED_TRACE(c.amplitude);
        // 0.2 s gives 10 frames; the last one's window is all tone.
        const FileModeRun run = RunFileMode(Wave(1000, c.amplitude, 0.2));
        ASSERT_EQ(run.exitCode, 0);
        const int32_t level = Bar(run.output.frames.back(), 13);
        EXPECT_GE(level, c.low);
        EXPECT_LE(level, c.high);
    }
}

TEST(HelperFileMode, EqualSinesRiseThreeDecibelsAnOctave) {
    // The same -40 dBFS sine an octave higher reads 3 dB (300) higher.
    const auto levelAt = [](double hz, int bar) {
        const FileModeRun run = RunFileMode(Wave(hz, 0.01, 0.2));
        // Returning −1 for a failed run avoids reading back() from an empty frames vector and
        // makes the comparison fail.
        return run.exitCode == 0 ? Bar(run.output.frames.back(), bar) : -1;
    };
    const int32_t low = levelAt(audiorecord::SpectrumAnalyzer::BarCentreHz(8), 8);
    const int32_t high = levelAt(audiorecord::SpectrumAnalyzer::BarCentreHz(20), 20);
    const double octaves = std::log2(audiorecord::SpectrumAnalyzer::BarCentreHz(20) /
                                     audiorecord::SpectrumAnalyzer::BarCentreHz(8));
    // The tolerance of 60 is 0.6 dB on the 100-per-dB scale.
    EXPECT_NEAR(high - low, 300 * octaves, 60);
}

TEST(HelperFileMode, MusicMovesTheBarsOverMostOfTheirHeightAfterTheDifferenceStep) {
    // Ordinary loudness; what the keyboard gets is the change from frame to
    // frame, every third frame.
    for (const double rmsDb : {-20.0, -17.0, -14.0}) {
        SCOPED_TRACE(rmsDb);
        const FileModeRun run = RunFileMode(musicmix::MusicLikeMix(rmsDb));
        ASSERT_EQ(run.exitCode, 0);
        // MeasureReach reads the raw stdout bytes itself instead of the already parsed
        // HelperOutput.
        const auto* bytes = reinterpret_cast<const uint8_t*>(run.stdoutBytes.constData());
        const musicmix::BarReach reach =
            musicmix::MeasureReach({bytes, size_t(run.stdoutBytes.size())});
        ASSERT_GT(reach.deliveries, 200u);
        EXPECT_GE(reach.p99, 0.7);
        // At least 10 bars must reach half height at some point, so the movement is spread across
        // the spectrum.
        EXPECT_GE(reach.BarsReaching(0.5), 10);
        // Steady parts stay low: the bars move rather than stand full.
        EXPECT_LE(reach.p50, 0.1);
    }
}

TEST(HelperFileMode, FullScaleSquareWavesStayInRange) {
    for (const double hz : {50.0, 3000.0}) {
        SCOPED_TRACE(hz);
        // 50 Hz lies in bar 0 (40 to about 50.8 Hz), at the bottom edge of the bar range.
        const FileModeRun run = RunFileMode(Wave(hz, 1.0, 0.5, /*square=*/true));
        ASSERT_EQ(run.exitCode, 0);
        ExpectWellFormed(run.output);
        int32_t highest = 0;
        for (const LevelFrame& frame : run.output.frames)
            highest = std::max(highest, *std::max_element(frame.begin(), frame.end()));
        EXPECT_EQ(highest, kMaxLevel);  // clamped at the top, never wrapped
        // At full scale the loudness (entry 3) and the left peak (entry 4) both sit at their 1000
        // ceiling.
        EXPECT_EQ(run.output.peaks.back()[3], 1000);
        EXPECT_EQ(run.output.peaks.back()[4], 1000);
    }
}

TEST(HelperFileMode, AGatedToneRisesAndFallsWithTheGate) {
    const int gateMs = 200;
    // The gate is 9600 samples, and even-numbered gates carry the tone.
    const int gate = 48000 * gateMs / 1000;
    const FileModeRun run = RunFileMode(testsupport::GatedTone(1000, 0.5, gateMs, 4));
    ASSERT_EQ(run.exitCode, 0);
    ExpectWellFormed(run.output);
    int on = 0;
    int off = 0;
    for (size_t i = 0; i < run.output.frames.size(); ++i) {
        // The frame sees the 2048 samples before its end.
        const int end = int(i + 1) * kHop;
        const int start = end - kWindow;
        if (start < 0 || start / gate != (end - 1) / gate)
            continue;  // the window straddles an edge
        const int32_t level = Bar(run.output.frames[i], 13);
        if ((start / gate) % 2 == 0) {
            ++on;
            EXPECT_GE(level, 1900) << "frame " << i;
        } else {
            ++off;
            EXPECT_LE(level, 50) << "frame " << i;
        }
    }
    // Requiring 20 clean frames of each kind stops the test from passing by skipping nearly every
    // frame.
    EXPECT_GE(on, 20);
    EXPECT_GE(off, 20);
}

TEST(HelperFileMode, LoudnessPeaksAndColourDescribeTheLastTwentyMilliseconds) {
    // A sine on the left channel only.
    const FileModeRun loud = RunFileMode(Wave(1000, 0.5, 0.2, false, true, false));
    const FileModeRun quiet = RunFileMode(Wave(1000, 0.05, 0.2, false, true, false));
    ASSERT_EQ(loud.exitCode, 0);
    ASSERT_EQ(quiet.exitCode, 0);
    const Peaks& l = loud.output.peaks.back();
    const Peaks& q = quiet.output.peaks.back();
    // On the 0..1000 peak scale, amplitude 0.5 reads 500 and 0.05 reads 50.
    EXPECT_NEAR(l[4], 500, 2);  // left peak
    EXPECT_EQ(l[5], 0);         // nothing on the right
    EXPECT_NEAR(q[4], 50, 2);
    EXPECT_GT(l[3], q[3]);
    EXPECT_GT(q[3], 0);
    // Without a style colour the colour is white, scaled by the loudness.
    for (const Peaks& p : {l, q}) {
        // Integer division: for p[3] = 600, 255 × 600 / 1000 = 153.
        EXPECT_EQ(p[0], 255 * p[3] / 1000);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
}

TEST(HelperFileMode, OneFramePerTwentyMillisecondsAndStdinWorksTheSame) {
    // 1 s, 100 frames more, and half a sample frame that is ignored.
    std::vector<int16_t> samples = Wave(440, 0.3, 1.0);
    // 100.0 / 48000 s rounds to exactly 100 stereo frames.
    const std::vector<int16_t> extra = Wave(440, 0.3, 100.0 / 48000);
    samples.insert(samples.end(), extra.begin(), extra.end());
    // A single extra value leaves an odd count, i.e. a byte length that is not a multiple of four.
    samples.push_back(1);
    const FileModeRun fromFile = RunFileMode(samples);
    ASSERT_EQ(fromFile.exitCode, 0);
    // 48100 stereo frames, 50 full hops plus 100 samples, are expected to give one extra frame.
    EXPECT_EQ(fromFile.output.frames.size(), size_t(kFramesPerSecond + 1));

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
    file.close();
    QProcess helper;
    helper.setStandardInputFile(file.fileName());
    // "-" makes the helper read stdin, which is fed from the same bytes; its stdout must be
    // byte-identical to the file run.
    helper.start(HelperPath(), {QStringLiteral("--input"), QStringLiteral("-")});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(helper.readAllStandardOutput(), fromFile.stdoutBytes);
}

TEST(HelperFileMode, BadCommandLinesAndMissingFilesFailClearly) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    };
    // A missing file exits with 1 and names the path; a bare --input or an unknown --loud exits
    // with 2 and names the option.
    for (const Case& c : {Case{{"--input", "/nonexistent/sound.pcm"}, 1, "/nonexistent/sound.pcm"},
                          Case{{"--input"}, 2, "--input"}, Case{{"--loud"}, 2, "--loud"}}) {
        QProcess helper;
        helper.start(HelperPath(), c.args);
        ASSERT_TRUE(helper.waitForFinished(10000));
        EXPECT_EQ(helper.exitCode(), c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(helper.readAllStandardError().contains(c.message));
        // A failed start writes no records at all.
        EXPECT_TRUE(helper.readAllStandardOutput().isEmpty());
    }
}

}  // namespace
}  // namespace audiorecord::test
