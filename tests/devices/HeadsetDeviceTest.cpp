// The headset device against the virtual headset and its sound card:
// connection, settings block and its checks, the LEDs, the input interface
// on the command path, the audio start-up and what reaches the card.
#include "HeadsetTestSupport.h"
#include "TestSupport.h"
#include "devices/light/LightFrame.h"

#include <gtest/gtest.h>
#include <QFile>

using namespace devices;
using namespace devices::headset;
using audio::PropertyValue;
using testsupport::SpinUntil;

namespace {

class HeadsetDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.device);
        d = rig.device;
    }
    void Open() {
        ASSERT_TRUE(rig.Connect());
        trace.Attach(d->Channel());
        ASSERT_EQ(d->OnDeviceOpened(), kDone);
        trace.Take();
    }
    void Reconnect() {
        d->CloseConnection();
        ASSERT_TRUE(rig.Connect());
        ASSERT_EQ(d->OnDeviceOpened(), kDone);
    }
    int WriteDefault() { return d->WriteDeviceSettings(0, 0, 1, 1920, 1080); }
    // A profile of the user folder, from the current one with `change`.
    QString MakeProfile(const QString& stem, const std::function<void(Json::Value&)>& change) {
        Json::Value doc = profiles::readjsonFile(d->GetProfilePath());
        change(doc["Device"][0]);
        const QString path = rig.folder.Path() + stem + ".Json";
        EXPECT_EQ(profiles::WriteJsonFile(path, doc), 0);
        return stem;
    }

    devtest::HeadsetRig rig;
    CVelmoraRE6533Device* d = nullptr;
    devtest::CommandTrace trace;
};

}  // namespace

TEST_F(HeadsetDevice, ConnectionReadsItsBlockListensOnTheCommandPathAndSendsTheProfile) {
    // Changed on the headset while the program was not looking.
    rig.card->ChangeElsewhere("VolumeScalarControl", PropertyValue::Float(0.3f));
    rig.card->ChangeElsewhere("MuteControl", PropertyValue::Int(1));
    rig.card->ClearWriteLog();
    Open();
    EXPECT_EQ(d->GetClass(), "VelmoraRE6533Device");
    EXPECT_EQ(d->GetDeviceType(), hid::kHeadset);
    EXPECT_TRUE(d->IsSettingsCopyCurrent());
    EXPECT_TRUE(d->IsInputAttached(hid::kHeadset));
    EXPECT_TRUE(d->IsLightThreadRunning());
    EXPECT_TRUE(QFile::exists(d->GetProfilePath()));
    // The profile's settings reached the card: microphone on at 80,
    // side-tone off at 50, equaliser on and flat (preset 5), voice 1.
    EXPECT_NEAR(rig.CardValue("VolumeScalarControl"), 0.8, 1e-6);
    EXPECT_EQ(rig.CardValue("MuteControl"), 0);
    EXPECT_NEAR(rig.CardValue("AAVolumeScalarControl"), 0.5, 1e-6);
    EXPECT_EQ(rig.CardValue("AAMuteControl"), 1);
    EXPECT_EQ(rig.CardValue("Enable_EQ_GFX"), 1);
    for (int b = 0; b < kBandCount; ++b)
        EXPECT_EQ(rig.CardValue(audio::EqSliderName(b).toLatin1()), 0);
    EXPECT_EQ(rig.CardValue("MagicVoice_Selection"), 0);
    // Levels first, switches after.
    const QStringList writes = rig.TakeWrites();
    EXPECT_LT(writes.indexOf("VolumeScalarControl"), writes.indexOf("MuteControl"));
    const profiles::HeadsetSystemSettings s = d->GetHeadsetSettings();
    EXPECT_EQ(s.MicInValue, 80);
    EXPECT_EQ(s.MicInSelect, 1);
    EXPECT_EQ(s.EqType, 5);
    EXPECT_EQ(s.CustomEqSeletIndex, -1);  // the template has no presets
}

TEST_F(HeadsetDevice, NothingIsWrittenBeforeTheBlockWasReadOnThisConnection) {
    ASSERT_TRUE(rig.Connect());
    trace.Attach(d->Channel());
    EXPECT_EQ(WriteDefault(), kNothingDone);
    EXPECT_TRUE(trace.Take().empty());
    Open();
    EXPECT_EQ(WriteDefault(), kDone);
    // A new connection forgets the read.
    d->CloseConnection();
    ASSERT_TRUE(rig.Connect());
    EXPECT_FALSE(d->IsSettingsCopyCurrent());
    EXPECT_EQ(WriteDefault(), kNothingDone);
}

TEST_F(HeadsetDevice, AReadWithAValueOutOfRangeTakesNothing) {
    Open();
    const SettingsBytes before = d->GetSettingsCopy();
    const struct {
        const char* what;
        int address;
        uint8_t value;
    } cases[] = {
        {"profile 5", 0, 5},
        {"brightness 5", 2, 5},
        {"speed 5", 3, 5},
        {"brightness 255", 2, 255},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> good = rig.Settings(0, 4);
        ASSERT_TRUE(rig.headset->SetRegionBytes("settings", std::size_t(c.address), {c.value}));
        d->CloseConnection();
        ASSERT_TRUE(rig.Connect());
        EXPECT_EQ(d->ReadDeviceSettings(), kBadDeviceValue) << c.what;
        EXPECT_EQ(d->GetSettingsCopy(), before) << c.what;
        EXPECT_EQ(WriteDefault(), kNothingDone) << c.what;
        ASSERT_TRUE(rig.headset->SetRegionBytes("settings", 0, good));
    }
    EXPECT_EQ(d->ReadDeviceSettings(), kDone);
}

TEST_F(HeadsetDevice, BlockIsReadAtPx48AndWrittenFromTheLightState) {
    // Profile 1's block at 48: effect id 4, brightness 2, speed index 3,
    // direction 0, and twelve bytes only the headset knows.
    std::vector<uint8_t> block = {0, 4, 2, 1, 0, 1, 9, 8, 7};
    for (uint8_t k = 0; k < 12; ++k)
        block.push_back(uint8_t(0xB0 + k));
    ASSERT_TRUE(rig.headset->SetRegionBytes("settings", 48, block));
    ASSERT_TRUE(rig.headset->SetRegionBytes("settings", 0, {1}));
    Open();
    SettingsBytes copy = d->GetSettingsCopy();
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(copy[1], 4);  // id 4 is at index 4 of the headset's list
    EXPECT_EQ(copy[3], 3);  // 4 - 1
    EXPECT_EQ(copy[20], 0xBB);

    // The light state: effect 7 (flow), direction set, red.
    LightWords w = d->GetLightParams();
    w[0] = 7 | 4 << 8 | 2 << 16 | 1 << 24;
    w[1] = 0 | 255 << 8;
    d->SetLightParams(w);
    d->LoadLightState();
    ASSERT_EQ(WriteDefault(), kDone);
    const std::vector<uint8_t> written = rig.Settings(0);
    EXPECT_EQ(written[0], 1);  // the active profile as read
    EXPECT_EQ(written[1], 7);
    EXPECT_EQ(written[2], 4);
    EXPECT_EQ(written[3], 2);  // 4 - speed 2
    EXPECT_EQ(written[4], 1);  // direction from the light state
    EXPECT_EQ(written[6], 255);
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 9, written.end()),
              std::vector<uint8_t>(block.begin() + 9, block.end()));
}

TEST_F(HeadsetDevice, EffectsOutsideTheListWriteTheFirstEffectAndAnEmptyListNothing) {
    // An id the headset's list does not have stays as read ...
    ASSERT_TRUE(rig.headset->SetRegionBytes("settings", 0, {0, 0x42}));
    Open();
    EXPECT_EQ(d->GetSettingsCopy()[1], 0x42);
    // ... and is written as the list's first effect, not past the list.
    ASSERT_TRUE(d->ReadDeviceSettings() == kDone);
    ASSERT_EQ(WriteDefault(), kDone);
    EXPECT_EQ(rig.Settings(0)[1], 0);
    // An effect index past the list, from the profile, does the same.
    LightWords w = d->GetLightParams();
    w[0] = (w[0] & ~0xFFu) | 12;
    d->SetLightParams(w);
    d->LoadLightState();
    ASSERT_EQ(WriteDefault(), kDone);
    EXPECT_EQ(rig.Settings(0)[1], 0);
    // A preset set without effects: nothing is written.
    d->SetPresetSetIndex(9);
    d->LoadLightPresets();
    trace.Take();
    EXPECT_EQ(WriteDefault(), kNothingDone);
    EXPECT_TRUE(trace.Take().empty());
}

TEST_F(HeadsetDevice, LedsGetTheFrameOnlyWhenItChangedAndNothingWhileClosed) {
    Open();
    // Steady white at full brightness.
    LightWords w = d->GetLightParams();
    w[0] = 3 | 4 << 8 | 2 << 16;
    w[1] = 0 | 255 << 8 | 255 << 16 | 255u << 24;
    d->SetLightParams(w);
    d->LoadLightState();
    ASSERT_TRUE(
        SpinUntil([&] { return d->GetLightColor(12) == light::MakeLight(255, 255, 255, 255); }));
    const int before = rig.headset->OutputReportsReceived();
    d->OnLightTimer();
    ASSERT_TRUE(d->LedStreamer().WaitIdle(std::chrono::seconds(2)));
    EXPECT_EQ(rig.headset->OutputReportsReceived() - before, kLedReportCount);
    const std::vector<uint8_t> leds = rig.headset->RegionBytes("leds");
    ASSERT_EQ(leds.size(), 84u);
    EXPECT_EQ(std::count(leds.begin(), leds.end(), 247), 84);
    // The same frame again: nothing new within the second.
    d->OnLightTimer();
    d->OnLightTimer();
    ASSERT_TRUE(d->LedStreamer().WaitIdle(std::chrono::seconds(2)));
    EXPECT_EQ(rig.headset->OutputReportsReceived() - before, kLedReportCount);
    // Closed: nothing at all.
    d->CloseConnection();
    d->SetLightColor(0, light::MakeLight(10, 0, 0, 255));
    d->OnLightTimer();
    ASSERT_TRUE(d->LedStreamer().WaitIdle(std::chrono::seconds(2)));
    EXPECT_EQ(rig.headset->OutputReportsReceived() - before, kLedReportCount);
}

TEST_F(HeadsetDevice, ButtonsAreHeardOnTheCommandPathAndDoNotDisturbTheExchange) {
    Open();
    rig.entry.timers.clear();
    rig.headset->SendUsage(0x0401);
    ASSERT_TRUE(SpinUntil([&] { return !rig.entry.timers.empty(); }));
    EXPECT_EQ(rig.entry.timers.front(), (std::pair<unsigned, unsigned>{kTimerReadSettings, 500}));
    // Other usages are not the headset's business.
    rig.entry.timers.clear();
    rig.headset->SendUsage(0x1002);
    SpinUntil([&] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(rig.entry.timers.empty());
    // Button reports around every answer use up no try of the exchange.
    rig.headset->SetUsagesAroundAnswers({0x0401, 0, 0x0401, 0}, {0x0401});
    EXPECT_EQ(d->ReadDeviceSettings(), kDone);
    EXPECT_EQ(WriteDefault(), kDone);
}

TEST_F(HeadsetDevice, FailedReadsAtStartUpWriteNothing) {
    devtest::HeadsetRig failing(QString(), [](sim::VirtualSoundCard& card) {
        for (const char* p : {"VolumeScalarControl", "MuteControl", "AAMuteControl",
                              "AAVolumeScalarControl", "EQ_Slider3", "Enable_MAGICVOICE"})
            card.FailNextCall(p);
    });
    ASSERT_TRUE(failing.device);
    EXPECT_FALSE(failing.device->AudioStartFailed());
    EXPECT_TRUE(failing.device->Audio().HasEndpoints());
    // The old behaviour wrote 0 to each of these, unmuting a muted
    // side-tone and silencing the microphone.
    EXPECT_TRUE(failing.TakeWrites().isEmpty());
    EXPECT_NEAR(failing.CardValue("VolumeScalarControl"), 0.8, 1e-6);
    EXPECT_EQ(failing.CardValue("AAMuteControl"), 1);
}

TEST_F(HeadsetDevice, AFailedStartEndsTheStartUpAndTheNextConnectionTriesAgain) {
    devtest::HeadsetRig failing(QString(),
                                [](sim::VirtualSoundCard& card) { card.SetInitFails(true); });
    CVelmoraRE6533Device* h = failing.device;
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->AudioStartFailed());
    EXPECT_FALSE(h->Audio().HasEndpoints());
    EXPECT_FALSE(h->GetAvailability().micLevel);
    EXPECT_EQ(h->GetAvailability().microphoneNote, "hs_note_audio_not_started");
    ASSERT_TRUE(SpinUntil([&] { return !failing.posted.empty(); }));
    EXPECT_EQ(failing.posted.front(), CVelmoraRE6533Device::kMessageAudioStartFailed);

    failing.card->SetInitFails(false);
    ASSERT_TRUE(failing.Connect());
    ASSERT_EQ(h->OnDeviceOpened(), kDone);
    EXPECT_FALSE(h->AudioStartFailed());
    EXPECT_TRUE(h->GetAvailability().micLevel);
    EXPECT_EQ(failing.CardValue("Enable_EQ_GFX"), 1);
    EXPECT_EQ(failing.posted.size(), 1u);  // told once
}

TEST_F(HeadsetDevice, EndpointsAreLookedUpAgainAtEveryConnectionAndCardChange) {
    rig.card->SetNoEndpoints(true);
    Open();
    EXPECT_FALSE(d->Audio().HasEndpoints());
    EXPECT_TRUE(rig.TakeWrites().isEmpty());
    EXPECT_EQ(d->GetHeadsetSettings().MicInValue, 80);  // the profile's

    rig.card->SetNoEndpoints(false);
    Reconnect();
    EXPECT_TRUE(d->Audio().HasEndpoints());
    EXPECT_TRUE(rig.TakeWrites().contains("VolumeScalarControl"));

    // The card goes and comes back while the headset stays connected: it
    // gets the profile's settings again.
    rig.headset->SetCablePlugged(false);
    ASSERT_TRUE(SpinUntil([&] { return !d->Audio().HasEndpoints(); }));
    EXPECT_EQ(d->GetAvailability().microphoneNote, "hs_note_no_card");
    rig.card->ChangeElsewhere("VolumeScalarControl", PropertyValue::Float(0.2f));
    rig.headset->SetCablePlugged(true);
    ASSERT_TRUE(SpinUntil([&] { return d->Audio().HasEndpoints(); }));
    EXPECT_NEAR(rig.CardValue("VolumeScalarControl"), 0.8, 1e-6);
    EXPECT_TRUE(d->GetAvailability().micLevel);
}

TEST_F(HeadsetDevice, LevelsAndMuteChangedElsewhereAreKept) {
    Open();
    rig.TakeWrites();
    rig.card->ChangeElsewhere("VolumeScalarControl", PropertyValue::Float(0.3f));
    rig.card->ChangeElsewhere("AAMuteControl", PropertyValue::Int(0));
    ASSERT_TRUE(SpinUntil([&] { return d->GetHeadsetSettings().MicMoniterSelect == 1; }));
    EXPECT_EQ(d->GetHeadsetSettings().MicInValue, 30);
    EXPECT_FALSE(d->IsMonitorMuted());
    const Json::Value s = rig.ProfileSection()["SystemSetStages"];
    EXPECT_EQ(s["MicInValue"].asInt(), 30);
    EXPECT_EQ(s["MicMoniterSelect"].asInt(), 1);
    // Not for levels the program itself wrote: no echo comes back.
    EXPECT_TRUE(rig.TakeWrites().isEmpty());
}

TEST_F(HeadsetDevice, AProfileSwitchChecksItsValuesAndSendsThem) {
    Open();
    const QString stem = MakeProfile("second", [](Json::Value& s) {
        Json::Value& st = s["SystemSetStages"];
        st["MicInValue"] = 150;
        st["MicInSelect"] = 0;
        st["MagicType"] = 9;
        st["MagicEnable"] = 1;
        st["EqType"] = 0;
        st["CustomEqSeletIndex"] = 4;
        for (int b = 0; b < 10; ++b)
            s["EQHzValueInfo"][1][b]["value"] = b == 0 ? 30 : (b == 1 ? -30 : b);
    });
    rig.TakeWrites();
    d->SetProfileName(stem);
    ASSERT_EQ(d->LoadProfile(), 1);
    const profiles::HeadsetSystemSettings s = d->GetHeadsetSettings();
    EXPECT_EQ(s.MicInValue, 100);
    EXPECT_EQ(s.MicInSelect, 0);
    EXPECT_EQ(s.MagicType, 0);
    EXPECT_EQ(s.EqType, 1);
    EXPECT_EQ(s.CustomEqSeletIndex, -1);
    EXPECT_NEAR(rig.CardValue("VolumeScalarControl"), 1.0, 1e-6);
    EXPECT_EQ(rig.CardValue("MuteControl"), 1);
    EXPECT_EQ(rig.CardValue("Enable_MAGICVOICE"), 1);
    EXPECT_EQ(rig.CardValue("EQ_Slider1"), 20);
    EXPECT_EQ(rig.CardValue("EQ_Slider2"), -20);
    EXPECT_EQ(rig.CardValue("EQ_Slider10"), 9);
    EXPECT_FALSE(rig.TakeWrites().contains("MagicVoice_Selection"));  // no voice chosen
    EXPECT_EQ(d->GetBands()[0], 20);
}
