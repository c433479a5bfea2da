// The headset's bytes: settings block layout and checks, the twelve LED
// reports, the LED streaming worker, and the checks of audio values.
#include "devices/headset/HeadsetAudio.h"
#include "devices/headset/HeadsetAudioValues.h"
#include "devices/headset/HeadsetLedReports.h"
#include "devices/headset/HeadsetLedStreamer.h"
#include "devices/headset/HeadsetSettingsBlock.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <vector>

using namespace devices::headset;
using namespace std::chrono_literals;

namespace {

// Removes the spaces, then reads each pair of hex digits as one byte, so "ff 22 aa" gives {0xFF,
// 0x22, 0xAA}; this lets the expected bytes below be written as readable text.
std::vector<uint8_t> Hex(const char* text) {
    const QByteArray bytes = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return {bytes.begin(), bytes.end()};
}

// Gives every LED and channel its own value (red 0x10+i, green 0x30+i, blue 0x50+i), so a byte
// that lands in the wrong report or position shows up as a wrong value rather than a matching one.
LedColours Ramp() {
    LedColours c;
    for (int i = 0; i < kLedCount; ++i) {
        c.red[std::size_t(i)] = uint8_t(0x10 + i);
        c.green[std::size_t(i)] = uint8_t(0x30 + i);
        c.blue[std::size_t(i)] = uint8_t(0x50 + i);
    }
    return c;
}

}  // namespace

TEST(HeadsetSettingsBlock, FieldsSitWhereTheHeadsetKeepsThem) {
    // Layout traced by the checks below: byte 0 is the profile, 1 the effect, 2 brightness, 3
    // inverse speed, 4 direction, 5 the colourful flag, 6 to 8 red, green and blue, and 9 onward
    // (0xA1 to 0xAC) is kept as read.
    const std::vector<uint8_t> golden =
        Hex("02 07 03 01 01 01 ff 80 00 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac");
    SettingsBytes bytes{};
    std::copy(golden.begin(), golden.end(), bytes.begin());
    const HeadsetSettingsBlock b = HeadsetSettingsBlock::Decode(bytes);
    EXPECT_EQ(b.activeProfile, 2);
    EXPECT_EQ(b.effectId, 7);
    EXPECT_EQ(b.brightness, 3);
    EXPECT_EQ(b.inverseSpeed, 1);
    EXPECT_EQ(b.direction, 1);
    EXPECT_EQ(b.colourful, 1);
    EXPECT_EQ(b.red, 0xFF);
    EXPECT_EQ(b.green, 0x80);
    EXPECT_EQ(b.blue, 0x00);
    EXPECT_EQ(b.kept.front(), 0xA1);
    EXPECT_EQ(b.kept.back(), 0xAC);
    // Encode must give back the very bytes that were decoded, so the kept tail passes through
    // untouched.
    EXPECT_EQ(b.Encode(), bytes);
    EXPECT_EQ(b.FirstOutOfRangeField(), nullptr);

    // A value of 5 is out of range for both brightness and speed; the returned name tells which
    // field failed first.
    HeadsetSettingsBlock bad = b;
    bad.brightness = 5;
    EXPECT_STREQ(bad.FirstOutOfRangeField(), "brightness");
    bad = b;
    bad.inverseSpeed = 5;
    EXPECT_STREQ(bad.FirstOutOfRangeField(), "speed");
}

TEST(HeadsetLedReports, TwelveReportsInOrderWithByteTenCarriedOver) {
    const LedReports r = BuildLedReports(Ramp());
    // Bytes 4 to 10 of the first report of each pair carry LEDs 0 to 6; the second report carries
    // LEDs 7 to 12 in bytes 4 to 9 and repeats LED 6 in byte 10 (0x16, 0x36, 0x56). Red, then
    // green, then blue, each sent once with 0x22 and once with 0x44 in byte 1.
    const char* expected[kLedReportCount] = {
        "ff 22 aa 00 10 11 12 13 14 15 16 00 00 00 00 00 00",
        "ff 22 ad 00 17 18 19 1a 1b 1c 16 00 00 00 00 00 00",
        "ff 44 aa 00 10 11 12 13 14 15 16 00 00 00 00 00 00",
        "ff 44 ad 00 17 18 19 1a 1b 1c 16 00 00 00 00 00 00",
        "ff 22 ab 00 30 31 32 33 34 35 36 00 00 00 00 00 00",
        "ff 22 ae 00 37 38 39 3a 3b 3c 36 00 00 00 00 00 00",
        "ff 44 ab 00 30 31 32 33 34 35 36 00 00 00 00 00 00",
        "ff 44 ae 00 37 38 39 3a 3b 3c 36 00 00 00 00 00 00",
        "ff 22 ac 00 50 51 52 53 54 55 56 00 00 00 00 00 00",
        "ff 22 af 00 57 58 59 5a 5b 5c 56 00 00 00 00 00 00",
        "ff 44 ac 00 50 51 52 53 54 55 56 00 00 00 00 00 00",
        "ff 44 af 00 57 58 59 5a 5b 5c 56 00 00 00 00 00 00",
    };
    for (int i = 0; i < kLedReportCount; ++i)
        EXPECT_EQ(std::vector<uint8_t>(r[std::size_t(i)].begin(), r[std::size_t(i)].end()),
                  Hex(expected[i]))
            << "report " << i;
}

TEST(HeadsetLedReports, ChannelsAreScaledByLevelAndLimitedTo247) {
    light::LightFrame frame(13);
    // Each channel is scaled as value times level over 255, then capped: 255*255/255 = 255 becomes
    // 247, while 200*128/255 is about 100.4, giving 100, and 100*128/255 gives 50.
    frame.Set(0, light::MakeLight(255, 255, 255, 255));  // white -> 247
    frame.Set(1, light::MakeLight(200, 100, 0, 128));    // half level
    frame.Set(2, light::MakeLight(255, 255, 255, 0));    // off
    const LedColours c = ColoursOfFrame(frame);
    EXPECT_EQ(c.red[0], 247);
    EXPECT_EQ(c.green[0], 247);
    EXPECT_EQ(c.blue[0], 247);
    EXPECT_EQ(c.red[1], 100);
    EXPECT_EQ(c.green[1], 50);
    EXPECT_EQ(c.blue[1], 0);
    EXPECT_EQ(c.red[2], 0);
    // A frame with fewer lights leaves the rest dark.
    light::LightFrame small(2);
    // Only light 1 is set in a two-light frame; LED 12 has no light in the frame and stays 0.
    small.Set(1, light::MakeLight(255, 255, 255, 255));
    EXPECT_EQ(ColoursOfFrame(small).red[12], 0);
}

// The worker's sender, recording reports; it can be held to keep the
// worker busy with a frame.
struct ReportSink {
    std::mutex mutex;
    std::condition_variable released;
    std::vector<LedReport> reports;
    bool hold = false;
    bool entered = false;
    int failAt = -1;  // the report number that fails
    // Marks that the worker has entered, wakes WaitEntered, then blocks while hold is set. The
    // report whose number equals failAt is refused, so failAt = 3 lets reports 0, 1 and 2 through
    // and fails the fourth.
    bool Send(const LedReport& r) {
        std::unique_lock lock(mutex);
        entered = true;
        released.notify_all();
        // One condition variable serves both directions: Send signals entry on it and waits on it
        // for Release.
        released.wait(lock, [this] { return !hold; });
        if (int(reports.size()) == failAt)
            return false;
        reports.push_back(r);
        return true;
    }
    bool WaitEntered() {
        std::unique_lock lock(mutex);
        // Gives false if the worker has not called Send within two seconds, so a stuck worker
        // fails the test instead of hanging it.
        return released.wait_for(lock, 2s, [this] { return entered; });
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            // Clearing hold under the lock before notifying makes sure a Send that is waiting sees
            // the change when it wakes.
            hold = false;
        }
        released.notify_all();
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return reports.size();
    }
};

TEST(HeadsetLedStreamer, TakesChangedFramesAndRepeatsUnchangedOnesEverySecond) {
    ReportSink sink;
    std::atomic<bool> open{true};
    HeadsetLedStreamer s;
    ASSERT_TRUE(
        s.Start([&](const LedReport& r) { return sink.Send(r); }, [&] { return open.load(); }));
    const auto t0 = HeadsetLedStreamer::Clock::now();
    LedColours a = Ramp();
    EXPECT_TRUE(s.Offer(a, t0));
    EXPECT_FALSE(s.Offer(a, t0 + 10ms));   // unchanged
    // The second counts from the last frame taken, t0, so 999 ms is refused and 1000 ms is taken
    // as a repeat.
    EXPECT_FALSE(s.Offer(a, t0 + 999ms));  // still within the second
    EXPECT_TRUE(s.Offer(a, t0 + 1000ms));  // repeated
    ASSERT_TRUE(s.WaitIdle(2s));
    LedColours b = a;
    b.blue[12] = 1;
    EXPECT_TRUE(s.Offer(b, t0 + 1010ms));  // changed
    ASSERT_TRUE(s.WaitIdle(2s));
    // Taken are the frames at t0, t0+1000ms and the changed frame b; the two refused offers never
    // reach the worker.
    EXPECT_EQ(s.FramesTaken(), 3u);
    // A taken frame can still be replaced while it waits, so only the sum of sent and dropped
    // frames is fixed at 3.
    EXPECT_EQ(s.FramesSent() + s.FramesDropped(), 3u);
    EXPECT_EQ(sink.Count(), std::size_t(kLedReportCount) * s.FramesSent());
    // The last frame sent is the changed one.
    EXPECT_EQ(sink.reports.back(), BuildLedReports(b).back());

    // After Reset the same frame is taken again at once.
    s.Reset();
    // Reset forgets the last frame, so b, offered only 10 ms after it was taken, counts as new.
    EXPECT_TRUE(s.Offer(b, t0 + 1020ms));
    ASSERT_TRUE(s.WaitIdle(2s));
}

TEST(HeadsetLedStreamer, ABusyWorkerKeepsOnlyTheNewestFrame) {
    ReportSink sink;
    // With hold set, the worker blocks inside the first Send and cannot take further frames.
    sink.hold = true;
    HeadsetLedStreamer s;
    ASSERT_TRUE(s.Start([&](const LedReport& r) { return sink.Send(r); }, [] { return true; }));
    const auto t0 = HeadsetLedStreamer::Clock::now();
    LedColours frames[4];
    for (int i = 0; i < 4; ++i) {
        frames[i].red[0] = uint8_t(i + 1);
        // The offer returns at once, however slow the headset.
        const auto before = std::chrono::steady_clock::now();
        // Each frame differs in red[0] and comes 10 ms after the last, so every offer is a change
        // and is taken.
        EXPECT_TRUE(s.Offer(frames[i], t0 + std::chrono::milliseconds(10 * i)));
        EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);
        // Waiting until frame 0 is in Send makes sure it is the one being sent; otherwise frame 1
        // could replace it and the counts below would differ.
        if (i == 0) {  // the worker takes the first frame and blocks in it
            ASSERT_TRUE(sink.WaitEntered());
        }
    }
    sink.Release();
    ASSERT_TRUE(s.WaitIdle(2s));
    // The first frame (being sent) and the newest went out; the two between
    // were replaced while they waited.
    EXPECT_EQ(s.FramesSent(), 2u);
    EXPECT_EQ(s.FramesDropped(), 2u);
    ASSERT_EQ(sink.Count(), 2u * kLedReportCount);
    // Byte 4 of the first report of each frame holds red of LED 0: 1 from frame 0, and 4 from
    // frame 3 at index kLedReportCount, the start of the second frame.
    EXPECT_EQ(sink.reports[0][4], 1);
    EXPECT_EQ(sink.reports[std::size_t(kLedReportCount)][4], 4);
}

TEST(HeadsetLedStreamer, NothingGoesWhileClosedAndAFailedReportDropsItsFrame) {
    ReportSink sink;
    std::atomic<bool> open{false};
    HeadsetLedStreamer s;
    ASSERT_TRUE(
        s.Start([&](const LedReport& r) { return sink.Send(r); }, [&] { return open.load(); }));
    const auto t0 = HeadsetLedStreamer::Clock::now();
    // While open is false the offer is still taken, but the worker sends nothing and counts the
    // frame as dropped.
    EXPECT_TRUE(s.Offer(Ramp(), t0));
    ASSERT_TRUE(s.WaitIdle(2s));
    EXPECT_EQ(sink.Count(), 0u);
    EXPECT_EQ(s.FramesDropped(), 1u);

    open = true;
    sink.failAt = 3;
    LedColours c = Ramp();
    // Ramp has red[0] = 0x10, so setting it to 0 makes a changed frame, which is taken only 10 ms
    // after the last one.
    c.red[0] = 0;
    EXPECT_TRUE(s.Offer(c, t0 + 10ms));
    ASSERT_TRUE(s.WaitIdle(2s));
    EXPECT_EQ(sink.Count(), 3u);  // reports 0..2, none after the failure
    EXPECT_EQ(s.FramesSent(), 0u);
    // A failed report ends its frame with nothing further sent, and the frame counts as dropped:
    // one while closed plus this one.
    EXPECT_EQ(s.FramesDropped(), 2u);
    EXPECT_TRUE(s.Stop(1s));
}

TEST(HeadsetAudioValues, ValuesFromProfilesAndCardsAreKeptInRange) {
    profiles::HeadsetSystemSettings s;
    s.MagicEnable = 5;
    s.MagicType = 7;
    s.EqType = 20;
    s.CustomEqSeletIndex = 3;
    s.MicInSelect = -1;
    s.MicInValue = 150;
    s.MicMoniterSelect = 0;
    s.MicMoniterValue = -4;
    // Levels are clamped to 0..100 (150 to 100, -4 to 0), and flags above 1 or below 0 become 1,
    // while a voice type, equaliser type or preset index out of range falls back to 0, 1 and -1.
    // With 3 presets only indexes 0 to 2 are kept.
    const profiles::HeadsetSystemSettings c = CheckedSettings(s, 3);
    EXPECT_EQ(c.MagicEnable, 1);
    EXPECT_EQ(c.MagicType, 0);  // no voice
    EXPECT_EQ(c.EqType, 1);
    EXPECT_EQ(c.CustomEqSeletIndex, -1);  // only 0..2 exist
    EXPECT_EQ(c.MicInSelect, 1);
    EXPECT_EQ(c.MicInValue, 100);
    EXPECT_EQ(c.MicMoniterSelect, 0);
    EXPECT_EQ(c.MicMoniterValue, 0);
    s.MagicType = 4;
    s.EqType = 13;
    s.CustomEqSeletIndex = 2;
    // 4, 13 and 2 pass unchanged, so they lie within the limits.
    EXPECT_EQ(CheckedSettings(s, 3).MagicType, 4);
    EXPECT_EQ(CheckedSettings(s, 3).EqType, 13);
    EXPECT_EQ(CheckedSettings(s, 3).CustomEqSeletIndex, 2);

    // Bands are clamped to -20..20, and missing bands up to the tenth are filled with 0.
    EXPECT_EQ(CheckedBands({50, -50, 7}), (Bands{20, -20, 7, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BuiltInPreset(3), (Bands{10, 4, 0, -3, -4, -3, -2, -1, 0, 0}));
    EXPECT_EQ(BuiltInPreset(13), Bands{});

    using audio::PropertyValue;
    const struct {
        PropertyValue value;
        std::optional<int> level;
    } scalars[] = {
        {PropertyValue::Float(0.37f), 37},
        {PropertyValue::Float(1.0f), 100},
        {PropertyValue::Int(0), 0},
        {PropertyValue::Float(1.5f), std::nullopt},
        {PropertyValue::Float(-0.1f), std::nullopt},
        {PropertyValue::Float(std::numeric_limits<float>::quiet_NaN()), std::nullopt},
        {PropertyValue::List({1}), std::nullopt},
        {PropertyValue(), std::nullopt},
    };
    // A float from 0 to 1 becomes a level times 100 (0.37 gives 37). Values above 1, negative
    // values, NaN, lists and empty values give no level.
    for (const auto& t : scalars)
        EXPECT_EQ(LevelOfScalar(t.value), t.level) << t.value.ToText().toStdString();
    EXPECT_EQ(FlagOf(PropertyValue::Int(1)), true);
    EXPECT_EQ(FlagOf(PropertyValue::Int(2)), std::nullopt);

    EXPECT_EQ(PresetName("  Bass  "), "Bass");
    // Surrounding spaces are trimmed, a blank name becomes empty, and a long name is cut to
    // kMaxPresetNameLength.
    EXPECT_EQ(PresetName("    "), "");
    EXPECT_EQ(PresetName(QString(40, 'x')).size(), kMaxPresetNameLength);
}

TEST(HeadsetAudioAvailability, EachPanelPartSaysWhyItCannotAct) {
    std::array<audio::FeatureSupport, audio::kFeatureCount> f{};
    for (auto& s : f)
        s = {true, audio::FeatureReason::Available};
    // With every feature available and audio started, the result equals a default
    // AudioAvailability.
    EXPECT_EQ(AvailabilityOf(f, false), AudioAvailability{});

    f[audio::kFeatureEqualiser] = {false, audio::FeatureReason::NoSoundServer};
    f[audio::kFeatureMonitoring] = {false, audio::FeatureReason::NoControl};
    f[audio::kFeatureVoice] = {false, audio::FeatureReason::NotImplemented};
    // Each unavailable feature maps its reason to a note: NoSoundServer on the equaliser,
    // NoControl on monitoring (shown in the microphone note), and NotImplemented on the voice.
    // micLevel stays true because its own feature was left available.
    const AudioAvailability a = AvailabilityOf(f, false);
    EXPECT_FALSE(a.equaliser);
    EXPECT_TRUE(a.micLevel);
    EXPECT_FALSE(a.monitoring);
    EXPECT_FALSE(a.voice);
    EXPECT_EQ(a.equaliserNote, "hs_note_no_sound_server");
    EXPECT_EQ(a.microphoneNote, "hs_note_no_sidetone_control");
    EXPECT_EQ(a.voiceNote, "hs_note_not_applied");

    // The second argument turns off every part at once and gives the audio-not-started note,
    // whatever the features say.
    const AudioAvailability none = AvailabilityOf(f, true);
    EXPECT_FALSE(none.micLevel || none.micMute || none.equaliser || none.voice);
    EXPECT_EQ(none.microphoneNote, "hs_note_audio_not_started");
}
