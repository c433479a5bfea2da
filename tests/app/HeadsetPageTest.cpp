// The headset page end to end: a person picks presets, shapes bands, saves
// and deletes presets, mutes and levels the microphone and switches the
// voice changer in the real window; after each step the virtual sound
// card, the profile file and the page agree. A profile switch, a light
// change and a replug reach the headset too.
#include "DeviceWindowFixture.h"

#include "devices/headset/HeadsetAudioValues.h"
#include "devices/headset/HeadsetLedReports.h"
#include "devices/headset/VelmoraRE6533Device.h"
#include "sim/VirtualSoundCard.h"
#include "ui/UICombo.h"

#include <QFileInfo>
#include <algorithm>

using namespace devwin;
namespace hs = devices::headset;

namespace {

class HeadsetEndToEnd : public DeviceWindowTest {
protected:
    void SetUp() override {
        DeviceWindowTest::SetUp();
        Plug({sim::Model::Headset});
        card = sim::SoundCardOf((*bus).Bus());
        ASSERT_TRUE(card);
        Open();
        ASSERT_TRUE(WaitHeadsetReady());
        headset = Headset();
    }

    devices::CVelmoraRE6533Device* Headset() {
        return dynamic_cast<devices::CVelmoraRE6533Device*>(Page(hid::kHeadset));
    }
    bool WaitHeadsetReady(std::chrono::milliseconds limit = 8000ms) {
        return testsupport::SpinUntil(
            [&] {
                devices::CVelmoraRE6533Device* h = Headset();
                app::CDeviceOptionUI* e = h ? EntryOf(h) : nullptr;
                return h && e && e->IsConnected() && h->IsSettingsCopyCurrent() &&
                       h->IsLightThreadRunning() && window->isVisible();
            },
            limit);
    }
    // Controls of the headset's page (other models' pages hold controls of
    // the same names).
    ui::CControlUI* OnPage(const char* name) const {
        return headset->FindPageControl(QString::fromLatin1(name));
    }
    void ShowEqualiser() {
        Click(OnPage("6533_voice_Op_tab"));
        ASSERT_TRUE(Find("6533_eq_option_1")->isVisible());
    }
    void TypeName(const QString& text) {
        auto* edit = FindAs<ui::CEditUI>("custom_eq_name_edit");
        ASSERT_TRUE(edit && edit->isVisible());
        edit->GetLineEdit()->selectAll();
        QTest::keyClicks(edit->GetLineEdit(), text);
    }
    void SaveAs(const QString& name) {
        TypeName(name);
        Click("hs_EQ_btn_save");
    }

    double Card(const QString& property) const {
        return card->Value(property).AsNumber().value_or(-999);
    }
    std::vector<int> CardBands() const {
        std::vector<int> v;
        for (int b = 1; b <= 10; ++b)
            v.push_back(int(Card(QStringLiteral("EQ_Slider%1").arg(b))));
        return v;
    }
    std::vector<int> ShownBands() {
        std::vector<int> v;
        for (int b = 0; b < 10; ++b)
            v.push_back(
                FindAs<ui::CSliderUI>(QStringLiteral("6533_eq_hz_slider_%1").arg(b).toLatin1())
                    ->GetValue());
        return v;
    }
    static std::vector<int> ToVector(const hs::Bands& b) { return {b.begin(), b.end()}; }
    Json::Value Section() { return profiles::readjsonFile(headset->GetProfilePath())["Device"][0]; }
    Json::Value Stored() { return Section()["SystemSetStages"]; }
    QStringList StoredNames() {
        QStringList names;
        const Json::Value section = Section();
        for (const Json::Value& n : section["CustomEQNameInfo"])
            names << QString::fromStdString(n["Name"].asString());
        return names;
    }
    std::vector<int> StoredBands(const char* table, int row) {
        std::vector<int> v;
        const Json::Value r = Section()[table][row];
        for (int b = 0; b < 10; ++b)
            v.push_back(r[b]["value"].asInt());
        return v;
    }
    bool Selected(const char* option) { return FindAs<ui::COptionUI>(option)->IsSelected(); }
    int Slider(const char* name) { return FindAs<ui::CSliderUI>(name)->GetValue(); }
    ui::CComboUI* PresetCombo() { return FindAs<ui::CComboUI>("custom_eq_name_combo"); }

    std::shared_ptr<sim::VirtualSoundCard> card;
    devices::CVelmoraRE6533Device* headset = nullptr;
};

}  // namespace

TEST_F(HeadsetEndToEnd, PresetAndBandReachTheCardAndTheProfile) {
    ShowEqualiser();
    Click("6533_eq_option_3");
    const std::vector<int> preset3 = ToVector(hs::BuiltInPreset(3));
    ASSERT_TRUE(testsupport::SpinUntil([&] { return CardBands() == preset3; }));
    EXPECT_EQ(Card("Enable_EQ_GFX"), 1);
    EXPECT_EQ(ShownBands(), preset3);
    EXPECT_EQ(Stored()["EqType"].asInt(), 3);

    // Band 3 dragged: the page turns to the custom mode and the card takes
    // the slider's value.
    auto* band = FindAs<ui::CSliderUI>("6533_eq_hz_slider_3");
    Drag(band, 0.9);
    const int value = band->GetValue();
    ASSERT_NE(value, preset3[3]);
    EXPECT_EQ(Card("EQ_Slider4"), value);
    EXPECT_TRUE(Selected("6533_eq_option_13"));
    EXPECT_FALSE(Selected("6533_eq_option_3"));
}

TEST_F(HeadsetEndToEnd, PresetsAreSavedOnceByNameUpToTwentyAndDeletedWithTheirBands) {
    ShowEqualiser();
    Click("6533_eq_option_13");
    Drag(FindAs<ui::CSliderUI>("6533_eq_hz_slider_0"), 0.95);
    const std::vector<int> bassBands = ShownBands();
    SaveAs("Bass");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(StoredNames(), QStringList{"Bass"});
    EXPECT_EQ(StoredBands("CustomEQHzValueInfo", 0), bassBands);
    SaveAs("bass");
    EXPECT_EQ(messages, QStringList{"message_text_5"});
    EXPECT_EQ(StoredNames(), QStringList{"Bass"});

    // Up to twenty; the twenty-first says so and adds nothing.
    messages.clear();
    for (int i = 2; i <= 20; ++i) {
        Drag(FindAs<ui::CSliderUI>("6533_eq_hz_slider_9"), 0.05 * i);
        SaveAs(QStringLiteral("p%1").arg(i));
    }
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(PresetCombo()->GetCount(), 20);
    SaveAs("p21");
    EXPECT_EQ(messages, QStringList{"message_eq_presets_full"});
    EXPECT_EQ(StoredNames().size(), 20);

    // Deleting the selected preset (the last saved) takes its band row too:
    // every name keeps its own bands, and the card gets the bands shown.
    const std::vector<int> p2Bands = StoredBands("CustomEQHzValueInfo", 1);
    PresetCombo()->SelectItem(0, false, true);  // "Bass", as the drop list picks it
    ASSERT_TRUE(testsupport::SpinUntil([&] { return CardBands() == bassBands; }));
    Click("hs_EQ_btn_delete");
    EXPECT_EQ(StoredNames().size(), 19);
    EXPECT_EQ(StoredNames().front(), "p2");
    EXPECT_EQ(StoredBands("CustomEQHzValueInfo", 0), p2Bands);
    EXPECT_EQ(ShownBands(), p2Bands);
    EXPECT_EQ(CardBands(), p2Bands);
}

TEST_F(HeadsetEndToEnd, MuteAndLevelsFollowTheHeadsetEvenWhenAWriteFails) {
    ShowEqualiser();
    ASSERT_TRUE(Selected("6533_MicIn_option"));
    ASSERT_EQ(Card("MuteControl"), 0);

    // A refused mute leaves the microphone live and the page saying so.
    card->FailNextCall(QStringLiteral("MuteControl"));
    Click("6533_MicIn_option");
    EXPECT_TRUE(Selected("6533_MicIn_option"));
    EXPECT_EQ(Card("MuteControl"), 0);
    EXPECT_EQ(Stored()["MicInSelect"].asInt(), 1);
    // Then it works.
    Click("6533_MicIn_option");
    EXPECT_FALSE(Selected("6533_MicIn_option"));
    EXPECT_EQ(Card("MuteControl"), 1);
    EXPECT_EQ(Stored()["MicInSelect"].asInt(), 0);

    // Levels: the card's scalar and the profile follow the sliders.
    Drag(FindAs<ui::CSliderUI>("6533_MicIn_slider"), 0.3);
    const int mic = Slider("6533_MicIn_slider");
    EXPECT_EQ(hs::LevelOfScalar(card->Value("VolumeScalarControl")), mic);
    EXPECT_EQ(Stored()["MicInValue"].asInt(), mic);
    Click("6533_MicMoniter_option");
    Drag(FindAs<ui::CSliderUI>("6533_MicMoniter_slider"), 0.7);
    const int monitor = Slider("6533_MicMoniter_slider");
    EXPECT_EQ(Card("AAMuteControl"), 0);
    EXPECT_EQ(hs::LevelOfScalar(card->Value("AAVolumeScalarControl")), monitor);
    EXPECT_EQ(Stored()["MicMoniterValue"].asInt(), monitor);
    EXPECT_EQ(Stored()["MicMoniterSelect"].asInt(), 1);

    // A refused level puts the slider back to the level applied.
    card->FailNextCall(QStringLiteral("VolumeScalarControl"));
    Drag(FindAs<ui::CSliderUI>("6533_MicIn_slider"), 0.9);
    EXPECT_EQ(Slider("6533_MicIn_slider"), mic);
    EXPECT_EQ(Stored()["MicInValue"].asInt(), mic);

    // A level changed elsewhere shows and is kept.
    ASSERT_TRUE(
        card->ChangeElsewhere(QStringLiteral("VolumeScalarControl"), hs::ScalarOfLevel(55)));
    ASSERT_TRUE(testsupport::SpinUntil([&] { return Slider("6533_MicIn_slider") == 55; }));
    EXPECT_EQ(Stored()["MicInValue"].asInt(), 55);
}

TEST_F(HeadsetEndToEnd, VoiceChangerAndVoiceTwoAreKept) {
    Click(OnPage("magic_Op_tab"));
    ASSERT_TRUE(Find("magic_enable_option")->isVisible());
    Click("magic_enable_option");
    EXPECT_EQ(Card("Enable_MAGICVOICE"), 1);
    EXPECT_TRUE(Find("magic_option_layout")->IsEnabled());
    Click("magic_option_2");
    EXPECT_EQ(Card("MagicVoice_Selection"), 1);  // the card counts from 0
    EXPECT_EQ(Stored()["MagicEnable"].asInt(), 1);
    EXPECT_EQ(Stored()["MagicType"].asInt(), 2);
    Click("magic_enable_option");
    EXPECT_EQ(Card("Enable_MAGICVOICE"), 0);
    EXPECT_FALSE(Find("magic_option_layout")->IsEnabled());
    EXPECT_EQ(Stored()["MagicEnable"].asInt(), 0);
}

TEST_F(HeadsetEndToEnd, AProfileSwitchAndAReplugGiveTheHeadsetItsProfile) {
    ShowEqualiser();
    Click("6533_eq_option_3");
    Drag(FindAs<ui::CSliderUI>("6533_MicIn_slider"), 0.4);
    const int mic = Slider("6533_MicIn_slider");

    // A second profile file with other values; the switch loads it, as the
    // profile combo's switch does.
    const QString first = headset->GetProfileName();
    Json::Value root = profiles::readjsonFile(headset->GetProfilePath());
    Json::Value& st = root["Device"][0]["SystemSetStages"];
    st["EqType"] = 6;
    st["MicInValue"] = 12;
    st["MicInSelect"] = 0;
    st["MagicEnable"] = 1;
    st["MagicType"] = 4;
    const QString secondPath =
        QFileInfo(headset->GetProfilePath()).absolutePath() + QStringLiteral("/second.Json");
    ASSERT_EQ(profiles::WriteJsonFile(secondPath, root), 0);
    headset->SetProfileName(QStringLiteral("second"));
    ASSERT_EQ(headset->LoadProfile(), 1);
    headset->RefreshPage();
    EXPECT_EQ(CardBands(), ToVector(hs::BuiltInPreset(6)));
    EXPECT_EQ(hs::LevelOfScalar(card->Value("VolumeScalarControl")), 12);
    EXPECT_EQ(Card("MuteControl"), 1);
    EXPECT_EQ(Card("Enable_MAGICVOICE"), 1);
    EXPECT_EQ(Card("MagicVoice_Selection"), 3);
    EXPECT_TRUE(Selected("6533_eq_option_6"));
    EXPECT_EQ(Slider("6533_MicIn_slider"), 12);
    EXPECT_FALSE(Selected("6533_MicIn_option"));

    // Back to the first; then the card forgets everything while unplugged
    // and gets the profile again on the replug.
    headset->SetProfileName(first);
    ASSERT_EQ(headset->LoadProfile(), 1);
    headset->RefreshPage();
    EXPECT_EQ(CardBands(), ToVector(hs::BuiltInPreset(3)));
    EXPECT_EQ(hs::LevelOfScalar(card->Value("VolumeScalarControl")), mic);

    sim::VirtualDevice* v = Virtual(sim::DeviceKind::Headset);
    v->SetCablePlugged(false);
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !EntryOf(headset)->IsConnected(); }));
    for (int b = 1; b <= 10; ++b)
        card->ChangeElsewhere(QStringLiteral("EQ_Slider%1").arg(b), audio::PropertyValue::Int(0));
    v->SetCablePlugged(true);
    ASSERT_TRUE(WaitHeadsetReady());
    ASSERT_EQ(Headset(), headset);
    EXPECT_TRUE(
        testsupport::SpinUntil([&] { return CardBands() == ToVector(hs::BuiltInPreset(3)); }));
    EXPECT_EQ(hs::LevelOfScalar(card->Value("VolumeScalarControl")), mic);
    EXPECT_TRUE(Selected("6533_eq_option_3"));
}

TEST_F(HeadsetEndToEnd, ALightChangeReachesTheLeds) {
    devices::LightWords w = headset->GetLightParams();
    w[0] = 3 | 4 << 8 | 2 << 16;  // steady, full brightness
    w[1] = 0 | 255 << 8 | 255 << 16 | 255u << 24;
    headset->SetLightParams(w);
    headset->SaveProfile();
    headset->LoadLightState();
    sim::VirtualDevice* v = Virtual(sim::DeviceKind::Headset);
    // White goes out as 247 on every channel of the LED registers.
    EXPECT_TRUE(testsupport::SpinUntil(
        [&] {
            const std::vector<uint8_t> leds = v->RegionBytes(QStringLiteral("leds"));
            return !leds.empty() &&
                   std::all_of(leds.begin(), leds.end(), [](uint8_t b) { return b == 247; });
        },
        3000ms));
}
