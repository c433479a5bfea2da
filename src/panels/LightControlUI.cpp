/*
 * Drives the lighting panel of a device page. It finds its skin controls by name through the
 * window manager. It decodes the device's packed light and music words into sliders, combos,
 * options, colour edits and palettes, and reads the user's choices back. Layout changes are
 * recorded in two steps: SetEnabled only stores a wanted state per control name, and ApplyEnabled
 * later pushes those states down the control tree. UpdateLayout and SetMusicLight end with
 * ApplyEnabled. The music state is kept in m_music so that reading it back keeps every field the
 * panel does not show.
 */
#include "panels/LightControlUI.h"

#include "devices/MusicWords.h"
#include "panels/LightLayout.h"
#include "platform/Debug.h"
#include "ui/UIButton.h"
#include "ui/UIColorPalette.h"
#include "ui/UICombo.h"
#include "ui/UIControlFactory.h"
#include "ui/UIManager.h"
#include "ui/UIProgress.h"

#include <functional>

namespace panels {

namespace {

constexpr char kEffectCombo[] = "light_combo_modeSelect";
constexpr char kBrightnessSlider[] = "deng_light_slider";
constexpr char kSpeedSlider[] = "deng_speed_slider";
constexpr char kBrightnessValue[] = "deng_light_value";
constexpr char kSpeedValue[] = "deng_speed_value";
constexpr char kPalette[] = "deng_Color_Pallet";
constexpr char kColourButton[] = "deng_colordp_btn";
constexpr char kColourful[] = "deng_7color_check";
constexpr char kLeft[] = "deng_FXL_check";
constexpr char kRight[] = "deng_FXR_check";
constexpr char kSyncButton[] = "deng_same_mode";
constexpr char kCustomCombo[] = "light_combo_custommodeSelect";
constexpr char kZzccCombo[] = "light_combo_ZZCCmodeSelect";
constexpr char kMusicCombo[] = "light_combo_audiomodeSelect";
constexpr char kMusicPalette[] = "deng_audioColor_Pallet";
constexpr char kMusicColourButton[] = "deng_audiocolordp_btn";
constexpr char kMusicColourful[] = "deng_7audiocolor_check";
constexpr char kMusicBackground[] = "audio_BkColor_check";
constexpr char kMusicForeground[] = "audio_FgColor_check";
constexpr char kColourTabs[] = "light_color_tablayout";

// Indexed by the colour component, so kRed..kBlue are used as positions 0..2 in this table and in
// kMusicEdits.
constexpr const char* kEdits[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr const char* kMusicEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};

// Music style whose colours cannot be set.
constexpr int kStyleWithoutColour = 3;

// Each helper takes one byte of a 0xAARRGGBB value and ignores alpha; for 0xFF112233, Red gives
// 0x11, Green 0x22 and Blue 0x33.
uint8_t Red(uint32_t argb) {
    return uint8_t(argb >> 16);
}
uint8_t Green(uint32_t argb) {
    return uint8_t(argb >> 8);
}
uint8_t Blue(uint32_t argb) {
    return uint8_t(argb);
}

bool ValidComponent(int component) {
    return component >= CLightControlUI::kRed && component <= CLightControlUI::kBlue;
}

}  // namespace

// Unregisters only when Init's AddNotifier call succeeded.
CLightControlUI::~CLightControlUI() {
    if (m_notifying && m_pManager)
        m_pManager->RemoveNotifier(this);
}

QString CLightControlUI::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CLightControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    if (name == QLatin1String(devices::kLightPanelInterface))
        return static_cast<devices::ILightPanel*>(this);
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

void CLightControlUI::Init() {
    ui::CHorizontalLayoutUI::Init();
    // m_notifying keeps a repeated Init from registering this panel twice.
    if (m_pManager && !m_notifying)
        m_notifying = m_pManager->AddNotifier(this);
    // Option groups are shared by the whole window and every device page
    // has its own panel: the groups of this panel get a name of their own.
    const QString own = QStringLiteral("@%1").arg(quintptr(this), 0, 16);
    for (QWidget* child : findChildren<QWidget*>()) {
        auto* option = dynamic_cast<ui::COptionUI*>(child);
        const QString group = option ? option->GetGroup() : QString();
        // The endsWith test stops a second Init from adding the suffix again; a group "g" becomes
        // "g@" plus this panel's address in hex.
        if (!group.isEmpty() && !group.endsWith(own))
            option->SetGroup(group + own);
    }
    ShowSliderValue(kBrightnessSlider, kBrightnessValue);
    ShowSliderValue(kSpeedSlider, kSpeedValue);
}

void CLightControlUI::Notify(ui::TNotifyUI& msg) {
    // Ignores messages without a sender and anything other than slider value changes; only the two
    // sliders' number labels are refreshed here.
    if (!msg.pSender || (msg.sType != QLatin1String(ui::DUI_MSGTYPE_MOVEVALUECHANGED) &&
                         msg.sType != QLatin1String(ui::DUI_MSGTYPE_VALUECHANGED)))
        return;
    if (msg.pSender == Control(kBrightnessSlider))
        ShowSliderValue(kBrightnessSlider, kBrightnessValue);
    else if (msg.pSender == Control(kSpeedSlider))
        ShowSliderValue(kSpeedSlider, kSpeedValue);
}

// --- Lookup -----------------------------------------------------------------

ui::CControlUI* CLightControlUI::Control(const char* name) const {
    if (!m_pManager)
        return nullptr;
    return m_pManager->FindSubControlByName(const_cast<CLightControlUI*>(this),
                                            QString::fromLatin1(name));
}

template <class T>
T* CLightControlUI::Find(const char* name) const {
    return dynamic_cast<T*>(Control(name));
}

ui::CComboUI* CLightControlUI::Combo(const char* name) const {
    return Find<ui::CComboUI>(name);
}

ui::CSliderUI* CLightControlUI::Slider(const char* name) const {
    return Find<ui::CSliderUI>(name);
}

ui::COptionUI* CLightControlUI::Option(const char* name) const {
    return Find<ui::COptionUI>(name);
}

ui::CColorPaletteUI* CLightControlUI::Palette(const char* name) const {
    return Find<ui::CColorPaletteUI>(name);
}

void CLightControlUI::SetVisible(const char* name, bool visible) {
    if (ui::CControlUI* c = Control(name))
        c->SetVisible(visible);
}

void CLightControlUI::SetEnabled(const char* name, bool enabled) {
    // Only records the wish; nothing changes on screen until ApplyEnabled runs, and later calls
    // for the same name override earlier ones.
    m_ownEnabled[QString::fromLatin1(name)] = enabled;
}

void CLightControlUI::ApplyEnabled() {
    // A part is usable when it and every layout around it is enabled: the
    // controls inside a disabled layout are disabled with it, and come back
    // with their own state when it is enabled again.
    std::function<void(ui::CControlUI*, bool)> walk = [&](ui::CControlUI* c, bool around) {
        const auto own = m_ownEnabled.find(c->GetName());
        // Controls with no recorded entry count as enabled. For example, a child recorded as true
        // under "deng_color_layout" recorded as false ends up disabled, and it turns enabled again
        // once the layout is recorded as true.
        const bool enabled = around && (own == m_ownEnabled.end() || own->second);
        c->SetEnabled(enabled);
        auto* container = dynamic_cast<ui::CContainerUI*>(c);
        if (!container || dynamic_cast<ui::CComboUI*>(c))
            return;  // a combo's rows follow the combo
        for (int i = 0; i < container->GetCount(); ++i)
            if (ui::CControlUI* child = container->GetItemAt(i))
                walk(child, enabled);
    };
    for (int i = 0; i < GetCount(); ++i)
        if (ui::CControlUI* child = GetItemAt(i))
            walk(child, true);
}

void CLightControlUI::SetOptionTextId(const char* name, const char* textId) {
    if (ui::CControlUI* c = Control(name))
        c->SetTextId(QString::fromLatin1(textId));
}

void CLightControlUI::ShowSliderValue(const char* slider, const char* label) {
    ui::CSliderUI* s = Slider(slider);
    ui::CControlUI* l = Control(label);
    if (s && l)
        l->SetText(QString::number(s->GetValue()));
}

bool CLightControlUI::SelectComboRow(const char* name, int n) {
    ui::CComboUI* combo = Combo(name);
    // Refuses missing combos and rows outside 0..count-1 and answers false, so the current
    // selection stays.
    return combo && n >= 0 && n < combo->GetCount() && combo->SelectItem(n, false, false);
}

int CLightControlUI::ComboRow(const char* name) const {
    ui::CComboUI* combo = Combo(name);
    return combo ? combo->GetCurSel() : -1;
}

uint32_t CLightControlUI::ButtonColour(const char* prefix, int n) const {
    // Builds names such as "color_option_" + 3 = "color_option_3"; a missing button gives colour
    // 0.
    const QByteArray name = QByteArray(prefix) + QByteArray::number(n);
    ui::CControlUI* c = Control(name.constData());
    return c ? c->GetBkColor() : 0;
}

// --- Family and effect list --------------------------------------------------

void CLightControlUI::SetLightFamily(int type) {
    m_family = LightFamilyOf(type);
}

void CLightControlUI::SetEffectList(const std::vector<QString>& names,
                                    const std::vector<int32_t>& visible, int brightnessMax,
                                    int speedMax) {
    if (ui::CComboUI* combo = Combo(kEffectCombo)) {
        combo->RemoveAll();
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto* row = new ui::CListLabelElementUI();
            row->SetFixedHeight(30);
            row->SetTextId(names[i]);
            row->SetUserData(names[i]);
            // Rows past the end of visible stay shown: with five names and visible {1, 0}, only
            // row 1 is hidden.
            row->SetVisible(i >= visible.size() || visible[i] != 0);
            combo->Add(row);
        }
    }
    if (ui::CSliderUI* s = Slider(kBrightnessSlider))
        s->SetMaxValue(brightnessMax);
    if (ui::CSliderUI* s = Slider(kSpeedSlider))
        s->SetMaxValue(speedMax);
    // Refreshed after the new maxima so that the labels match the sliders' current values.
    ShowSliderValue(kBrightnessSlider, kBrightnessValue);
    ShowSliderValue(kSpeedSlider, kSpeedValue);
}

void CLightControlUI::SetPresetLists(const devices::LightPresetLists& lists) {
    // Brightness and speed have five steps (0..4) in every family.
    SetEffectList(lists.presetNames, lists.presetVisible, 4, 4);
}

// --- Light state ---------------------------------------------------------------

void CLightControlUI::SetLightState(uint32_t word1, uint32_t word2, uint32_t word3) {
    // word1 packs effect (bits 0-7), brightness (8-15), speed (16-23) and direction (24-31); word1
    // 0x01020305 gives effect 5, brightness 3, speed 2 and direction 1.
    const int effect = int(word1 & 0xFF);
    SelectComboRow(kEffectCombo, effect);
    SetBrightness(int((word1 >> 8) & 0xFF));
    SetSpeed(int((word1 >> 16) & 0xFF));
    // word2 holds the colourful flag in its low byte and red, green and blue in the bytes above
    // it; 0x33221101 shows 17, 34, 51 with colourful on.
    ShowColour(uint8_t(word2 >> 8), uint8_t(word2 >> 16), uint8_t(word2 >> 24));
    SetColourful((word2 & 0xFF) != 0);
    SetZzccMode(int(word3 >> 24));
    // The direction is set before UpdateLayout, which may then relabel the left and right options
    // for the effect.
    SetDirection(int((word1 >> 24) & 0xFF));
    UpdateLayout(m_family, effect);
}

void CLightControlUI::ShowLightParams(const devices::LightWords& words) {
    SetLightState(words[0], words[1], words[2]);
    // Only the keyboard family has a custom group, taken from the low byte of the fourth word.
    if (m_family == kFamilyKeyboard)
        SetCustomGroup(int(words[3] & 0xFF));
}

void CLightControlUI::SelectEffect(int n) {
    SelectComboRow(kEffectCombo, n);
    UpdateLayout(m_family, n);
}

int CLightControlUI::GetSelectedEffect() const {
    return ComboRow(kEffectCombo);
}

void CLightControlUI::SetBrightness(int value) {
    if (ui::CSliderUI* s = Slider(kBrightnessSlider))
        s->SetValue(value);
    ShowSliderValue(kBrightnessSlider, kBrightnessValue);
}

int CLightControlUI::GetBrightness() const {
    ui::CSliderUI* s = Slider(kBrightnessSlider);
    return s ? s->GetValue() : 0;
}

void CLightControlUI::SetSpeed(int value) {
    if (ui::CSliderUI* s = Slider(kSpeedSlider))
        s->SetValue(value);
    ShowSliderValue(kSpeedSlider, kSpeedValue);
}

int CLightControlUI::GetSpeed() const {
    ui::CSliderUI* s = Slider(kSpeedSlider);
    return s ? s->GetValue() : 0;
}

ui::CControlUI* CLightControlUI::ColorEdit(int component) const {
    return ValidComponent(component) ? Control(kEdits[component]) : nullptr;
}

void CLightControlUI::SetColorText(int component, const QString& text) {
    if (!ValidComponent(component))
        return;
    if (ui::CControlUI* edit = Control(kEdits[component]))
        edit->SetText(text);
}

QString CLightControlUI::GetColorText(int component) const {
    if (!ValidComponent(component))
        return QString();
    ui::CControlUI* edit = Control(kEdits[component]);
    return edit ? edit->GetText() : QString();
}

void CLightControlUI::SetPaletteColor(uint32_t argb) {
    if (ui::CColorPaletteUI* p = Palette(kPalette))
        p->SetSelectColor(argb);
    if (ui::CControlUI* button = Control(kColourButton))
        button->SetBkColor(argb);
}

uint32_t CLightControlUI::GetPaletteColor() const {
    ui::CColorPaletteUI* p = Palette(kPalette);
    return p ? p->GetSelectColor() : 0xFF000000u;
}

uint32_t CLightControlUI::GetPresetColor(int n) const {
    return ButtonColour("color_option_", n);
}

void CLightControlUI::ShowColour(uint8_t red, uint8_t green, uint8_t blue) {
    SetColorText(kRed, QString::asprintf("%d", red));
    SetColorText(kGreen, QString::asprintf("%d", green));
    SetColorText(kBlue, QString::asprintf("%d", blue));
    SetPaletteColor(OpaqueColour(red, green, blue));
}

void CLightControlUI::SetColourful(bool on) {
    if (ui::COptionUI* o = Option(kColourful))
        o->Selected(on, false);
}

bool CLightControlUI::GetColourful() const {
    ui::COptionUI* o = Option(kColourful);
    return o && o->IsSelected();
}

void CLightControlUI::SetDirection(int flag) {
    ui::COptionUI* left = Option(kLeft);
    ui::COptionUI* right = Option(kRight);
    if (left)
        left->Selected(flag != 0, false);
    if (right)
        right->Selected(flag == 0, false);
}

int CLightControlUI::GetDirection() const {
    ui::COptionUI* left = Option(kLeft);
    return left && left->IsSelected() ? 1 : 0;
}

void CLightControlUI::SetCustomGroup(int n) {
    SelectComboRow(kCustomCombo, n);
}

int CLightControlUI::GetCustomGroup() const {
    return ComboRow(kCustomCombo);
}

void CLightControlUI::SetZzccMode(int n) {
    SelectComboRow(kZzccCombo, n);
}

int CLightControlUI::GetZzccMode() const {
    return ComboRow(kZzccCombo);
}

// --- Layout and sync -------------------------------------------------------------

void CLightControlUI::UpdateLayout(int family, int effect) {
    const std::optional<LightLayoutReset> reset = LightLayoutResetFor(family);
    const std::optional<LightLayoutRule> rule = LightLayoutFor(family, effect);
    // Nothing is changed when the family or the effect has no layout entry.
    if (!reset || !rule)
        return;
    // Every family: the effect row works, the sync button waits for a line
    // that offers it, the direction row is enabled before the line decides.
    SetEnabled("lighteffect_layout", true);
    SetVisible(kSyncButton, false);
    SetEnabled("deng_fx_layout", true);
    if (reset->hideCustom)
        SetVisible("lightcustom_layout", false);
    if (reset->hideZzcc)
        SetVisible("light_combo_ZZCCmodeSelectLayout", false);
    if (reset->hideMusic)
        SetVisible("light_combo_AudiomodeSelectLayout", false);
    if (reset->showSpeed)
        SetVisible("deng_speed_layout", true);
    if (reset->enableColourLayout)
        SetEnabled("light_color_layout", true);
    if (reset->leftText)
        SetOptionTextId(kLeft, reset->leftText);
    if (reset->rightText)
        SetOptionTextId(kRight, reset->rightText);
    auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(Control(kColourTabs));
    if (reset->firstColourPage && tabs)
        tabs->SelectItem(0);

    // The family reset above runs first, and the effect's rule then overrides it; for example,
    // deng_fx_layout is set enabled first and then takes rule->direction.
    SetEnabled("deng_color_layout", rule->colourRow);
    SetEnabled(kColourful, rule->colourful);
    SetEnabled("colorpallet_layout", rule->palette);
    SetEnabled("deng_light_layout", rule->brightness);
    SetEnabled("deng_speed_layout", rule->speed);
    SetEnabled("deng_fx_layout", rule->direction);
    if (rule->speedHidden)
        SetVisible("deng_speed_layout", false);
    if (rule->zzccShown)
        SetVisible("light_combo_ZZCCmodeSelectLayout", true);
    if (rule->customShown)
        SetVisible("lightcustom_layout", true);
    // Music effects also move the colour tabs to their second page, where the reset selected the
    // first.
    if (rule->musicShown) {
        SetVisible("light_combo_AudiomodeSelectLayout", true);
        if (tabs)
            tabs->SelectItem(1);
    }
    if (rule->colourLayoutDisabled)
        SetEnabled("light_color_layout", false);
    if (rule->leftText)
        SetOptionTextId(kLeft, rule->leftText);
    if (rule->rightText)
        SetOptionTextId(kRight, rule->rightText);
    if (rule->sync)
        ShowSyncButton(1);
    // The external colour (keyboard effect 30): its sliders and the styles
    // take the place of the colour page, which has nothing to set there.
    const bool external = family == kFamilyKeyboard && effect == 30;
    SetVisible("light_external_layout", external);
    SetVisible("light_color_layout", !external);
    // Makes every SetEnabled call above take effect in one walk.
    ApplyEnabled();
}

void CLightControlUI::SetSyncAvailable(bool available) {
    m_syncAvailable = available;
    // Re-runs the layout for the selected effect so that the sync button follows the new
    // availability at once.
    UpdateLayout(m_family, GetSelectedEffect());
}

void CLightControlUI::ShowSyncButton(int request) {
    // The button shows only when the device offers sync and the layout line asks for it; request 0
    // always hides it.
    SetVisible(kSyncButton, m_syncAvailable && request != 0);
}

// --- Music light -------------------------------------------------------------------

void CLightControlUI::ShowMusicColour(uint8_t red, uint8_t green, uint8_t blue) {
    const uint8_t rgb[] = {red, green, blue};
    for (int i = kRed; i <= kBlue; ++i)
        if (ui::CControlUI* edit = Control(kMusicEdits[i]))
            edit->SetText(QString::asprintf("%d", rgb[i]));
    const uint32_t argb = OpaqueColour(red, green, blue);
    if (ui::CColorPaletteUI* p = Palette(kMusicPalette))
        p->SetSelectColor(argb);
    if (ui::CControlUI* button = Control(kMusicColourButton))
        button->SetBkColor(argb);
}

void CLightControlUI::SetMusicLight(uint32_t modeAndBackground, uint32_t foregroundAndColourful,
                                    uint32_t target) {
    // m_music is stored before the controls are checked, so a later GetMusicLight starts from
    // these words even when the controls are missing.
    m_music = devices::FromMusicWords({modeAndBackground, foregroundAndColourful, target});
    ui::COptionUI* background = Option(kMusicBackground);
    ui::COptionUI* foreground = Option(kMusicForeground);
    ui::COptionUI* colourful = Option(kMusicColourful);
    if (!Combo(kMusicCombo) || !background || !foreground || !colourful) {
        platform::DebugLine(QStringLiteral(" SetAudioLightInfo control is NULL"));
        return;
    }
    SelectComboRow(kMusicCombo, m_music.AudioMode);
    const bool onForeground = m_music.ColorTypeFlags != 0;
    foreground->Selected(onForeground, false);
    background->Selected(!onForeground, false);
    // The colourful option works only on foreground colour, and its tick is only updated in that
    // case; the edits and palette show whichever side is active.
    SetEnabled(kMusicColourful, onForeground);
    if (onForeground) {
        colourful->Selected(m_music.SevenColorFlags != 0, false);
        ShowMusicColour(m_music.FgColorR, m_music.FgColorG, m_music.FgColorB);
    } else {
        ShowMusicColour(m_music.BkColorR, m_music.BkColorG, m_music.BkColorB);
    }
    // Style kStyleWithoutColour disables both colour rows.
    const bool colours = m_music.AudioMode != kStyleWithoutColour;
    SetEnabled("light_audiocolor_layout", colours);
    SetEnabled("audiocolorpallet_layout", colours);
    ApplyEnabled();
}

void CLightControlUI::SetMusicColor(const devices::MusicWords& words) {
    SetMusicLight(words[0], words[1], words[2]);
}

devices::MusicWords CLightControlUI::GetMusicLight(bool takeColour) const {
    // Starts from the stored state, so the fields without a control (such as the target word) come
    // back unchanged.
    profiles::AudioLightInfo music = m_music;
    ui::CComboUI* combo = Combo(kMusicCombo);
    ui::COptionUI* background = Option(kMusicBackground);
    ui::COptionUI* foreground = Option(kMusicForeground);
    ui::COptionUI* colourful = Option(kMusicColourful);
    if (!combo || !background || !foreground || !colourful) {
        platform::DebugLine(QStringLiteral("GetAudioLightInfo control is NULL"));
        return devices::ToMusicWords(music);
    }
    // With no row selected, the stored mode is kept.
    if (combo->GetCurSel() >= 0)
        music.AudioMode = uint8_t(combo->GetCurSel());
    music.SevenColorFlags = colourful->IsSelected() ? 1 : 0;
    const bool wasForeground = music.ColorTypeFlags != 0;
    // The stored side wins unless the opposite option is selected. Stored foreground with
    // "background" ticked gives background, and stored background switches only when "foreground"
    // is ticked.
    const bool onForeground = (wasForeground && !background->IsSelected()) ||
                              (!wasForeground && foreground->IsSelected());
    music.ColorTypeFlags = onForeground ? 1 : 0;
    if (takeColour) {
        ui::CControlUI* button = Control(kMusicColourButton);
        if (!button) {
            platform::DebugLine(QStringLiteral("GetLightAudioColor control is NULL"));
        } else {
            // The colour comes from the colour button's background, not from the palette, and it
            // goes only into the active side; the other side keeps its stored bytes.
            const uint32_t argb = button->GetBkColor();
            if (onForeground) {
                music.FgColorR = Red(argb);
                music.FgColorG = Green(argb);
                music.FgColorB = Blue(argb);
            } else {
                music.BkColorR = Red(argb);
                music.BkColorG = Green(argb);
                music.BkColorB = Blue(argb);
            }
        }
    }
    return devices::ToMusicWords(music);
}

uint32_t CLightControlUI::GetMusicPresetColor(int n) const {
    return ButtonColour("audiocolor_option_", n);
}

uint32_t CLightControlUI::GetMusicPaletteColor() const {
    ui::CColorPaletteUI* p = Palette(kMusicPalette);
    // Opaque black when the palette is missing, like GetPaletteColor.
    return p ? p->GetSelectColor() : 0xFF000000u;
}

QString CLightControlUI::GetMusicColorText(int component) const {
    if (!ValidComponent(component))
        return QString();
    ui::CControlUI* edit = Control(kMusicEdits[component]);
    return edit ? edit->GetText() : QString();
}

void RegisterLightControl() {
    ui::CControlFactory::GetInstance()->RegistControl<CLightControlUI>(
        QStringLiteral("CLightControlUI"));
}

}  // namespace panels
