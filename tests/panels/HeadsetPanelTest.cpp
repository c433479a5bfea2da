// The headset's voice-changer and equaliser panels: their operations on the
// shipped skins, and what the user's actions do to the panels, the profile
// and the virtual sound card (the edge cases of the two panels, one row
// each, and the mended faults).
#include "HeadsetPanelTestSupport.h"

#include <gtest/gtest.h>
#include <functional>

using namespace devices;
using namespace devices::headset;
using audio::PropertyValue;
using paneltest::HeadsetPage;

namespace {

const std::vector<int> kPreset1 = {7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
const std::vector<int> kPreset2 = {7, 11, 6, -3, -11, -1, 6, 13, 6, 13};

// The panels alone, built from the skin files.
struct PanelsOnly {
    // Order matters: devtest::EnsureRegistered and paneltest::RegisterHeadsetPanels run before the
    // host parses kHeadsetPanels, and the skin is chosen first, so the panel elements in the skin
    // can be built by the time the host exists.
    PanelsOnly() {
        devtest::EnsureRegistered();
        paneltest::RegisterHeadsetPanels();
        paneltest::UseHeadsetSkin();
        // The host is handed the callback's address, so make is filled in before the host is
        // constructed.
        callback.make = paneltest::MakeHeadsetPanel;
        host = std::make_unique<uitest::Host>(paneltest::kHeadsetPanels, QSize(1000, 460), 96,
                                              &callback);
        // Find may return null when the skin lacks a control of that name and type, which is why
        // the tests assert eq and voice before using them.
        eq = host->Find<panels::CVoice6533ControlUI>("Voice6533ControlItem");
        voice = host->Find<panels::CMagicControlUI>("MagicControlItem");
    }
    // Shorthand for the many option lookups by name; like Find it can return null.
    ui::COptionUI* Option(const QString& name) const { return host->Find<ui::COptionUI>(name); }
    // Declared before host, so the callback is destroyed after the host that holds its address.
    devtest::Callback callback;
    std::unique_ptr<uitest::Host> host;
    panels::CVoice6533ControlUI* eq = nullptr;
    panels::CMagicControlUI* voice = nullptr;
};

}  // namespace

// Drives both panels only through their Show/Set/Select calls and checks that these update the
// controls without raising any notification a user's action would.
TEST(HeadsetPanels, ShowWithoutNotifyingAndAnswerFromTheirControls) {
    PanelsOnly p;
    ASSERT_TRUE(p.eq && p.voice);
    EXPECT_NE(p.eq->GetInterface(kEqualiserPanelInterface), nullptr);
    EXPECT_NE(p.voice->GetInterface(kVoicePanelInterface), nullptr);

    p.voice->ShowVoiceChanger(true);
    EXPECT_TRUE(p.voice->IsVoiceChangerOn());
    EXPECT_TRUE(p.host->Find("magic_option_layout")->IsEnabled());
    const struct {
        int voice;
        int shown;
    } voices[] = {{2, 2}, {0, 0}, {4, 4}, {5, 0}, {-1, 0}};
    for (const auto& v : voices) {
        p.voice->ShowVoice(v.voice);
        EXPECT_EQ(p.voice->GetShownVoice(), v.shown) << v.voice;
        // Exactly one option, or none for 0, must be selected after each ShowVoice: option n is
        // selected only when n equals the shown voice.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(p.Option(QStringLiteral("magic_option_%1").arg(n))->IsSelected(),
                      n == v.shown)
                << v.voice;
    }
    p.eq->ShowEqMode(13);
    EXPECT_TRUE(p.Option("6533_eq_option_13")->IsSelected());
    // 14 is past the last mode, 13, so the panel shows mode 0 and clears the option selected
    // before.
    p.eq->ShowEqMode(14);
    EXPECT_EQ(p.eq->GetShownMode(), 0);
    EXPECT_FALSE(p.Option("6533_eq_option_13")->IsSelected());

    // Band sliders run -20..20 and show their value beside.
    p.eq->SetBandValue(3, 25);
    // 25 is clamped to the top of the -20..20 range, and the value label beside the slider follows
    // it.
    EXPECT_EQ(p.eq->GetBandValue(3), 20);
    EXPECT_EQ(p.host->Find("6533_eq_hz_slider_3_value")->GetText(), "20");
    p.eq->SetBandValue(3, -7);
    EXPECT_EQ(p.host->Find("6533_eq_hz_slider_3_value")->GetText(), "-7");
    // Only bands 0..9 exist, so band 10 answers -1 rather than a value.
    EXPECT_EQ(p.eq->GetBandValue(10), -1);
    p.eq->ShowMicLevel(120);
    // The mic level is clamped to 100, its top.
    EXPECT_EQ(p.eq->GetMicLevelValue(), 100);

    p.eq->AddCustomPresetName("Bass");
    p.eq->AddCustomPresetName("Voice & Chat");
    EXPECT_EQ(p.eq->GetCustomPresetCount(), 2);
    auto* combo = p.host->Find<ui::CComboUI>("custom_eq_name_combo");
    // The combo item keeps the user's name as its user data; the "&" is checked to come through
    // unchanged.
    EXPECT_EQ(combo->GetItemAt(1)->GetUserData(), "Voice & Chat");
    EXPECT_EQ(combo->GetItemAt(1)->GetFixedHeight(), 30);
    // A user-given name is not marked as resource text, unlike the skin's own texts.
    EXPECT_FALSE(combo->GetItemAt(1)->IsResourceText());
    p.eq->SetPresetNameText("typed");
    p.eq->SelectCustomPreset(1);
    EXPECT_EQ(p.eq->GetCustomPresetIndex(), 1);
    // Selecting a custom preset clears whatever was typed in the name field.
    EXPECT_EQ(p.eq->GetPresetNameText(), "");
    p.eq->SelectCustomPreset(7);
    // Index 7 is past the two presets, so no preset is selected and the index reads -1.
    EXPECT_EQ(p.eq->GetCustomPresetIndex(), -1);
    p.eq->RemoveCustomPreset(0);
    // Removing index 0 shifts the second name down; an index past the end gives an empty name.
    EXPECT_EQ(p.eq->GetCustomPresetName(0), "Voice & Chat");
    EXPECT_EQ(p.eq->GetCustomPresetName(5), "");
    p.eq->RemoveAllCustomPresets();
    EXPECT_EQ(p.eq->GetCustomPresetCount(), 0);
    // None of this was the user's doing.
    EXPECT_EQ(p.host->recorder.Count("selectchanged"), 0);
    EXPECT_EQ(p.host->recorder.Count("itemselect"), 0);
}

// Panels declared in bare markup have none of their child controls, so every setter must do
// nothing and every getter fall back to -1, an empty string, 0 or false.
TEST(HeadsetPanels, MissingControlsGiveTheDefaults) {
    devtest::EnsureRegistered();
    paneltest::RegisterHeadsetPanels();
    uitest::Host host(
        "<HorizontalLayout><CVoice6533ControlUI name=\"e\"/>"
        "<CMagicControlUI name=\"v\"/></HorizontalLayout>");
    auto* eq = host.Find<panels::CVoice6533ControlUI>("e");
    auto* voice = host.Find<panels::CMagicControlUI>("v");
    ASSERT_TRUE(eq && voice);
    // The setters are called first so the checks show they were ignored, not merely that nothing
    // was set.
    eq->SetBandValue(0, 3);
    eq->AddCustomPresetName("x");
    eq->SelectCustomPreset(0);
    EXPECT_EQ(eq->GetBandValue(0), -1);
    EXPECT_EQ(eq->GetMicLevelValue(), -1);
    EXPECT_EQ(eq->GetMonitorLevelValue(), -1);
    EXPECT_EQ(eq->GetPresetNameText(), "");
    EXPECT_EQ(eq->GetCustomPresetIndex(), -1);
    EXPECT_EQ(eq->GetCustomPresetCount(), 0);
    EXPECT_EQ(eq->GetCustomPresetName(0), "");
    voice->ShowVoiceChanger(true);
    EXPECT_FALSE(voice->IsVoiceChangerOn());
}

// Each unavailable feature disables only its own controls and shows its note id in its notice
// line; monitoring off leaves the mic-in slider enabled.
TEST(HeadsetPanels, PartsThatCannotActAreDisabledWithOneLineSayingWhy) {
    PanelsOnly p;
    AudioAvailability a;
    a.equaliser = false;
    a.equaliserNote = "hs_note_no_sound_server";
    a.monitoring = false;
    a.microphoneNote = "hs_note_no_sidetone_control";
    a.voice = false;
    a.voiceNote = "hs_note_not_applied";
    // Custom mode is switched on first so that, once availability returns, the custom layout is
    // shown to be enabled again by the mode.
    p.eq->EnableCustomEq(true);
    p.eq->ShowAvailability(a);
    p.voice->ShowVoiceChanger(true);
    p.voice->ShowAvailability(a);
    EXPECT_FALSE(p.Option("6533_eq_option_3")->IsEnabled());
    EXPECT_FALSE(p.host->Find("6533_eq_hz_slider_0")->IsEnabled());
    EXPECT_FALSE(p.host->Find("custom_eq_option_layout")->IsEnabled());
    EXPECT_FALSE(p.host->Find("hs_EQ_btn_save")->IsEnabled());  // not only its layout
    EXPECT_TRUE(p.host->Find("6533_MicIn_slider")->IsEnabled());
    EXPECT_FALSE(p.host->Find("6533_MicMoniter_slider")->IsEnabled());
    EXPECT_FALSE(p.Option("magic_enable_option")->IsEnabled());
    EXPECT_FALSE(p.host->Find("magic_option_layout")->IsEnabled());
    EXPECT_FALSE(p.Option("magic_option_2")->IsEnabled());
    EXPECT_TRUE(p.host->Find("6533_eq_notice_text")->IsVisible());
    EXPECT_EQ(p.host->Find("6533_mic_notice_text")->GetTextId(), "hs_note_no_sidetone_control");
    EXPECT_EQ(p.host->Find("magic_notice_text")->GetTextId(), "hs_note_not_applied");
    // Back again: the custom layout follows the mode, the lines go.
    p.eq->ShowAvailability(AudioAvailability{});
    p.voice->ShowAvailability(AudioAvailability{});
    EXPECT_TRUE(p.host->Find("custom_eq_option_layout")->IsEnabled());
    EXPECT_TRUE(p.host->Find("custom_eq_name_combo")->IsEnabled());
    EXPECT_TRUE(p.host->Find("magic_option_layout")->IsEnabled());
    EXPECT_FALSE(p.host->Find("6533_eq_notice_text")->IsVisible());
}

// One row per edge case of the two panels and per mended fault: each runs
// on a fresh page with the virtual headset connected.
TEST(HeadsetPanels, EdgeCases) {
    // Each row has a name for SCOPED_TRACE and a body that runs against a freshly opened
    // HeadsetPage.
    const struct {
        const char* name;
        std::function<void(HeadsetPage&)> run;
    } cases[] = {
        {"preset 5 sends the equaliser on and ten zeros and stores them",
         [](HeadsetPage& p) {
             // Preset 2 is selected and its writes drained first, so TakeWrites afterwards holds
             // only what preset 5 sends.
             p.device->SelectEqPreset(2);
             p.TakeWrites();
             ASSERT_EQ(p.device->SelectEqPreset(5), kDone);
             QStringList expected = {"Enable_EQ_GFX"};
             for (int b = 0; b < 10; ++b)
                 expected << audio::EqSliderName(b);
             EXPECT_EQ(p.TakeWrites(), expected);
             EXPECT_EQ(p.CardBands(), std::vector<int>(10, 0));
             EXPECT_EQ(p.ProfileBands("EQHzValueInfo", 5), std::vector<int>(10, 0));
             EXPECT_EQ(p.Stored()["EqType"].asInt(), 5);
             // Preset 5 is not the custom mode 13, so the custom preset layout stays disabled.
             EXPECT_FALSE(p.C("custom_eq_option_layout")->IsEnabled());
         }},
        {"band 3 moved under preset 2 goes custom and is sent, EqType stays stored as 2",
         [](HeadsetPage& p) {
             p.device->SelectEqPreset(2);
             p.TakeWrites();
             // The slider is moved on the panel first; SetEqBand(3) then reads it and sends only
             // that one band.
             p.eq->SetBandValue(3, 9);
             ASSERT_EQ(p.device->SetEqBand(3), kDone);
             EXPECT_EQ(p.eq->GetShownMode(), 13);
             EXPECT_EQ(p.eq->GetCustomPresetIndex(), -1);
             EXPECT_TRUE(p.C("custom_eq_option_layout")->IsEnabled());
             EXPECT_EQ(p.TakeWrites(), QStringList{"EQ_Slider4"});
             EXPECT_EQ(p.CardValue("EQ_Slider4"), 9);
             // The move switches the panel to custom mode 13, but the stored EqType keeps the
             // preset it came from.
             EXPECT_EQ(p.Stored()["EqType"].asInt(), 2);
         }},
        {"a name differing only in case is refused with 0",
         [](HeadsetPage& p) {
             p.device->SelectEqPreset(13);
             // SaveAs answers 1 for a new name; "bass" matches "Bass" ignoring case, so it answers
             // 0 and nothing is added.
             EXPECT_EQ(p.SaveAs("Bass"), 1);
             EXPECT_EQ(p.SaveAs("bass"), 0);
             EXPECT_EQ(p.eq->GetCustomPresetCount(), 1);
             EXPECT_EQ(p.ProfileNames(), QStringList{"Bass"});
         }},
        {"with 20 presets a new name does nothing",
         [](HeadsetPage& p) {
             p.device->SelectEqPreset(13);
             for (int i = 1; i <= 20; ++i)
                 ASSERT_EQ(p.SaveAs(QStringLiteral("p%1").arg(i)), 1);
             // After twenty names the list is full: the twenty-first save answers
             // kEqPresetListFull and neither the panel nor the profile grows.
             EXPECT_EQ(p.SaveAs("p21"), devices::CVelmoraRE6533Device::kEqPresetListFull);
             EXPECT_EQ(p.eq->GetCustomPresetCount(), 20);
             EXPECT_EQ(p.ProfileNames().size(), 20);
         }},
        {"an empty name overwrites the selected preset's bands and keeps its name",
         [](HeadsetPage& p) {
             p.device->SelectEqPreset(13);
             p.SetBands(kPreset1);
             ASSERT_EQ(p.SaveAs("A"), 1);
             // Saving "B" leaves it selected, so the empty name below overwrites row 1 and leaves
             // row 0 (A) untouched.
             ASSERT_EQ(p.SaveAs("B"), 1);
             p.SetBands(kPreset2);
             EXPECT_EQ(p.SaveAs(""), 1);
             EXPECT_EQ(p.ProfileBands("CustomEQHzValueInfo", 1), kPreset2);
             EXPECT_EQ(p.ProfileBands("CustomEQHzValueInfo", 0), kPreset1);
             EXPECT_EQ(p.ProfileNames(), (QStringList{"A", "B"}));
             // Without a selection an empty name is refused.
             p.eq->SelectCustomPreset(-1);
             // With no preset selected there is nothing to overwrite, so an empty name answers -1.
             EXPECT_EQ(p.SaveAs(""), -1);
         }},
        {"deleting the only preset shows mode 1 with the profile's bands",
         [](HeadsetPage& p) {
             p.device->SelectEqPreset(13);
             p.SetBands(kPreset2);
             ASSERT_EQ(p.SaveAs("Only"), 1);
             p.TakeWrites();
             // Deleting the last preset falls back to mode 1, and the page shows and sends that
             // mode's bands from the profile, which equal kPreset1.
             ASSERT_EQ(p.device->DeleteEqPreset(), kDone);
             EXPECT_TRUE(p.ProfileNames().isEmpty());
             EXPECT_EQ(p.eq->GetShownMode(), 1);
             EXPECT_EQ(p.Stored()["EqType"].asInt(), 1);
             EXPECT_EQ(p.ShownBands(), kPreset1);
             EXPECT_FALSE(p.C("custom_eq_option_layout")->IsEnabled());
             // The headset then plays what the panel shows.
             EXPECT_EQ(p.CardBands(), kPreset1);
         }},
        {"voice 0 or above 4 leaves no voice selected",
         [](HeadsetPage& p) {
             // Voice 3 is shown first, so the change to 0 is visible.
             p.voice->ShowVoice(3);
             p.voice->ShowVoice(0);
             EXPECT_EQ(p.voice->GetShownVoice(), 0);
             p.voice->ShowVoice(5);
             EXPECT_FALSE(p.Option("magic_option_1")->IsSelected());
         }},
        {"the custom mode without a selected preset changes the panel only",
         [](HeadsetPage& p) {
             // Mode 13 with no custom preset selected sends nothing to the card; only the panel
             // switches mode.
             ASSERT_EQ(p.device->SelectEqPreset(13), kDone);
             EXPECT_TRUE(p.TakeWrites().isEmpty());
             EXPECT_EQ(p.eq->GetShownMode(), 13);
             EXPECT_TRUE(p.C("custom_eq_option_layout")->IsEnabled());
         }},
        {"voice changer on, then voice 2",
         [](HeadsetPage& p) {
             // The option is set as a click would leave it, then the route reads it.
             p.Option("magic_enable_option")->Selected(true, false);  // the user's click
             ASSERT_EQ(p.device->ToggleVoiceChanger(), kDone);
             EXPECT_TRUE(p.C("magic_option_layout")->IsEnabled());
             EXPECT_EQ(p.CardValue("Enable_MAGICVOICE"), 1);
             EXPECT_EQ(p.CardValue("Enable_MICECHO"), 0);
             ASSERT_EQ(p.device->SelectVoice(2), kDone);
             // Voice 2 reaches the card as MagicVoice_Selection 1, one below the panel's number.
             EXPECT_EQ(p.CardValue("MagicVoice_Selection"), 1);
             EXPECT_TRUE(p.Option("magic_option_2")->IsSelected());
             EXPECT_EQ(p.Stored()["MagicEnable"].asInt(), 1);
             EXPECT_EQ(p.Stored()["MagicType"].asInt(), 2);
         }},
        {"a failed mute shows the headset's state again and stores nothing",
         [](HeadsetPage& p) {
             ASSERT_TRUE(p.Option("6533_MicIn_option")->IsSelected());
             // The card's next MuteControl call fails, so the route must undo the click on the
             // panel.
             p.card->FailNextCall("MuteControl");
             p.Option("6533_MicIn_option")->Selected(false, false);  // the user's click
             // Refused: the option goes back to selected (mic on), MicInSelect stays 1 and the
             // card keeps MuteControl 0.
             EXPECT_EQ(p.device->ToggleMicMute(false), CVelmoraRE6533Device::kAudioRefused);
             EXPECT_TRUE(p.Option("6533_MicIn_option")->IsSelected());
             EXPECT_EQ(p.Stored()["MicInSelect"].asInt(), 1);
             EXPECT_EQ(p.CardValue("MuteControl"), 0);
             // The route hands over the option's state: twice off stays off.
             EXPECT_EQ(p.device->ToggleMicMute(false), kDone);
             EXPECT_EQ(p.device->ToggleMicMute(false), kDone);
             // Option off means MuteControl 1 on the card and MicInSelect 0 in the profile.
             EXPECT_EQ(p.CardValue("MuteControl"), 1);
             EXPECT_FALSE(p.Option("6533_MicIn_option")->IsSelected());
             EXPECT_EQ(p.Stored()["MicInSelect"].asInt(), 0);
         }},
        {"a failed level puts the slider back to the level last applied",
         [](HeadsetPage& p) {
             p.eq->ShowMicLevel(35);
             // 35 is applied and stored, so it becomes the level the failed 90 falls back to.
             ASSERT_EQ(p.device->SetMicLevel(), kDone);
             p.eq->ShowMicLevel(90);
             p.card->FailNextCall("VolumeScalarControl");
             EXPECT_EQ(p.device->SetMicLevel(), CVelmoraRE6533Device::kAudioRefused);
             EXPECT_EQ(p.eq->GetMicLevelValue(), 35);
             EXPECT_EQ(p.C("6533_MicIn_slider_value")->GetText(), "35");
             EXPECT_EQ(p.Stored()["MicInValue"].asInt(), 35);
             // The card takes the level as a fraction: 35 becomes 0.35, and below 70 becomes 0.70.
             EXPECT_NEAR(p.CardValue("VolumeScalarControl"), 0.35, 1e-6);
             p.eq->ShowMonitorLevel(70);
             ASSERT_EQ(p.device->SetMonitorLevel(), kDone);
             EXPECT_NEAR(p.CardValue("AAVolumeScalarControl"), 0.70, 1e-6);
             EXPECT_EQ(p.Stored()["MicMoniterValue"].asInt(), 70);
         }},
        {"deleting preset k takes its band row along, so names and bands stay paired",
         [](HeadsetPage& p) {
             p.device->SelectEqPreset(13);
             const std::vector<int> a(10, 1), b(10, 2), c(10, 3);
             // Three presets with constant bands (1, 2, 3) make each row easy to tell apart after
             // the deletion.
             for (const auto& [name, bands] : {std::pair{"A", a}, {"B", b}, {"C", c}}) {
                 p.SetBands(bands);
                 ASSERT_EQ(p.SaveAs(name), 1);
             }
             p.eq->SelectCustomPreset(1);
             ASSERT_EQ(p.device->DeleteEqPreset(), kDone);
             // Deleting index 1 (B) removes its band row as well, so row 1 now holds C's bands and
             // only two rows remain.
             EXPECT_EQ(p.ProfileNames(), (QStringList{"A", "C"}));
             EXPECT_EQ(p.ProfileBands("CustomEQHzValueInfo", 1), c);
             EXPECT_EQ(p.ProfileSection()["CustomEQHzValueInfo"].size(), 2u);
             EXPECT_EQ(p.CardBands(), a);  // preset 0, shown and sent
             p.eq->SelectCustomPreset(1);
             // Reapplying index 1 shows and sends C's bands, proving the names and rows still
             // match.
             ASSERT_EQ(p.device->ApplyCustomEqPreset(), kDone);
             EXPECT_EQ(p.ShownBands(), c);
             EXPECT_EQ(p.CardBands(), c);
         }},
        {"preset names are trimmed, spaces are no name, 32 characters at most",
         [](HeadsetPage& p) {
             p.device->SelectEqPreset(13);
             const struct {
                 QString typed;
                 int result;
             } names[] = {{"  Bass  ", 1}, {" bass", 0}, {QString(40, 'x'), 1}, {"   ", 1}};
             for (const auto& n : names)
                 EXPECT_EQ(p.SaveAs(n.typed), n.result) << n.typed.toStdString();
             // Spaces only meant "overwrite the selected one" (the long name).
             EXPECT_EQ(p.ProfileNames(), (QStringList{"Bass", QString(32, 'x')}));
         }},
        {"routes with a band, voice or mode out of range do nothing",
         [](HeadsetPage& p) {
             // Bands -1 and 10, voices 0, 5 and -3, and modes 0, 14 and -1 are all out of range;
             // each route answers kNothingDone, sends nothing and leaves the settings equal to the
             // snapshot.
             const profiles::HeadsetSystemSettings before = p.device->GetHeadsetSettings();
             for (int band : {-1, 10})
                 EXPECT_EQ(p.device->SetEqBand(band), kNothingDone);
             for (int voice : {0, 5, -3})
                 EXPECT_EQ(p.device->SelectVoice(voice), kNothingDone);
             for (int mode : {0, 14, -1})
                 EXPECT_EQ(p.device->SelectEqPreset(mode), kNothingDone);
             EXPECT_TRUE(p.TakeWrites().isEmpty());
             EXPECT_EQ(p.device->GetHeadsetSettings(), before);
         }},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags any failure with the row's name; an ASSERT inside a row's lambda
        // returns only from that lambda, so the loop goes on to the next row.
        SCOPED_TRACE(c.name);
        // Each row gets a new page, so presets, writes and the profile never carry over from
        // another row.
        HeadsetPage p;
        ASSERT_TRUE(p.Ready());
        p.Open();
        c.run(p);
    }
}

// After Open the panels show the virtual headset's state: mic at 80 and on, monitoring off at 50,
// mode 5, voice 1 and the changer off.
TEST(HeadsetPanels, RefreshShowsWhatTheHeadsetHolds) {
    HeadsetPage p;
    ASSERT_TRUE(p.Ready());
    p.Open();
    EXPECT_EQ(p.eq->GetMicLevelValue(), 80);
    EXPECT_EQ(p.C("6533_MicIn_slider_value")->GetText(), "80");
    EXPECT_TRUE(p.Option("6533_MicIn_option")->IsSelected());
    EXPECT_FALSE(p.Option("6533_MicMoniter_option")->IsSelected());
    EXPECT_EQ(p.eq->GetMonitorLevelValue(), 50);
    EXPECT_EQ(p.eq->GetShownMode(), 5);
    EXPECT_EQ(p.voice->GetShownVoice(), 1);
    EXPECT_FALSE(p.voice->IsVoiceChangerOn());
    // A level changed on the headset shows at once.
    p.card->ChangeElsewhere("AAVolumeScalarControl", PropertyValue::Float(0.25f));
    ASSERT_TRUE(testsupport::SpinUntil([&] { return p.eq->GetMonitorLevelValue() == 25; }));
    EXPECT_EQ(p.Stored()["MicMoniterValue"].asInt(), 25);
}
