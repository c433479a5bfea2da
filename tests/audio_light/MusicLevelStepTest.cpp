// The main window's level step and the music styles file.
#include "ReadOnlyFolder.h"
#include "audio_light/AudioLightInfo.h"
#include "audio_light/MusicLevelStep.h"
#include "profiles/JsonFile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

namespace audiolight {
namespace {

using audiorecord::EncodeLevelFrame;
using audiorecord::LevelFrame;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Encodes the frame as a whole record, then drops the header so that only the payload bytes
// remain, which is what OnLevelFrame takes.
std::vector<uint8_t> Payload(const LevelFrame& frame) {
    const auto record = EncodeLevelFrame(frame);
    return {record.begin() + audiorecord::kHeaderBytes, record.end()};
}

// A frame with every value set to v.
LevelFrame Filled(int32_t v) {
    LevelFrame f{};
    f.fill(v);
    return f;
}

// The cases expect the absolute difference of the two values, capped at kMax: kMin and 1 lie
// 2147483649 apart, two past kMax, so that case expects kMax, while kMin against kMin gives 0 and
// the order of the two arguments never changes the result.
TEST(MusicLevelStep, DifferencesNeverOverflow) {
    const struct {
        int32_t a, b, expected;
    } cases[] = {
        {0, 0, 0},       {5, 3, 2},          {3, 5, 2},       {kMin, 1, kMax},
        {1, kMin, kMax}, {kMax, kMin, kMax}, {kMin, kMin, 0}, {-2000, 2000, 4000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicLevelStep::Difference(c.a, c.b), c.expected) << c.a << " " << c.b;
}

// Bands sit five values apart, and each band's mean is taken over its first four values. A result
// comes only on every third accepted frame, and it holds, for each band, the difference from the
// frame before it. At the third frame the frame before was all zeros, so band 0 delivers |250 - 0|
// = 250.
TEST(MusicLevelStep, BandMeansOfFourValuesEveryThirdFrame) {
    MusicLevelStep step;
    LevelFrame f{};
    // Band 0: 100, 200, 300, 400 and a fifth value the mean leaves out.
    f[0] = 100, f[1] = 200, f[2] = 300, f[3] = 400, f[4] = 9999;
    // Band 24 starts at value 120, so its mean is (2000 + 0 + 0 + 0) / 4 = 500.
    f[5 * 24] = 2000;  // band 24
    // With 25 bands of five values, the bands end at value 124.
    f[200] = 1234;     // past the bands: ignored
    const auto p = Payload(f);
    const auto zero = Payload(Filled(0));
    EXPECT_FALSE(step.OnLevelFrame(p));
    EXPECT_FALSE(step.OnLevelFrame(zero));
    const auto third = step.OnLevelFrame(p);
    ASSERT_TRUE(third);
    EXPECT_EQ((*third)[0], 250);
    EXPECT_EQ((*third)[24], 500);
    EXPECT_EQ((*third)[1], 0);
    // The count restarts: three more frames for the next delivery.
    EXPECT_FALSE(step.OnLevelFrame(p));
    EXPECT_FALSE(step.OnLevelFrame(p));
    const auto sixth = step.OnLevelFrame(p);
    ASSERT_TRUE(sixth);
    EXPECT_EQ((*sixth)[0], 0);  // no change from the frame before
}

// The mean of four kMax values stays kMax. Against the kMin frame before it, the difference
// overflows int32, so every band is capped at kMax.
TEST(MusicLevelStep, ExtremeFramesGiveClampedMeans) {
    MusicLevelStep step;
    step.OnLevelFrame(Payload(Filled(kMax)));
    step.OnLevelFrame(Payload(Filled(kMin)));
    const auto means = step.OnLevelFrame(Payload(Filled(kMax)));
    ASSERT_TRUE(means);
    for (int32_t m : *means)
        EXPECT_EQ(m, kMax);
}

// A level payload needs 2000 bytes, which is 500 values of four bytes each. Longer payloads are
// read only for those first 2000 bytes. Peaks need 24 bytes: six values of four bytes each.
TEST(MusicLevelStep, ShortPayloadsAreRefusedLongOnesCut) {
    MusicLevelStep step;
    std::vector<uint8_t> shortFrame(1999, 0x7F);
    EXPECT_FALSE(step.OnLevelFrame(shortFrame));
    EXPECT_EQ(step.FramesSinceDelivery(), 0);  // a refused frame does not count

    auto longFrame = Payload(Filled(8));
    longFrame.resize(3000, 0x7F);  // the rest is not level data
    step.OnLevelFrame(longFrame);
    step.OnLevelFrame(Payload(Filled(0)));
    const auto means = step.OnLevelFrame(longFrame);
    ASSERT_TRUE(means);
    // The frame before was all zeros, so band 0 gives |8 - 0| = 8; the 0x7F padding never reaches
    // a mean.
    EXPECT_EQ((*means)[0], 8);

    EXPECT_FALSE(MusicLevelStep::ReadPeaks(std::vector<uint8_t>(23, 1)));
    std::vector<uint8_t> peaks(40, 0);
    // Byte 20 is the low byte of the sixth little-endian value, at index 5.
    peaks[20] = 6;  // the sixth value
    peaks[24] = 7;  // beyond the six
    const auto read = MusicLevelStep::ReadPeaks(peaks);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[5], 6);
}

// Each bad value falls back rather than failing. A style outside 0..3 becomes 0. A name that is
// not a string, is empty or is missing takes its default. A name longer than 32 characters is cut
// to 32. A colour level is clamped to 0..9, and a level that is not a number reads as 0.
TEST(AudioLightInfo, HostileRecordsAreReadClamped) {
    const std::string long40(40, 'x');
    Json::Value device;
    Json::Value& o = device["AudioLightInfo"];
    o["nAudioStyle"] = 7;
    o["nStyleName1"] = 5;       // not a string
    o["nStyleName2"] = "";      // empty
    o["nStyleName3"] = long40;  // too long
    o["nStyleR0"] = 12;         // above 9
    o["nStyleG0"] = -3;         // below 0
    o["nStyleB0"] = "9";        // not a number
    o["nStyleR1"] = 4;
    const AudioLightInfo info = ReadAudioLightInfo(device);
    EXPECT_EQ(info.currentStyle, 0);
    EXPECT_EQ(info.names[0], QString::fromUtf8("第一组"));
    EXPECT_EQ(info.names[1], QString::fromUtf8("第二组"));
    EXPECT_EQ(info.names[2], QString(32, QLatin1Char('x')));
    EXPECT_EQ(info.names[3], QString::fromUtf8("第四组"));  // missing
    EXPECT_EQ(info.colours[0], (StyleColourLevels{9, 0, 0}));
    EXPECT_EQ(info.colours[1].red, 4);

    // Only an integer from 0 to 3 is taken as the style: a negative value, 4, a fraction, a
    // numeric string or null all give 0.
    for (const Json::Value& style : {Json::Value(-1), Json::Value(4), Json::Value(2.5),
                                     Json::Value("2"), Json::Value(Json::nullValue)}) {
        Json::Value d;
        d["AudioLightInfo"]["nAudioStyle"] = style;
        EXPECT_EQ(ReadAudioLightInfo(d).currentStyle, 0) << style.toStyledString();
    }
    // A device value that is not an object still yields the default record.
    EXPECT_EQ(ReadAudioLightInfo(Json::Value("not an object")).names[3],
              QString::fromUtf8("第四组"));
}

// A stored green of 0 is raised to 1, and red and blue pass through unchanged.
TEST(AudioLightInfo, ColourGoesWithGreenAtLeastOne) {
    AudioLightInfo info;
    info.currentStyle = 2;
    info.colours[2] = {9, 0, 3};
    const auto c = info.CurrentColour();
    EXPECT_EQ(c.red, 9);
    EXPECT_EQ(c.green, 1);
    EXPECT_EQ(c.blue, 3);
}

class AudioLightStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user.isValid() && defaults.isValid());
        Json::Value doc;
        doc["Device"]["AudioLightInfo"]["nAudioStyle"] = 1;
        doc["Device"]["AudioLightInfo"]["nStyleR1"] = 5;
        ASSERT_EQ(profiles::WriteJsonFile(defaults.filePath(QStringLiteral("AudioFile.json")), doc),
                  0);
    }
    QString UserRoot() const { return user.path() + QLatin1Char('/'); }
    QString DefaultFolder() const { return defaults.path() + QLatin1Char('/'); }
    QString UserFile() const { return user.filePath(QStringLiteral("AudioFile.json")); }

    QTemporaryDir user, defaults;
};

// Load creates the user's file from the default when it is missing. Save rewrites only the
// AudioLightInfo members and keeps any others. Names are written 1-based (names[3] becomes
// nStyleName4), while colour keys stay 0-based (nStyleB3).
TEST_F(AudioLightStoreTest, MadeFromTheDefaultSavedAndReset) {
    AudioLightStore store;
    store.Load(UserRoot(), DefaultFolder());
    ASSERT_TRUE(QFile::exists(UserFile()));
    EXPECT_EQ(store.Info().currentStyle, 1);
    EXPECT_EQ(store.Info().colours[1].red, 5);

    // Members this build does not know survive a save.
    Json::Value doc = profiles::readjsonFile(UserFile());
    doc["Device"]["Other"] = 42;
    doc["Top"] = "kept";
    ASSERT_EQ(profiles::WriteJsonFile(UserFile(), doc), 0);
    store.Load(UserRoot(), DefaultFolder());
    AudioLightInfo edited = store.Info();
    edited.currentStyle = 3;
    edited.names[3] = QStringLiteral("Party");
    edited.colours[3] = {1, 2, 3};
    ASSERT_TRUE(store.Save(edited));
    const Json::Value saved = profiles::readjsonFile(UserFile());
    EXPECT_EQ(saved["Top"].asString(), "kept");
    EXPECT_EQ(saved["Device"]["Other"].asInt(), 42);
    EXPECT_EQ(saved["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(), 3);
    EXPECT_EQ(saved["Device"]["AudioLightInfo"]["nStyleName4"].asString(), "Party");
    EXPECT_EQ(saved["Device"]["AudioLightInfo"]["nStyleB3"].asInt(), 3);

    // ResetFromDefault rewrites both the user's file and the record in memory from the default.
    ASSERT_TRUE(store.ResetFromDefault());
    EXPECT_EQ(store.Info().currentStyle, 1);
    EXPECT_EQ(profiles::readjsonFile(UserFile())["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(),
              1);
}

// Save reports failure and leaves Info() as it was before the call.
TEST_F(AudioLightStoreTest, AFailedSaveKeepsTheRecordInMemoryAsItWas) {
    AudioLightStore store;
    store.Load(UserRoot(), DefaultFolder());
    const AudioLightInfo before = store.Info();
    // The user's file cannot be replaced: its folder is read-only.
    testsupport::ScopedReadOnlyFolder readOnly(user.path());
    ASSERT_TRUE(readOnly.IsReadOnly());
    AudioLightInfo edited = before;
    edited.currentStyle = 2;
    EXPECT_FALSE(store.Save(edited));
    EXPECT_EQ(store.Info(), before);
}

}  // namespace
}  // namespace audiolight
