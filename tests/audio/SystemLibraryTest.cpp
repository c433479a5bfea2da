/*
 * Runs the system audio library against a fake /proc/asound and /dev/snd tree in a temporary
 * folder, with the equaliser turned off in its config. FixtureLibrary builds that tree, hands both
 * paths to the library and records each change notice and the thread it arrived on. Plug and
 * Unplug add or remove one card's files, and the tests then poll with SpinUntil until the device
 * watch reports the change. ConfLibInit must come before any other call, or the call returns
 * kAudioNotInitialised.
 */
#include "AudioTestSupport.h"
#include "TestSupport.h"
#include "audio/EndpointSelection.h"
#include "audio/SystemAudioLibrary.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using audio::AudioChange;
using audio::PropertyValue;
using audiotest::MakeCard;
using testsupport::SpinUntil;

namespace {

// A library on a fixture /proc/asound and /dev/snd, without PipeWire.
struct FixtureLibrary {
    // Both paths below are built from dir, so dir must stay declared first: members are
    // initialised in declaration order. Deleting the folder at the end of the fixture removes the
    // whole fake tree.
    QTemporaryDir dir;
    QString proc = dir.path() + "/proc/asound";
    QString dev = dir.path() + "/dev/snd";
    std::unique_ptr<audio::SystemAudioLibrary> library;
    // Filled by the callback, one entry per notice of any kind; EndpointNotices counts only the
    // Endpoints kind.
    std::vector<AudioChange> changes;
    // Overwritten on every notice, so it always holds the thread of the latest callback.
    Qt::HANDLE callbackThread = nullptr;

    FixtureLibrary() {
        // Both folders exist before the library is built on them.
        QDir().mkpath(proc);
        QDir().mkpath(dev);
        audio::SystemAudioConfig config;
        config.procAsound = proc;
        config.devSnd = dev;
        config.equaliser = false;
        library = std::make_unique<audio::SystemAudioLibrary>(config);
        // The lambda captures this and writes into changes and callbackThread, so it relies on the
        // fixture object staying alive.
        library->RegisterCallbackFunction([this](const AudioChange& c) {
            callbackThread = QThread::currentThreadId();
            changes.push_back(c);
        });
    }
    int EndpointNotices() const {
        // After one Plug and one Unplug the watch should have sent two Endpoints notices, so this
        // returns 2 whatever other notices arrived.
        return int(std::count_if(changes.begin(), changes.end(), [](const AudioChange& c) {
            return c.kind == AudioChange::Kind::Endpoints;
        }));
    }
    // Adds or removes the headset card the way the kernel and udev do.
    void Plug(int index) {
        // The card folder gets one playback and one capture PCM entry, which is what later makes
        // SelectEndpoints find both directions.
        MakeCard(proc, index, "0c76:1630\n", {"pcm0p", "pcm0c"});
        QFile node(QStringLiteral("%1/controlC%2").arg(dev).arg(index));
        // Opening for writing creates an empty node file; the file only has to exist, and the
        // QFile closes it when it goes out of scope.
        node.open(QIODevice::WriteOnly);
    }
    void Unplug(int index) {
        QDir(QStringLiteral("%1/card%2").arg(proc).arg(index)).removeRecursively();
        QFile::remove(QStringLiteral("%1/controlC%2").arg(dev).arg(index));
    }
};

}  // namespace

TEST(SystemAudioLibrary, CallsBeforeInitFail) {
    FixtureLibrary f;
    int count = -1;
    PropertyValue v;
    // Each of the three entry points returns kAudioNotInitialised, including the property call
    // with an empty endpoint and a read flag of 0.
    EXPECT_EQ(f.library->CreateDeviceList(), audio::kAudioNotInitialised);
    EXPECT_EQ(f.library->GetDeviceCount(0, &count), audio::kAudioNotInitialised);
    EXPECT_EQ(f.library->PropertyControl({}, "MuteControl", &v, nullptr, 0),
              audio::kAudioNotInitialised);
}

TEST(SystemAudioLibrary, EndpointsFollowTheCardThroughTheDeviceWatch) {
    FixtureLibrary f;
    ASSERT_EQ(f.library->ConfLibInit(), 0);
    EXPECT_EQ(f.library->ConfLibInit(), 0);  // a second call does nothing
    // No card is present yet, so no capture endpoint can be chosen.
    EXPECT_FALSE(audio::SelectEndpoints(*f.library).hasCapture);

    f.Plug(3);
    // The watch reports asynchronously, so the test polls for up to 3 s until exactly one
    // Endpoints notice has arrived.
    ASSERT_TRUE(SpinUntil([&] { return f.EndpointNotices() == 1; }, std::chrono::seconds(3)));
    EXPECT_EQ(f.callbackThread, QThread::currentThreadId());  // the UI thread
    EXPECT_EQ(f.library->CardIndex(), 3);
    const audio::SelectedEndpoints s = audio::SelectEndpoints(*f.library);
    ASSERT_TRUE(s.hasPlayback);
    ASSERT_TRUE(s.hasCapture);
    EXPECT_EQ(s.playback.type, audio::kTypeHeadphones);

    // Kept effects work while the card is there; out-of-range values are refused.
    PropertyValue voice = PropertyValue::Int(2);
    // The last argument selects the direction: 1 writes and 0 reads. Value 2 is accepted, 9 is
    // refused with kAudioBadValue, and the read that follows still returns the 2 written first.
    EXPECT_EQ(f.library->PropertyControl(s.capture, "MagicVoice_Selection", &voice, nullptr, 1), 0);
    PropertyValue bad = PropertyValue::Int(9);
    EXPECT_EQ(f.library->PropertyControl(s.capture, "MagicVoice_Selection", &bad, nullptr, 1),
              audio::kAudioBadValue);
    PropertyValue read;
    EXPECT_EQ(f.library->PropertyControl(s.capture, "MagicVoice_Selection", &read, nullptr, 0), 0);
    EXPECT_EQ(read, PropertyValue::Int(2));
    EXPECT_EQ(f.library->PropertyControl(s.capture, "Enable_ENC_LFX", &read, nullptr, 0), 0);
    EXPECT_EQ(read, PropertyValue::Int(0));  // off until set

    f.Unplug(3);
    ASSERT_TRUE(SpinUntil([&] { return f.EndpointNotices() == 2; }, std::chrono::seconds(3)));
    // -1 means no card is selected.
    EXPECT_EQ(f.library->CardIndex(), -1);
    // The records of the old card say it is gone and no call reaches it.
    audio::EndpointRecord old;
    // Record 0 of the capture list still exists after the card is gone, but its state is
    // kStateNotPresent.
    EXPECT_EQ(f.library->GetDeviceById(audio::kCaptureList, 0, &old), 0);
    EXPECT_EQ(old.state, audio::kStateNotPresent);
    EXPECT_EQ(f.library->PropertyControl(s.capture, "MagicVoice_Selection", &read, nullptr, 0),
              audio::kAudioNoEndpoint);

    // Back on another port: a new index, found again without a restart.
    f.Plug(5);
    // This waits on the card index instead of counting notices, so it does not depend on how many
    // notices the second plug produces.
    ASSERT_TRUE(SpinUntil([&] { return f.library->CardIndex() == 5; }, std::chrono::seconds(3)));
    EXPECT_TRUE(audio::SelectEndpoints(*f.library).hasCapture);
}

TEST(SystemAudioLibrary, WithoutMixerOrSoundServerFeaturesSayWhy) {
    FixtureLibrary f;
    // Plugged before ConfLibInit, so the first scan finds the card without any help from the
    // watch.
    f.Plug(7);  // no ALSA card 7 exists: its mixer cannot open
    ASSERT_EQ(f.library->ConfLibInit(), 0);
    const audio::SelectedEndpoints s = audio::SelectEndpoints(*f.library);
    ASSERT_TRUE(s.hasCapture);

    PropertyValue level;
    EXPECT_EQ(f.library->PropertyControl(s.capture, "VolumeScalarControl", &level, nullptr, 0),
              audio::kAudioNotSupported);
    // The equaliser settings are kept without PipeWire.
    PropertyValue on = PropertyValue::Int(1), gain = PropertyValue::Int(-7), read;
    EXPECT_EQ(f.library->PropertyControl(s.playback, "Enable_EQ_GFX", &on, nullptr, 1), 0);
    EXPECT_EQ(f.library->PropertyControl(s.playback, "EQ_Slider4", &gain, nullptr, 1), 0);
    EXPECT_EQ(f.library->PropertyControl(s.playback, "EQ_Slider4", &read, nullptr, 0), 0);
    EXPECT_EQ(read, PropertyValue::Int(-7));

    // The reasons separate three cases: a missing sound server, a missing mixer control and a
    // feature with no code behind it.
    const auto support = f.library->GetFeatureSupport();
    EXPECT_EQ(support[audio::kFeatureEqualiser].reason, audio::FeatureReason::NoSoundServer);
    EXPECT_EQ(support[audio::kFeatureMicLevel].reason, audio::FeatureReason::NoControl);
    EXPECT_EQ(support[audio::kFeatureVoice].reason, audio::FeatureReason::NotImplemented);
    PropertyValue flags;
    EXPECT_EQ(f.library->PropertyControl(s.playback, "GetSupportFeature", &flags, nullptr, 0), 0);
    // All seven support flags read 0 here, even though the equaliser values above could be written
    // and read back.
    EXPECT_EQ(flags.AsList(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0}));

    f.Unplug(7);
    // An explicit rescan, not the watch, updates the state here, after which the mic level reason
    // becomes NoCard.
    f.library->RescanCard();
    EXPECT_EQ(f.library->GetFeatureSupport()[audio::kFeatureMicLevel].reason,
              audio::FeatureReason::NoCard);
}
