// The lighting panel on its own: the effect layout of every family's table,
// the light state on the controls, the sync button, the music light, and a
// skin lacking controls.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <map>
#include <string>

#include "PanelTestSupport.h"
#include "devices/LightPresets.h"
#include "devices/MusicWords.h"
#include "panels/LightLayout.h"

namespace {

using panels::CLightControlUI;
using paneltest::LightPanelHost;

// What the layout shows of the panel: every layout the table names.
struct Look {
    // Keyed by control name. The keys are exactly the ones LookOf reads, and Expected must fill
    // the same keys for two looks to compare equal.
    std::map<std::string, bool> enabled;
    std::map<std::string, bool> visible;
    // Stays -1 until read from the colour tab layout; Expected always sets 0 or 1.
    int colourPage = -1;
    QString left, right;
    // The defaulted comparison checks every field, so one EXPECT_EQ compares the whole look.
    bool operator==(const Look&) const = default;
};

Look LookOf(const LightPanelHost& h) {
    // Reads which parts are enabled, which rows are visible on their own, the colour tab page and
    // the text ids of both direction options.
    Look look;
    for (const char* name :
         {"lighteffect_layout", "deng_7color_check", "deng_color_layout", "colorpallet_layout",
          "deng_light_layout", "deng_speed_layout", "deng_fx_layout", "light_color_layout"})
        look.enabled[name] = h.C(name)->IsEnabled();
    for (const char* name :
         {"deng_speed_layout", "light_combo_ZZCCmodeSelectLayout", "lightcustom_layout",
          "light_combo_AudiomodeSelectLayout", "deng_same_mode"})
        look.visible[name] = h.C(name)->IsOwnVisible();
    look.colourPage = h.As<ui::CTabLayoutUI>("light_color_tablayout")->GetCurSel();
    look.left = h.C("deng_FXL_check")->GetTextId();
    look.right = h.C("deng_FXR_check")->GetTextId();
    return look;
}

// One line of a family's table. `parts` gives C7, CL, P, B, S, D as in the
// table ('1' enabled); `extras` the also-column: 's' sync, 'h' speed row
// hidden, 'z' colour-set row, 'c' custom row, 'm' music row and colour
// page 1, 'x' "light_color_layout" disabled.
struct Line {
    int family;
    std::vector<int> effects;
    // Six characters, one per part, in the order C7, CL, P, B, S, D.
    const char* parts;
    const char* extras;
    const char* left;  // direction texts
    const char* right;
};

// True when the character occurs anywhere in the string, so the order of the extras does not
// matter.
bool Has(const char* extras, char c) {
    return std::string(extras).find(c) != std::string::npos;
}

Look Expected(const Line& l) {
    Look look;
    // The effect list is enabled on every line. For example, keyboard {4} with "000110" and "xs"
    // enables only brightness and speed, disables light_color_layout, shows the sync button and
    // keeps colour page 0.
    look.enabled = {{"lighteffect_layout", true},
                    {"deng_7color_check", l.parts[0] == '1'},
                    {"deng_color_layout", l.parts[1] == '1'},
                    {"colorpallet_layout", l.parts[2] == '1'},
                    {"deng_light_layout", l.parts[3] == '1'},
                    {"deng_speed_layout", l.parts[4] == '1'},
                    {"deng_fx_layout", l.parts[5] == '1'},
                    {"light_color_layout", !Has(l.extras, 'x')}};
    look.visible = {{"deng_speed_layout", !Has(l.extras, 'h')},
                    {"light_combo_ZZCCmodeSelectLayout", Has(l.extras, 'z')},
                    {"lightcustom_layout", Has(l.extras, 'c')},
                    {"light_combo_AudiomodeSelectLayout", Has(l.extras, 'm')},
                    {"deng_same_mode", Has(l.extras, 's')}};
    // Only lines with a music row use colour page 1.
    look.colourPage = Has(l.extras, 'm') ? 1 : 0;
    look.left = QString::fromLatin1(l.left);
    look.right = QString::fromLatin1(l.right);
    return look;
}

// Text ids the layout puts on the two direction options; each line names its left option first.
constexpr char RL[] = "light_set_right_to_left_text";
constexpr char LR[] = "light_set_left_to_right_text";
constexpr char CW[] = "light_set_clockwise_text";
constexpr char ACW[] = "light_set_anticlockwise_text";
constexpr char DU[] = "light_set_down_to_up_text";
constexpr char UD[] = "light_set_up_to_down_text";
constexpr char OI[] = "light_set_outside_to_inside_text";
constexpr char IO[] = "light_set_inside_to_outside_text";

// Families by the table's own headings: 1 is the keyboard, 2 the mouse, and 3 and 7 the mousepad
// and headset, whose lines are identical.
const std::vector<Line> kLines = {
    // Keyboard.
    {1, {1, 2}, "111111", "", RL, LR},
    {1, {3, 24}, "111111", "", CW, ACW},
    {1, {4}, "000110", "xs", RL, LR},
    {1, {5, 23}, "111110", "s", RL, LR},
    {1, {6}, "111100", "s", RL, LR},
    {1, {7, 8, 9, 10, 13, 14, 15, 22, 25}, "111110", "", RL, LR},
    {1, {11, 26}, "000110", "x", RL, LR},
    {1, {12}, "000111", "", DU, UD},
    {1, {16}, "111100", "", RL, LR},
    {1, {17}, "000110", "hzx", RL, LR},
    {1, {18}, "000101", "x", OI, IO},
    {1, {19}, "011100", "hc", RL, LR},
    {1, {21}, "111111", "", UD, DU},
    {1, {27}, "000110", "", RL, LR},
    {1, {28}, "000000", "s", RL, LR},
    {1, {29}, "111101", "hm", RL, LR},
    {1, {30}, "000100", "x", RL, LR},
    {1, {0, 20, 31, 40}, "000000", "", RL, LR},
    // Mouse: never the sync button.
    {2, {0, 5}, "111111", "", DU, UD},
    {2, {1, 7, 8}, "000110", "", DU, UD},
    {2, {2, 4, 6}, "111110", "", DU, UD},
    {2, {3}, "011100", "", DU, UD},
    {2, {11}, "111101", "hm", DU, UD},
    {2, {9, 10, 12, 20}, "000000", "", DU, UD},
    // Mousepad and headset: the skin's direction texts stay.
    {3, {0}, "111111", "", CW, ACW},
    {3, {1}, "000110", "s", CW, ACW},
    {3, {2, 4}, "111110", "s", CW, ACW},
    {3, {3}, "011100", "s", CW, ACW},
    {3, {8}, "000000", "s", CW, ACW},
    {3, {5, 6, 7, 9, 12}, "000000", "", CW, ACW},
    {7, {0}, "111111", "", CW, ACW},
    {7, {1}, "000110", "s", CW, ACW},
    {7, {2, 4}, "111110", "s", CW, ACW},
    {7, {3}, "011100", "s", CW, ACW},
    {7, {8}, "000000", "s", CW, ACW},
    {7, {5, 6, 7, 9, 12}, "000000", "", CW, ACW},
};

// One test instance for each table line.
class LayoutTable : public ::testing::TestWithParam<Line> {};

TEST_P(LayoutTable, ShowsAndEnablesTheLinesParts) {
    const Line line = GetParam();
    LightPanelHost h(line.family);
    ASSERT_NE(h.panel, nullptr);
    // Sync is made available so that lines marked 's' can show the sync button.
    h.panel->SetSyncAvailable(true);
    for (int effect : line.effects) {
        // Whatever effect came before, the line's look is the same.
        for (int before : {-1, 4, 11, 17, 19, 29}) {
            if (before >= 0)
                h.panel->UpdateLayout(line.family, before);
            // The expected look depends only on the line, never on the effect shown before it.
            h.panel->UpdateLayout(line.family, effect);
            EXPECT_EQ(LookOf(h), Expected(line))
                << "family " << line.family << " effect " << effect << " after " << before;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LayoutTable, ::testing::ValuesIn(kLines));

// UpdateLayout for a family other than the panel's own, here 4 and 0, must leave the keyboard's
// zone layout untouched.
TEST(LightPanel, LayoutOfAnotherFamilyChangesNothing) {
    LightPanelHost h(1);
    h.panel->UpdateLayout(1, 17);
    const Look before = LookOf(h);
    h.panel->UpdateLayout(4, 1);
    h.panel->UpdateLayout(0, 0);
    EXPECT_EQ(LookOf(h), before);
}

TEST(LightPanel, KeyboardZoneEffectAndBack) {
    LightPanelHost h(1);
    // SelectEffect also lays the panel out, as the row visibility shows.
    h.panel->SelectEffect(17);
    EXPECT_FALSE(h.C("deng_speed_layout")->IsOwnVisible());
    EXPECT_TRUE(h.C("light_combo_ZZCCmodeSelectLayout")->IsOwnVisible());
    h.panel->SelectEffect(1);
    EXPECT_TRUE(h.C("deng_speed_layout")->IsOwnVisible());
    EXPECT_FALSE(h.C("light_combo_ZZCCmodeSelectLayout")->IsOwnVisible());
    EXPECT_EQ(h.panel->GetSelectedEffect(), 1);
}

// Mouse effect 1 disables the colour and direction parts. The controls inside those parts then
// report disabled too, and activating one returns false.
TEST(LightPanel, ControlsInsideADisabledPartCannotBeUsed) {
    LightPanelHost h(2);
    h.panel->SelectEffect(1);  // spectrum: no colour, no direction
    for (const char* name : {"deng_edit_R", "deng_Color_Pallet", "color_option_3",
                             "deng_colordp_btn", "deng_FXL_check"})
        EXPECT_FALSE(h.C(name)->IsEnabled()) << name;
    EXPECT_FALSE(h.As<ui::COptionUI>("deng_FXR_check")->Activate());
    h.panel->SelectEffect(3);  // steady: colour, no colourful mode
    EXPECT_TRUE(h.C("deng_edit_R")->IsEnabled());
    EXPECT_TRUE(h.C("color_option_3")->IsEnabled());
    EXPECT_FALSE(h.C("deng_7color_check")->IsEnabled());
    // Mouse effect 0 enables every part, including the colourful check and the direction options.
    h.panel->SelectEffect(0);
    EXPECT_TRUE(h.C("deng_7color_check")->IsEnabled());
    EXPECT_TRUE(h.C("deng_FXL_check")->IsEnabled());
}

TEST(LightPanel, ReceiverTypesUseTheirFamilysTable) {
    // Family 6 reports family 2 and uses the mouse table, where effect 11 shows the music row.
    LightPanelHost h(6);  // mouse through its receiver
    EXPECT_EQ(h.panel->GetLightFamily(), 2);
    h.panel->SelectEffect(11);
    EXPECT_TRUE(h.C("light_combo_AudiomodeSelectLayout")->IsOwnVisible());
}

// The sync button needs both SetSyncAvailable(true) and an effect whose mousepad line has 's';
// either one alone keeps it hidden.
TEST(LightPanel, SyncButtonNeedsAvailabilityAndAnEffectThatOffersIt) {
    LightPanelHost h(3);
    h.panel->SelectEffect(2);  // breathing: offers sync
    EXPECT_FALSE(h.C("deng_same_mode")->IsOwnVisible()) << "one device: not offered";
    h.panel->SetSyncAvailable(true);
    EXPECT_TRUE(h.C("deng_same_mode")->IsOwnVisible());
    h.panel->SelectEffect(0);  // wave: no sync
    EXPECT_FALSE(h.C("deng_same_mode")->IsOwnVisible());
    h.panel->SelectEffect(8);
    EXPECT_TRUE(h.C("deng_same_mode")->IsOwnVisible());
    h.panel->SetSyncAvailable(false);
    EXPECT_FALSE(h.C("deng_same_mode")->IsOwnVisible());
    // ShowSyncButton does not show the button while sync is unavailable.
    h.panel->ShowSyncButton(1);
    EXPECT_FALSE(h.C("deng_same_mode")->IsOwnVisible());
}

TEST(LightPanel, EffectListRowsAndSliderMaxima) {
    LightPanelHost h(2);
    // Row texts come from the English skin, and a flag of 0 hides its row. The last two arguments
    // are the brightness and speed slider maxima.
    h.panel->SetEffectList({"light_mode_wave_text", "light_mode_user_text", "light_mode_off_text"},
                           {1, 0, 1}, 4, 3);
    auto* combo = h.As<ui::CComboUI>("light_combo_modeSelect");
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetItemAt(0)->GetText(), "Wave");
    EXPECT_EQ(combo->GetItemAt(0)->GetUserData(), "light_mode_wave_text");
    EXPECT_EQ(combo->GetItemAt(0)->GetFixedHeightRaw(), 30);
    EXPECT_FALSE(combo->GetItemAt(1)->IsOwnVisible());
    EXPECT_TRUE(combo->GetItemAt(2)->IsOwnVisible());
    EXPECT_EQ(h.As<ui::CSliderUI>("deng_light_slider")->GetMaxValue(), 4);
    EXPECT_EQ(h.As<ui::CSliderUI>("deng_speed_slider")->GetMaxValue(), 3);
    // A second list replaces the first.
    h.panel->SetEffectList({"light_mode_off_text"}, {1}, 4, 4);
    EXPECT_EQ(combo->GetCount(), 1);
}

TEST(LightPanel, LightStateReachesEveryControl) {
    LightPanelHost h(1);
    uitest::Recorder& rec = h.host->recorder;
    rec.Clear();
    // Effect 17, brightness 3, speed 1, direction 1; colourful, RGB 10/200/30;
    // zone sub-mode 2.
    h.panel->SetLightState(17 | 3 << 8 | 1 << 16 | 1u << 24, 1 | 10 << 8 | 200 << 16 | 30u << 24,
                           2u << 24);
    EXPECT_EQ(h.panel->GetSelectedEffect(), 17);
    EXPECT_EQ(h.panel->GetBrightness(), 3);
    EXPECT_EQ(h.panel->GetSpeed(), 1);
    EXPECT_EQ(h.C("deng_light_value")->GetText(), "3");
    EXPECT_EQ(h.panel->GetColorText(CLightControlUI::kRed), "10");
    EXPECT_EQ(h.panel->GetColorText(CLightControlUI::kGreen), "200");
    EXPECT_EQ(h.panel->GetColorText(CLightControlUI::kBlue), "30");
    // Opaque alpha 0xFF, then red 0x0A (10), green 0xC8 (200) and blue 0x1E (30).
    EXPECT_EQ(h.panel->GetPaletteColor(), 0xFF0AC81Eu);
    EXPECT_EQ(h.C("deng_colordp_btn")->GetBkColor(), 0xFF0AC81Eu);
    EXPECT_TRUE(h.panel->GetColourful());
    EXPECT_EQ(h.panel->GetZzccMode(), 2);
    // Direction 1 selects the left option, and direction 0 selects the right one, as the next
    // state shows.
    EXPECT_TRUE(h.As<ui::COptionUI>("deng_FXL_check")->IsSelected());
    EXPECT_FALSE(h.As<ui::COptionUI>("deng_FXR_check")->IsSelected());
    EXPECT_EQ(h.panel->GetDirection(), 1);
    EXPECT_TRUE(h.C("light_combo_ZZCCmodeSelectLayout")->IsOwnVisible()) << "laid out for 17";
    // Direction 0 the other way round; nothing of this notified anyone.
    h.panel->SetLightState(2, 0, 0);
    EXPECT_FALSE(h.As<ui::COptionUI>("deng_FXL_check")->IsSelected());
    EXPECT_TRUE(h.As<ui::COptionUI>("deng_FXR_check")->IsSelected());
    EXPECT_FALSE(h.panel->GetColourful());
    // The recorder was cleared before the first call, so the empty check covers both calls.
    EXPECT_EQ(rec.entries.size(), 0u) << rec.Types().join(',').toStdString();
    // The fourth word's custom group, on a keyboard.
    h.panel->ShowLightParams({6, 0, 0, 3});
    EXPECT_EQ(h.panel->GetCustomGroup(), 3);
}

TEST(LightPanel, PresetSwatchesGiveTheirColour) {
    LightPanelHost h(2);
    // Swatches 0 to 7 exist; any other index gives 0.
    EXPECT_EQ(h.panel->GetPresetColor(0), 0xFFFF2D2Du);
    EXPECT_EQ(h.panel->GetPresetColor(7), 0xFFFFFFFFu);
    EXPECT_EQ(h.panel->GetPresetColor(8), 0u) << "no such swatch";
    EXPECT_EQ(h.panel->GetMusicPresetColor(3), 0xFF30D158u);
}

TEST(LightPanel, TwoPanelsInOneWindowKeepTheirOwnDirection) {
    paneltest::EnsureRegistered();
    paneltest::UseSkinLanguage("en");
    const QString file = platform::SkinFolder() + "XML/CustomControlXML/LightControl.xml";
    // Two copies of the same panel file give two panels whose sub-controls share names.
    uitest::Host host(
        QStringLiteral("<VerticalLayout><Include source=\"%1\"/><Include source=\"%1\"/>"
                       "</VerticalLayout>")
            .arg(file),
        QSize(440, 1100));
    std::vector<CLightControlUI*> panels;
    for (QWidget* w : host.root->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<CLightControlUI*>(w))
            panels.push_back(p);
    ASSERT_EQ(panels.size(), 2u);
    panels[0]->SetDirection(0);
    panels[1]->SetDirection(1);
    EXPECT_EQ(panels[0]->GetDirection(), 0);
    EXPECT_EQ(panels[1]->GetDirection(), 1);
    // A user's click on one panel's option leaves the other panel alone.
    auto* left0 = dynamic_cast<ui::COptionUI*>(
        host.pm->FindSubControlByName(panels[0], QStringLiteral("deng_FXL_check")));
    left0->Activate();
    EXPECT_EQ(panels[0]->GetDirection(), 1);
    EXPECT_EQ(panels[1]->GetDirection(), 1);
    panels[1]->SetDirection(0);
    EXPECT_EQ(panels[0]->GetDirection(), 1);
}

// --- Music light ---------------------------------------------------------------

devices::MusicWords Music(int style, uint32_t bk, uint32_t fg, bool colourful, bool foreground) {
    // Builds music words from a style, base and peak colours given as 0xRRGGBB, the
    // colourful-peaks flag and whether the peak colour is the target.
    profiles::AudioLightInfo a;
    a.AudioMode = uint8_t(style);
    a.BkColorR = uint8_t(bk >> 16), a.BkColorG = uint8_t(bk >> 8), a.BkColorB = uint8_t(bk);
    a.FgColorR = uint8_t(fg >> 16), a.FgColorG = uint8_t(fg >> 8), a.FgColorB = uint8_t(fg);
    a.SevenColorFlags = colourful;
    a.ColorTypeFlags = foreground;
    return devices::ToMusicWords(a);
}

TEST(LightPanel, MusicLightShowsTheColourOfItsTarget) {
    LightPanelHost h(1);
    // Style 2 with the peak colour as target: the edits show peak red 0xA0 (160), and the
    // colourful check is enabled and selected.
    h.panel->SetMusicColor(Music(2, 0x102030, 0xA0B0C0, true, true));
    EXPECT_EQ(h.As<ui::CComboUI>("light_combo_audiomodeSelect")->GetCurSel(), 2);
    EXPECT_TRUE(h.As<ui::COptionUI>("audio_FgColor_check")->IsSelected());
    EXPECT_FALSE(h.As<ui::COptionUI>("audio_BkColor_check")->IsSelected());
    EXPECT_TRUE(h.C("deng_7audiocolor_check")->IsEnabled());
    EXPECT_TRUE(h.As<ui::COptionUI>("deng_7audiocolor_check")->IsSelected());
    EXPECT_EQ(h.panel->GetMusicColorText(CLightControlUI::kRed), "160");
    EXPECT_EQ(h.panel->GetMusicPaletteColor(), 0xFFA0B0C0u);
    EXPECT_EQ(h.C("deng_audiocolordp_btn")->GetBkColor(), 0xFFA0B0C0u);
    EXPECT_TRUE(h.C("light_audiocolor_layout")->IsEnabled());

    // With the base colour as target, the colourful check is disabled and the blue edit shows 0x30
    // (48). Style 3 disables both colour layouts.
    h.panel->SetMusicColor(Music(3, 0x102030, 0xA0B0C0, true, false));
    EXPECT_TRUE(h.As<ui::COptionUI>("audio_BkColor_check")->IsSelected());
    EXPECT_FALSE(h.C("deng_7audiocolor_check")->IsEnabled());
    EXPECT_EQ(h.panel->GetMusicColorText(CLightControlUI::kBlue), "48");
    EXPECT_FALSE(h.C("light_audiocolor_layout")->IsEnabled()) << "style 3 has no colours";
    EXPECT_FALSE(h.C("audiocolorpallet_layout")->IsEnabled());
}

TEST(LightPanel, MusicTargetFollowsTheOptionsAndTakesTheColourWhenAsked) {
    LightPanelHost h(1);
    const devices::MusicWords start = Music(1, 0x102030, 0xA0B0C0, false, false);
    h.panel->SetMusicColor(start);
    // Passing false reads only the options, so unchanged options give back the same words that
    // were set.
    EXPECT_EQ(h.panel->GetMusicLight(false), start) << "nothing changed";
    // The user picks the peak target and a colour on the button.
    h.As<ui::COptionUI>("audio_FgColor_check")->Activate();
    // The button's background holds a picked colour that is only read when asked for.
    h.C("deng_audiocolordp_btn")->SetBkColor(0xFF445566);
    const auto moved = devices::FromMusicWords(h.panel->GetMusicLight(false));
    EXPECT_EQ(moved.ColorTypeFlags, 1);
    EXPECT_EQ(moved.FgColorR, 0xA0) << "colour not taken";
    // Passing true copies the button colour into the chosen target, here peak 0x44/0x55/0x66, and
    // leaves the base colour and the style alone.
    const auto taken = devices::FromMusicWords(h.panel->GetMusicLight(true));
    EXPECT_EQ(taken.FgColorR, 0x44);
    EXPECT_EQ(taken.FgColorB, 0x66);
    EXPECT_EQ(taken.BkColorR, 0x10) << "the other colour stays";
    EXPECT_EQ(taken.AudioMode, 1);
}

// --- A skin lacking controls ------------------------------------------------------

TEST(LightPanel, MissingControlsMakeOperationsHarmless) {
    paneltest::EnsureRegistered();
    uitest::DebugCapture debug;
    // A panel with no child controls: every setter runs without them, and each getter falls back
    // to a default.
    uitest::Host host(QStringLiteral("<CLightControlUI name=\"LightControlItem\"/>"));
    auto* panel = dynamic_cast<CLightControlUI*>(host.root);
    ASSERT_NE(panel, nullptr);
    panel->SetLightFamily(1);
    panel->SetEffectList({"a"}, {1}, 4, 4);
    panel->SetLightState(17, 0xFFFFFF01u, 0);
    panel->UpdateLayout(1, 17);
    panel->SetSyncAvailable(true);
    // The defaults are -1 for selections, 0 for levels and presets, opaque black for the palette,
    // off for colourful and an empty text.
    EXPECT_EQ(panel->GetSelectedEffect(), -1);
    EXPECT_EQ(panel->GetBrightness(), 0);
    EXPECT_EQ(panel->GetSpeed(), 0);
    EXPECT_EQ(panel->GetPaletteColor(), 0xFF000000u);
    EXPECT_EQ(panel->GetPresetColor(0), 0u);
    EXPECT_FALSE(panel->GetColourful());
    EXPECT_EQ(panel->GetCustomGroup(), -1);
    EXPECT_EQ(panel->GetZzccMode(), -1);
    EXPECT_EQ(panel->GetColorText(CLightControlUI::kGreen), QString());
    // The music setter and getter each log a message naming the missing control.
    panel->SetMusicLight(1, 2, 1);
    panel->GetMusicLight(true);
    EXPECT_TRUE(debug.Contains(" SetAudioLightInfo control is NULL"));
    EXPECT_TRUE(debug.Contains("GetAudioLightInfo control is NULL"));
}

}  // namespace

namespace {

TEST(LightPanelTexts, EveryTextTheLightingPartsShowExistsInBothLanguages) {
    QStringList ids;
    // Collects every text, tooltip and prompt-text id named in attributes of the two skin files.
    const QRegularExpression re(QStringLiteral("(?:textid|tooltipid|prompttextid)=\"([^\"]+)\""));
    for (const char* file :
         {"XML/CustomControlXML/LightControl.xml", "XML/DeviceXml/mousepaddevice.xml"}) {
        QFile f(platform::SkinFolder() + QString::fromLatin1(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        const QString body = QString::fromUtf8(f.readAll());
        for (auto m = re.globalMatch(body); m.hasNext();)
            ids << m.next().captured(1);
    }
    // Requiring more than 30 ids guards against the files or the pattern matching nothing.
    ASSERT_GT(ids.size(), 30);
    // The effect names of every preset set, and the direction texts the
    // layout tables set.
    for (int set = 0; set < 4; ++set)
        for (const QString& name :
             devices::ReadLightPresets({}, platform::GetDefaultDataFolder() + "default_light.json",
                                       {}, set)
                 .presetNames)
            ids << name;
    for (const char* id : {"light_set_right_to_left_text", "light_set_left_to_right_text",
                           "light_set_down_to_up_text", "light_set_up_to_down_text",
                           "light_set_outside_to_inside_text", "light_set_inside_to_outside_text"})
        ids << QString::fromLatin1(id);
    // Duplicates across files and preset sets are dropped, so each missing id is reported once per
    // language.
    ids.removeDuplicates();
    auto* rm = ui::CResourceManager::GetInstance();
    for (const char* language : {"en", "cn"}) {
        // Each language is loaded in turn, and every id must have a text in it.
        ASSERT_TRUE(paneltest::UseSkinLanguage(language));
        for (const QString& id : ids)
            EXPECT_TRUE(rm->HasText(id)) << language << ": " << id.toStdString();
    }
}

}  // namespace
