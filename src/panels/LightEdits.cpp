/*
 * Turns each user change on a lighting panel into a light edit or a music edit. Light handlers
 * read the new value from the panel, show what follows from it, and hand a field setter to
 * ApplyLightEdit, which edits the device's four light words, stores, saves, reloads the preview
 * and writes the settings block. Music handlers hand a record change to ApplyMusicEdit, which
 * stores, saves and reloads but writes no settings block. Every handler does nothing when
 * LightPanelOf finds no panel.
 */
#include "panels/LightEdits.h"

#include "devices/MusicWords.h"
#include "devices/VelmoraUSBDevice.h"
#include "panels/LightControlUI.h"
#include "ui/UIColorPalette.h"

#include <QGuiApplication>
#include <QScreen>

namespace panels {

namespace {

// Replaces one 8-bit component and keeps alpha; e.g. 0xFF102030 with green (1) set to 0x80 clears
// bits 8..15 and gives 0xFF108030.
uint32_t WithComponent(uint32_t argb, int component, int value) {
    const int shift = 16 - 8 * component;  // red 16, green 8, blue 0
    return (argb & ~(0xFFu << shift)) | uint32_t(value) << shift;
}

// The panel shows `argb` as the colour and the colourful option cleared.
void ShowPlainColour(CLightControlUI& panel, uint32_t argb) {
    panel.ShowColour(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
    panel.SetColourful(false);
}

// Colour bytes and colourful byte of word 1 change in one edit, so one settings write carries
// both.
int ApplyColour(devices::CVelmoraUSBDevice& device, uint32_t argb, bool colourful) {
    return ApplyLightEdit(device, [&](devices::LightWords& w) {
        LightFields::SetColour(w, argb);
        LightFields::SetColourful(w, colourful);
    });
}

// The music edit: the panel's record with `change` applied goes to the
// device, its profile and its preview.
void ApplyMusicEdit(devices::CVelmoraUSBDevice& device,
                    const std::function<void(profiles::AudioLightInfo&)>& change) {
    // The record comes from the device's music words through FromMusicWords; an empty `change`
    // stores it back as it stands.
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return;
    profiles::AudioLightInfo music = devices::FromMusicWords(device.GetMusicColor());
    if (change)
        change(music);
    device.SetMusicColor(devices::ToMusicWords(music));
    device.SaveProfile();
    device.LoadLightState();
}

void ApplyMusicColour(devices::CVelmoraUSBDevice& device, uint32_t argb) {
    ApplyMusicEdit(device, [argb](profiles::AudioLightInfo& m) {
        const uint8_t r = uint8_t(argb >> 16), g = uint8_t(argb >> 8), b = uint8_t(argb);
        // ColorTypeFlags picks the target: set, the colour becomes the foreground (peak) colour;
        // clear, the background colour.
        if (m.ColorTypeFlags) {
            m.FgColorR = r;
            m.FgColorG = g;
            m.FgColorB = b;
            m.SevenColorFlags = 0;  // a chosen peak colour ends the colourful peaks
        } else {
            m.BkColorR = r;
            m.BkColorG = g;
            m.BkColorB = b;
        }
    });
}

}  // namespace

// dynamic_cast gives null when the device has no light panel or one of another ILightPanel type.
CLightControlUI* LightPanelOf(devices::CVelmoraUSBDevice& device) {
    return dynamic_cast<CLightControlUI*>(device.GetLightPanel());
}

QSize SettingsScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(0, 0);
    // geometry() is in logical pixels; scaling by devicePixelRatio gives device pixels, e.g. 1920
    // x 1080 at ratio 1.5 becomes 2880 x 1620.
    return screen->geometry().size() * screen->devicePixelRatio();
}

int ApplyLightEdit(devices::CVelmoraUSBDevice& device,
                   const std::function<void(devices::LightWords&)>& change) {
    // Any edit ends synchronised lighting on this device's channel before its words are read and
    // changed.
    device.Channel().SetSyncLighting(false);
    devices::LightWords words = device.GetLightParams();
    if (change)
        change(words);
    // The words are stored, saved and reloaded into the preview before the write; only the write's
    // result is answered.
    device.SetLightParams(words);
    device.SaveProfile();
    device.LoadLightState();
    const QSize screen = SettingsScreenSize();
    return device.WriteDeviceSettings(0, 0, 1, screen.width(), screen.height());
}

int EffectSelected(devices::CVelmoraUSBDevice& device, int selection) {
    CLightControlUI* panel = LightPanelOf(device);
    // A negative row changes nothing and answers 0; the panel is laid out for the effect before
    // the edit is applied.
    if (!panel || selection < 0)
        return 0;
    panel->SelectEffect(selection);
    return ApplyLightEdit(device,
                          [&](devices::LightWords& w) { LightFields::SetEffect(w, selection); });
}

int BrightnessChanged(devices::CVelmoraUSBDevice& device) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return 0;
    const int value = panel->GetBrightness();
    return ApplyLightEdit(device,
                          [&](devices::LightWords& w) { LightFields::SetBrightness(w, value); });
}

int SpeedChanged(devices::CVelmoraUSBDevice& device) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return 0;
    const int value = panel->GetSpeed();
    return ApplyLightEdit(device, [&](devices::LightWords& w) { LightFields::SetSpeed(w, value); });
}

int DirectionSelected(devices::CVelmoraUSBDevice& device, int direction) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return 0;
    // Any nonzero direction becomes 1, so the option and byte 3 of word 0 hold only 0 or 1.
    direction = direction ? 1 : 0;
    panel->SetDirection(direction);
    return ApplyLightEdit(device,
                          [&](devices::LightWords& w) { LightFields::SetDirection(w, direction); });
}

int ColourfulChanged(devices::CVelmoraUSBDevice& device) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return 0;
    const bool on = panel->GetColourful();
    return ApplyLightEdit(device,
                          [&](devices::LightWords& w) { LightFields::SetColourful(w, on); });
}

int PaletteColourChanged(devices::CVelmoraUSBDevice& device) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return 0;
    const uint32_t argb = panel->GetPaletteColor();
    ShowPlainColour(*panel, argb);
    return ApplyColour(device, argb, false);
}

int PresetColourClicked(devices::CVelmoraUSBDevice& device, int preset) {
    CLightControlUI* panel = LightPanelOf(device);
    // A preset number without its swatch answers 0 with no edit, instead of applying the 0 that
    // GetPresetColor gives for a missing control.
    if (!panel || !panel->Control(QByteArray("color_option_" + QByteArray::number(preset))))
        return 0;
    const uint32_t argb = panel->GetPresetColor(preset);
    ShowPlainColour(*panel, argb);
    return ApplyColour(device, argb, false);
}

// Unlike the palette and swatch handlers, the dialog's colourful choice is shown and stored as
// given, not cleared.
int ColourChosen(devices::CVelmoraUSBDevice& device, uint32_t argb, bool colourful) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return 0;
    panel->ShowColour(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
    panel->SetColourful(colourful);
    return ApplyColour(device, argb, colourful);
}

int ColourEditLeft(devices::CVelmoraUSBDevice& device, int component) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel || component < CLightControlUI::kRed || component > CLightControlUI::kBlue)
        return 0;
    const int value = ui::TakeColorComponent(panel->ColorEdit(component));
    // The other two components are what the device has, not what their
    // edits may hold unconfirmed.
    const devices::LightWords words = device.GetLightParams();
    // Word 1 holds red in byte 1, green in byte 2, blue in byte 3; e.g. 0x30201001 reads as 0x10,
    // 0x20, 0x30, and blue left at 255 gives 0xFF1020FF.
    const uint32_t current =
        OpaqueColour(uint8_t(words[1] >> 8), uint8_t(words[1] >> 16), uint8_t(words[1] >> 24));
    const uint32_t argb = WithComponent(current, component, value);
    ShowPlainColour(*panel, argb);
    return ApplyColour(device, argb, false);
}

// The sub-mode goes to byte 3 of word 2; the combo already shows it, so nothing is shown here.
int ZzccModeSelected(devices::CVelmoraUSBDevice& device, int mode) {
    if (!LightPanelOf(device) || mode < 0)
        return 0;
    return ApplyLightEdit(device,
                          [&](devices::LightWords& w) { LightFields::SetZzccMode(w, mode); });
}

void MusicStyleSelected(devices::CVelmoraUSBDevice& device, int style) {
    if (style < 0)
        return;
    ApplyMusicEdit(device, [style](profiles::AudioLightInfo& m) { m.AudioMode = uint8_t(style); });
}

void MusicOptionsChanged(devices::CVelmoraUSBDevice& device) {
    ApplyMusicEdit(device, {});
}

void MusicPaletteColourChanged(devices::CVelmoraUSBDevice& device) {
    if (CLightControlUI* panel = LightPanelOf(device))
        ApplyMusicColour(device, panel->GetMusicPaletteColor());
}

void MusicPresetColourClicked(devices::CVelmoraUSBDevice& device, int preset) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel || !panel->Control(QByteArray("audiocolor_option_" + QByteArray::number(preset))))
        return;
    ApplyMusicColour(device, panel->GetMusicPresetColor(preset));
}

void MusicColourEditLeft(devices::CVelmoraUSBDevice& device, int component) {
    CLightControlUI* panel = LightPanelOf(device);
    if (!panel || component < CLightControlUI::kRed || component > CLightControlUI::kBlue)
        return;
    // Unlike ColourEditLeft, all three components come from the music edits' texts; `component`
    // only has to be in range.
    uint32_t argb = OpaqueColour(0, 0, 0);
    for (int c = CLightControlUI::kRed; c <= CLightControlUI::kBlue; ++c)
        argb = WithComponent(argb, c, ui::ColorComponentFromText(panel->GetMusicColorText(c)));
    ApplyMusicColour(device, argb);
}

}  // namespace panels
