// The light edits against a mouse page with the shipped lighting panel and
// a virtual mouse: after every edit the mouse's settings block, the
// profile's "LightInfo", the panel and the light preview agree.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/MusicWords.h"
#include "devices/light/LightFrame.h"
#include "panels/LightEdits.h"

using namespace panels;

namespace {

// The test mouse page with the lighting panel inside.
QString MousePageWithPanel() {
    // The include goes just before the page's last closing tag, so the lighting panel becomes the
    // last child of the page's outermost element.
    QString page = devtest::MousePageXml();
    const QString include =
        QStringLiteral("<Include source=\"%1XML/CustomControlXML/LightControl.xml\"/>")
            .arg(platform::SkinFolder());
    page.insert(page.lastIndexOf(QLatin1String("</")), include);
    return page;
}

// Every test gets a fresh user folder, simulated bus, host window and opened mouse. The raw
// pointers d, panel and mouse point into host and bus and are only valid while those members live.
class LightEdits : public ::testing::Test {
protected:
    void SetUp() override {
        paneltest::EnsureRegistered();
        ASSERT_TRUE(paneltest::UseSkinLanguage("en"));
        host = std::make_unique<uitest::Host>(MousePageWithPanel(), QSize(900, 700), 96, &callback);
        d = dynamic_cast<devices::CVelmoraMouseDevice*>(host->root);
        ASSERT_NE(d, nullptr);
        // The device is configured with the test's own user folder before the connection opens, so
        // the profile that Light() reads lives in that folder.
        devtest::ConfigureMouse(*d, folder.name);
        panel = LightPanelOf(*d);
        ASSERT_NE(panel, nullptr);
        mouse = bus->Device(sim::DeviceKind::Mouse);
        // Both steps must succeed before any edit. OpenConnection returns 1 on the mouse cable and
        // OnDeviceOpened reports kDone, so Block() then reads the live virtual mouse.
        ASSERT_EQ(d->OpenConnection(devtest::kMouseCable, false), 1);
        ASSERT_EQ(d->OnDeviceOpened(), devices::kDone);
    }
    // Bytes 0..8 of the mouse's settings block 0.
    std::vector<uint8_t> Block() const {
        // Only the first nine bytes are kept. The tests read byte 1 as the effect, 2 brightness, 3
        // four minus speed, 4 direction, 5 the colourful flag, and 6 to 8 red, green and blue.
        const auto all = mouse->RegionBytes(QStringLiteral("settings"));
        return {all.begin(), all.begin() + 9};
    }
    Json::Value Light() const {
        // Reads the first device's light settings afresh from the profile file on every call, so a
        // test sees what the last edit wrote to disk.
        return profiles::readjsonFile(d->GetProfilePath())["Device"][0]["LightInfo"];
    }
    // The colour every light of the preview shows once the light thread has
    // rendered after the edit.
    light::Rgb PreviewAfterNextRender() {
        // The wait is for two renders past the count taken here, not one, so that at least one
        // render began after this call. A render already under way may still use the state from
        // before the edit. OnLightTimer then hands the frame to the preview, and light 0 stands
        // for every light because steady shows one colour.
        const uint64_t before = d->LightRenderCount();
        EXPECT_TRUE(testsupport::SpinUntil([&] { return d->LightRenderCount() > before + 1; }));
        d->OnLightTimer();
        return light::DecodePreviewColour(d->GetLightControl(0)->GetLightColour());
    }
    // Checks one colour in four places: bytes 6 to 8 of the block, Red/Green/Blue in the profile,
    // the panel's opaque palette colour and the text of each colour edit.
    void ExpectColour(uint8_t r, uint8_t g, uint8_t b) {
        const auto block = Block();
        EXPECT_EQ(block[6], r);
        EXPECT_EQ(block[7], g);
        EXPECT_EQ(block[8], b);
        const Json::Value l = Light();
        EXPECT_EQ(l["Red"].asInt(), r);
        EXPECT_EQ(l["Green"].asInt(), g);
        EXPECT_EQ(l["Blue"].asInt(), b);
        EXPECT_EQ(panel->GetPaletteColor(), OpaqueColour(r, g, b));
        EXPECT_EQ(panel->GetColorText(CLightControlUI::kRed), QString::number(r));
        EXPECT_EQ(panel->GetColorText(CLightControlUI::kGreen), QString::number(g));
        EXPECT_EQ(panel->GetColorText(CLightControlUI::kBlue), QString::number(b));
    }

    // Members are destroyed in reverse order, so the host goes before the callback it was given,
    // then the bus and the user folder.
    devtest::UserFolder folder;
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse})};
    devtest::Callback callback;
    std::unique_ptr<uitest::Host> host;
    devices::CVelmoraMouseDevice* d = nullptr;
    CLightControlUI* panel = nullptr;
    sim::VirtualDevice* mouse = nullptr;
};

TEST_F(LightEdits, EffectBrightnessSpeedAndDirectionReachDeviceProfileAndPanel) {
    d->Channel().SetSyncLighting(true);
    EXPECT_EQ(EffectSelected(*d, 3), devices::kDone);  // steady
    EXPECT_FALSE(d->Channel().SyncLighting()) << "an edit leaves synchronised lighting";
    EXPECT_EQ(Block()[1], 3);
    EXPECT_EQ(Light()["SelectItem"].asInt(), 3);
    EXPECT_EQ(panel->GetSelectedEffect(), 3);
    EXPECT_FALSE(host->Find("deng_speed_layout")->IsEnabled()) << "laid out for steady";

    panel->SetBrightness(1);
    EXPECT_EQ(BrightnessChanged(*d), devices::kDone);
    panel->SetSpeed(4);
    EXPECT_EQ(SpeedChanged(*d), devices::kDone);
    // Direction 0 is stored as 0 in block byte 4 and in "Fx", and it selects the right-hand
    // direction option.
    EXPECT_EQ(DirectionSelected(*d, 0), devices::kDone);
    const auto block = Block();
    EXPECT_EQ(block[2], 1);
    EXPECT_EQ(block[3], 0) << "the block holds 4 - speed";
    EXPECT_EQ(block[4], 0);
    const Json::Value l = Light();
    EXPECT_EQ(l["Light"].asInt(), 1);
    EXPECT_EQ(l["Speed"].asInt(), 4);
    EXPECT_EQ(l["Fx"].asInt(), 0);
    EXPECT_TRUE(host->Find<ui::COptionUI>("deng_FXR_check")->IsSelected());
    EXPECT_EQ(DirectionSelected(*d, 1), devices::kDone);
    EXPECT_EQ(Block()[4], 1);
    // Word 0 packs effect, brightness, speed and direction one byte each, low byte first. So 3 |
    // 1<<8 | 4<<16 | 1<<24 is 0x01040103, and unlike block byte 3 it keeps the speed as chosen.
    EXPECT_EQ(d->GetLightParams()[0], 3u | 1u << 8 | 4u << 16 | 1u << 24);
}

TEST_F(LightEdits, ColourEditsAreLimitedAndShowTheNumberUsed) {
    EffectSelected(*d, 3);
    ColourChosen(*d, OpaqueColour(10, 20, 30), true);
    struct Case {
        int component;
        const char* typed;
        const char* shown;
        uint8_t r, g, b;
    };
    // The rows run in order on one colour that starts as 10/20/30, so each row keeps what earlier
    // rows set. Red 300 is clamped to 255 and -5 to 0. An empty or non-numeric edit reads as 0,
    // spaces are trimmed, and "+12x" keeps its leading 12.
    const Case cases[] = {
        {CLightControlUI::kRed, "300", "255", 255, 20, 30},
        {CLightControlUI::kRed, "-5", "0", 0, 20, 30},
        {CLightControlUI::kGreen, "", "0", 0, 0, 30},
        {CLightControlUI::kBlue, "abc", "0", 0, 0, 0},
        {CLightControlUI::kGreen, " 77 ", "77", 0, 77, 0},
        {CLightControlUI::kBlue, "+12x", "12", 0, 77, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        panel->SetColorText(c.component, QString::fromLatin1(c.typed));
        // What the user typed in the other edits but did not confirm stays out.
        panel->SetColorText((c.component + 1) % 3, QStringLiteral("99"));
        // Only the edit that lost focus is read, so the 99 never appears in any expected colour.
        EXPECT_EQ(ColourEditLeft(*d, c.component), devices::kDone);
        EXPECT_EQ(panel->GetColorText(c.component), QString::fromLatin1(c.shown));
        ExpectColour(c.r, c.g, c.b);
        EXPECT_EQ(Block()[5], 0) << "a typed colour ends the colourful mode";
        EXPECT_FALSE(panel->GetColourful());
    }
}

TEST_F(LightEdits, PaletteAndPresetColoursEndTheColourfulMode) {
    EffectSelected(*d, 3);
    panel->SetColourful(true);
    EXPECT_EQ(ColourfulChanged(*d), devices::kDone);
    EXPECT_EQ(Block()[5], 1);
    EXPECT_EQ(Light()["MultiColor"].asInt(), 1);

    // The user picks on the palette: the control holds the new colour.
    host->Find<ui::CColorPaletteUI>("deng_Color_Pallet")->SetSelectColor(0xFF123456);
    EXPECT_EQ(PaletteColourChanged(*d), devices::kDone);
    ExpectColour(0x12, 0x34, 0x56);
    EXPECT_EQ(Block()[5], 0);
    EXPECT_FALSE(panel->GetColourful());
    EXPECT_EQ(host->Find("deng_colordp_btn")->GetBkColor(), 0xFF123456u);

    ColourChosen(*d, OpaqueColour(1, 2, 3), true);
    EXPECT_EQ(PresetColourClicked(*d, 2), devices::kDone);  // the yellow swatch
    ExpectColour(0xFF, 0xD4, 0x00);
    EXPECT_EQ(Block()[5], 0);
    EXPECT_EQ(PresetColourClicked(*d, 40), 0) << "no such swatch";
}

TEST_F(LightEdits, PreviewFollowsEachEditWithinOneLightTick) {
    EffectSelected(*d, 3);  // steady shows the colour on every light
    // Brightness 4 is set before the colours, and at that level the preview is expected to show
    // each chosen colour exactly.
    panel->SetBrightness(4);
    BrightnessChanged(*d);
    ColourChosen(*d, OpaqueColour(200, 10, 40), false);
    light::Rgb shown = PreviewAfterNextRender();
    EXPECT_EQ(shown.r, 200);
    EXPECT_EQ(shown.g, 10);
    EXPECT_EQ(shown.b, 40);
    PresetColourClicked(*d, 5);  // 0x2F6BFF
    shown = PreviewAfterNextRender();
    EXPECT_EQ(shown.r, 0x2F);
    EXPECT_EQ(shown.g, 0x6B);
    EXPECT_EQ(shown.b, 0xFF);
    // The level derived from the device's colour for light 0 must equal the level the preview
    // control shows.
    EXPECT_EQ(light::LightLevel(d->GetLightColor(0)), d->GetLightControl(0)->GetLightLevel());
}

TEST_F(LightEdits, PageWithoutPanelChangesNothing) {
    // This device has no page and so no lighting panel. Each edit returns 0 and the light words
    // stay value-initialised.
    devices::CVelmoraMouseDevice bare;  // no page, no panel
    EXPECT_EQ(LightPanelOf(bare), nullptr);
    EXPECT_EQ(EffectSelected(bare, 2), 0);
    EXPECT_EQ(ColourEditLeft(bare, 0), 0);
    EXPECT_EQ(bare.GetLightParams(), devices::LightWords{});
}

}  // namespace

namespace {

TEST_F(LightEdits, MusicLightEditsChangeTheTargetColour) {
    // The music light starts in style 1, with base red 5, peak red 200, colourful peaks on and the
    // peak colour as the target.
    profiles::AudioLightInfo start;
    start.AudioMode = 1;
    start.BkColorR = 5;
    start.FgColorR = 200;
    start.SevenColorFlags = 1;
    start.ColorTypeFlags = 1;  // peak colour
    d->SetMusicColor(devices::ToMusicWords(start));
    // A peak colour picked on the palette ends the colourful peaks.
    host->Find<ui::CColorPaletteUI>("deng_audioColor_Pallet")->SetSelectColor(0xFF0A0B0C);
    // 0xFF0A0B0C splits into peak red 0x0A, green 0x0B and blue 0x0C, while the base colour keeps
    // its red of 5.
    MusicPaletteColourChanged(*d);
    auto music = devices::FromMusicWords(d->GetMusicColor());
    EXPECT_EQ(music.FgColorR, 0x0A);
    EXPECT_EQ(music.FgColorB, 0x0C);
    EXPECT_EQ(music.SevenColorFlags, 0);
    EXPECT_EQ(music.BkColorR, 5);
    // The user switches to the base colour and types it.
    host->Find<ui::COptionUI>("audio_BkColor_check")->Activate();
    MusicOptionsChanged(*d);
    EXPECT_EQ(panel->GetMusicColorText(CLightControlUI::kRed), "5") << "the base colour is shown";
    host->Find("deng_audioedit_G")->SetText("300");
    // Green 300 is clamped to 255 in the base colour, and the target flag becomes 0 for the base.
    MusicColourEditLeft(*d, CLightControlUI::kGreen);
    music = devices::FromMusicWords(d->GetMusicColor());
    EXPECT_EQ(music.ColorTypeFlags, 0);
    EXPECT_EQ(music.BkColorG, 255);
    EXPECT_EQ(music.FgColorR, 0x0A) << "the peak colour stays";
    EXPECT_EQ(panel->GetMusicColorText(CLightControlUI::kGreen), "255");
    MusicPresetColourClicked(*d, 4);  // 0x19C6E6
    EXPECT_EQ(devices::FromMusicWords(d->GetMusicColor()).BkColorB, 0xE6);
    MusicStyleSelected(*d, 3);
    EXPECT_EQ(devices::FromMusicWords(d->GetMusicColor()).AudioMode, 3);
    EXPECT_FALSE(host->Find("light_audiocolor_layout")->IsEnabled());
}

}  // namespace
