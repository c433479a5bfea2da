/*
 * Checks the virtual sound card: range checks on each property, failures injected for a single
 * call, changes made elsewhere that reach the callback later, values kept in a JSON file in a
 * storage folder, and presence tied to a simulated headset's cable. The Card helper initialises a
 * card and selects its endpoints once. Its Write and Read send each property to the playback or
 * capture endpoint by name. The last test builds a simulated bus, installs the card as the
 * registry's current library, and removes it again in reverse order.
 */
#include "TestSupport.h"
#include "audio/EndpointSelection.h"
#include "audio/LibraryRegistry.h"
#include "sim/Simulation.h"
#include "sim/VirtualSoundCard.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using audio::AudioChange;
using audio::PropertyValue;
using sim::VirtualSoundCard;
using testsupport::SpinUntil;

namespace {

// The constructor uses EXPECT rather than ASSERT, so a failed init is reported but the test goes
// on with whatever endpoints were found.
struct Card {
    VirtualSoundCard card;
    audio::SelectedEndpoints endpoints;
    Card() {
        EXPECT_EQ(card.ConfLibInit(), 0);
        endpoints = audio::SelectEndpoints(card);
    }
    int Write(const char* name, PropertyValue value) {
        // Names that start with "EQ", plus "Enable_EQ_GFX", go to the playback endpoint and all
        // others to capture; for example "EQ_Slider10" goes to playback and "MuteControl" to
        // capture.
        const auto& e = QString(name).startsWith("EQ") || QString(name) == "Enable_EQ_GFX"
                            ? endpoints.playback
                            : endpoints.capture;
        return card.PropertyControl(e, name, &value, nullptr, audio::kPropertyWrite);
    }
    // The value is returned even when the call fails; callers that need the status pass result to
    // receive the return code.
    PropertyValue Read(const char* name, int* result = nullptr) {
        const auto& e = QString(name).startsWith("EQ") || QString(name) == "Enable_EQ_GFX"
                            ? endpoints.playback
                            : endpoints.capture;
        PropertyValue v;
        const int r = card.PropertyControl(e, name, &v, nullptr, audio::kPropertyRead);
        if (result)
            *result = r;
        return v;
    }
};

}  // namespace

TEST(VirtualSoundCard, HoldsEveryPropertyWithPlausibleValues) {
    Card c;
    ASSERT_TRUE(c.endpoints.hasPlayback && c.endpoints.hasCapture);
    EXPECT_EQ(c.Write("VolumeScalarControl", PropertyValue::Float(0.25f)), 0);
    EXPECT_EQ(c.Read("VolumeScalarControl"), PropertyValue::Float(0.25f));
    // The decibel reads follow the level and stay inside the card's range.
    const double minDb = *c.Read("GetMinVol").AsNumber(), maxDb = *c.Read("GetMaxVol").AsNumber();
    const double dB = *c.Read("VolumeControl").AsNumber();
    EXPECT_LT(minDb, dB);
    EXPECT_LT(dB, maxDb);
    EXPECT_GT(*c.Read("GetVolStep").AsNumber(), 0.0);
    // 20 is accepted and 21 is refused, and the refused write leaves the slider at 20.
    EXPECT_EQ(c.Write("EQ_Slider10", PropertyValue::Int(20)), 0);
    EXPECT_EQ(c.Write("EQ_Slider10", PropertyValue::Int(21)), audio::kAudioBadValue);
    EXPECT_EQ(c.Read("EQ_Slider10"), PropertyValue::Int(20));
    EXPECT_EQ(c.Read("Enable_MAGICVOICE"), PropertyValue::Int(0));  // effects start off
    EXPECT_EQ(c.Read("GetSupportFeature").AsList().size(), 7u);

    // The dump starts with a presence line and then holds one "name = value" line per property:
    // floats as written (0.25) and lists joined with commas.
    const QString dump = c.card.DumpState();
    EXPECT_TRUE(dump.startsWith("sound card: present\n"));
    EXPECT_TRUE(dump.contains("\nVolumeScalarControl = 0.25\n"));
    EXPECT_TRUE(dump.contains("\nEQ_Slider10 = 20\n"));
    EXPECT_TRUE(dump.contains("\nGetSupportFeature = 1,1,1,1,1,1,1\n"));
}

TEST(VirtualSoundCard, InjectedFailuresChangeNothing) {
    Card c;
    c.card.FailNextCall("MuteControl");
    // The injected failure returns kAudioInjectedFailure, and the mute value stays at its starting
    // 0.
    EXPECT_EQ(c.Write("MuteControl", PropertyValue::Int(1)), audio::kAudioInjectedFailure);
    EXPECT_EQ(c.Read("MuteControl"), PropertyValue::Int(0));
    EXPECT_EQ(c.Write("MuteControl", PropertyValue::Int(1)), 0);  // only the next call
    // The log holds every write in order, the failed one included, with its result code.
    const auto log = c.card.WriteLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].property, "MuteControl");
    EXPECT_EQ(log[0].result, audio::kAudioInjectedFailure);
    EXPECT_EQ(log[1].result, 0);

    // A failing read, for start-up code that must not write what it could not read.
    c.card.FailNextCall("VolumeScalarControl");
    int result = 0;
    c.Read("VolumeScalarControl", &result);
    EXPECT_EQ(result, audio::kAudioInjectedFailure);

    // With monitoring turned off, the AA property write is refused, the fourth support flag (index
    // 3) drops to 0, and the reason is NoControl.
    c.card.SetFeatureAvailable(audio::kFeatureMonitoring, false);
    EXPECT_EQ(c.Write("AAMuteControl", PropertyValue::Int(0)), audio::kAudioNotSupported);
    EXPECT_EQ(c.Read("GetSupportFeature").AsList(), (std::vector<int32_t>{1, 1, 1, 0, 1, 1, 1}));
    EXPECT_EQ(c.card.GetFeatureSupport()[audio::kFeatureMonitoring].reason,
              audio::FeatureReason::NoControl);

    VirtualSoundCard broken;
    // Init fails while SetInitFails is on; once it is turned off, init succeeds even with no
    // endpoints, and selection then finds neither direction.
    broken.SetInitFails(true);
    EXPECT_NE(broken.ConfLibInit(), 0);
    broken.SetInitFails(false);
    broken.SetNoEndpoints(true);
    EXPECT_EQ(broken.ConfLibInit(), 0);
    const auto none = audio::SelectEndpoints(broken);
    EXPECT_FALSE(none.hasPlayback || none.hasCapture);
}

TEST(VirtualSoundCard, ChangesMadeElsewhereReachTheCallback) {
    Card c;
    std::vector<AudioChange> changes;
    c.card.RegisterCallbackFunction([&](const AudioChange& ch) { changes.push_back(ch); });
    // Only the first change is accepted: 2.0 is out of range and VolumeControl cannot be changed
    // this way, so both return false and send no notice.
    EXPECT_TRUE(c.card.ChangeElsewhere("AAVolumeScalarControl", PropertyValue::Float(0.9f)));
    EXPECT_FALSE(c.card.ChangeElsewhere("AAVolumeScalarControl", PropertyValue::Float(2.0f)));
    EXPECT_FALSE(c.card.ChangeElsewhere("VolumeControl", PropertyValue::Float(0)));
    EXPECT_TRUE(changes.empty());  // delivered later, on the UI thread
    // Polls until the single accepted change arrives; it names the property, the new value and the
    // capture endpoint.
    ASSERT_TRUE(SpinUntil([&] { return !changes.empty(); }));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, AudioChange::Kind::Property);
    EXPECT_EQ(changes[0].property, "AAVolumeScalarControl");
    EXPECT_EQ(changes[0].value, PropertyValue::Float(0.9f));
    EXPECT_EQ(changes[0].endpoint, c.endpoints.capture);
    EXPECT_TRUE(c.card.WriteLog().empty());  // not a write of ours
}

TEST(VirtualSoundCard, StateFileKeepsValuesAndIgnoresBadOnes) {
    QTemporaryDir dir;
    {
        Card c;
        ASSERT_TRUE(c.card.SetStorageFolder(dir.path()));
        c.Write("EQ_Slider3", PropertyValue::Int(-6));
        c.Write("VolumeScalarControl", PropertyValue::Float(0.4f));
    }
    VirtualSoundCard again;
    ASSERT_TRUE(again.SetStorageFolder(dir.path()));
    EXPECT_EQ(again.Value("EQ_Slider3"), PropertyValue::Int(-6));
    EXPECT_EQ(again.Value("VolumeScalarControl"), PropertyValue::Float(0.4f));

    // The state file is replaced by hand with entries that are out of range, of the wrong type,
    // unknown or not storable, plus one valid entry.
    QFile file(dir.path() + "/headset-soundcard.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"EQ_Slider3": 99, "MuteControl": 0.5, "VolumeControl": 3, "Nope": 1,
                  "MagicVoice_Selection": 3, "VolumeScalarControl": "loud"})");
    file.close();
    VirtualSoundCard damaged;
    ASSERT_TRUE(damaged.SetStorageFolder(dir.path()));
    // An out-of-range 99 and a non-integer 0.5 both give 0, "loud" gives 0.8 rather than the 0.4
    // saved earlier, and only the valid selection 3 is kept.
    EXPECT_EQ(damaged.Value("EQ_Slider3"), PropertyValue::Int(0));
    EXPECT_EQ(damaged.Value("MuteControl"), PropertyValue::Int(0));
    EXPECT_EQ(damaged.Value("MagicVoice_Selection"), PropertyValue::Int(3));
    EXPECT_EQ(damaged.Value("VolumeScalarControl"), PropertyValue::Float(0.8f));
}

TEST(VirtualSoundCard, PresentWhileTheVirtualHeadsetsCableIsPlugged) {
    QTemporaryDir dir;
    // The bus is created, the card is attached with its storage folder, and then the bus and the
    // card are installed, in that order.
    auto bus = sim::CreateBus({sim::Model::Headset});
    sim::AttachSoundCard(bus, dir.path());
    sim::InstallBus(bus, false);
    sim::InstallSoundCard(bus);
    const auto card = sim::SoundCardOf(bus);
    ASSERT_TRUE(card);
    auto library = audio::LibraryRegistry::Instance().Current();
    // Installing the card makes it the library the registry returns as current.
    EXPECT_EQ(library.get(), static_cast<audio::HeadsetAudioLibrary*>(card.get()));

    int endpointNotices = 0;
    library->RegisterCallbackFunction(
        [&](const AudioChange& ch) { endpointNotices += ch.kind == AudioChange::Kind::Endpoints; });
    ASSERT_EQ(library->ConfLibInit(), 0);
    const auto before = audio::SelectEndpoints(*library);
    ASSERT_TRUE(before.hasCapture);

    // Unplugging the cable sends one Endpoints notice, makes calls on the old endpoint return
    // kAudioNoEndpoint, and turns the dump's first line to absent.
    bus->Device(sim::DeviceKind::Headset)->SetCablePlugged(false);
    ASSERT_TRUE(SpinUntil([&] { return endpointNotices == 1; }));
    PropertyValue v;
    EXPECT_EQ(library->PropertyControl(before.capture, "MuteControl", &v, nullptr, 0),
              audio::kAudioNoEndpoint);
    EXPECT_FALSE(audio::SelectEndpoints(*library).hasCapture);
    EXPECT_TRUE(card->DumpState().startsWith("sound card: absent"));

    // Plugging the cable back in sends a second notice and gives new endpoints; a write on them
    // then creates the state file in the storage folder.
    bus->Device(sim::DeviceKind::Headset)->SetCablePlugged(true);
    ASSERT_TRUE(SpinUntil([&] { return endpointNotices == 2; }));
    const auto after = audio::SelectEndpoints(*library);
    ASSERT_TRUE(after.hasCapture);
    v = PropertyValue::Float(0.3f);
    EXPECT_EQ(library->PropertyControl(after.capture, "VolumeScalarControl", &v, nullptr, 1), 0);
    EXPECT_TRUE(QFile::exists(dir.path() + "/headset-soundcard.json"));

    // Teardown runs in reverse order, after which the registry no longer returns the card; the
    // system library is then reset in the registry.
    library->ConfLibUnInit();
    sim::UninstallSoundCard(bus);
    sim::UninstallBus(bus);
    EXPECT_NE(audio::LibraryRegistry::Instance().Current().get(),
              static_cast<audio::HeadsetAudioLibrary*>(card.get()));
    audio::LibraryRegistry::Instance().ResetSystemLibrary();
}
