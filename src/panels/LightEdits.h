// What a user's change on a device's lighting panel does: the "light edit".
// The device leaves synchronised lighting, the changed field goes into its
// four light words, which are stored in the device and its profile, saved,
// taken into the light preview and written to the device. The functions
// below read the new value from the panel, show on the panel what follows
// from it (a colour picked from a swatch fills the edits, clears the
// colourful option ...) and apply the edit. They answer the result of the
// settings write, or 0 when the page has no lighting panel.
#pragma once

#include "devices/DeviceContract.h"

#include <QSize>
#include <cstdint>
#include <functional>

namespace devices {
class CVelmoraUSBDevice;
}

namespace panels {

class CLightControlUI;

// The lighting panel of a device's page, null when it has none.
CLightControlUI* LightPanelOf(devices::CVelmoraUSBDevice& device);

// The screen size written with the settings block: the primary screen in
// device pixels (0 x 0 without a screen).
QSize SettingsScreenSize();

// Field access to the light words.
struct LightFields {
    static int Effect(const devices::LightWords& w) { return int(w[0] & 0xFF); }
    static void SetEffect(devices::LightWords& w, int v) { SetByte(w[0], 0, v); }
    static void SetBrightness(devices::LightWords& w, int v) { SetByte(w[0], 1, v); }
    static void SetSpeed(devices::LightWords& w, int v) { SetByte(w[0], 2, v); }
    static void SetDirection(devices::LightWords& w, int v) { SetByte(w[0], 3, v); }
    static void SetColourful(devices::LightWords& w, bool on) { SetByte(w[1], 0, on ? 1 : 0); }
    static void SetColour(devices::LightWords& w, uint32_t argb) {
        w[1] = (w[1] & 0xFF) | (argb >> 16 & 0xFF) << 8 | (argb >> 8 & 0xFF) << 16 |
               (argb & 0xFF) << 24;
    }
    static void SetZzccMode(devices::LightWords& w, int v) { SetByte(w[2], 3, v); }
    static void SetCustomGroup(devices::LightWords& w, int v) { SetByte(w[3], 0, v); }
    static void SetByte(uint32_t& word, int byte, int value) {
        const int shift = byte * 8;
        word = (word & ~(0xFFu << shift)) | (uint32_t(value) & 0xFF) << shift;
    }
};

// The light edit itself: leaves sync, `change` edits the words, then
// SetLightParams, SaveProfile, LoadLightState and WriteDeviceSettings (0,
// 0, 1, screen width, screen height).
int ApplyLightEdit(devices::CVelmoraUSBDevice& device,
                   const std::function<void(devices::LightWords&)>& change);

// "light_combo_modeSelect": the effect of the selected row.
int EffectSelected(devices::CVelmoraUSBDevice& device, int selection);
// "deng_light_slider", "deng_speed_slider": the slider's value.
int BrightnessChanged(devices::CVelmoraUSBDevice& device);
int SpeedChanged(devices::CVelmoraUSBDevice& device);
// "deng_FXL_check" (direction 1) / "deng_FXR_check" (direction 0) selected.
int DirectionSelected(devices::CVelmoraUSBDevice& device, int direction);
// "deng_7color_check" changed: the colourful flag follows the option.
int ColourfulChanged(devices::CVelmoraUSBDevice& device);
// "deng_Color_Pallet" colour changed, "color_option_" + n clicked, a colour
// chosen in the palette dialog: the colour replaces the colourful mode
// (the dialog's colourful choice keeps it).
int PaletteColourChanged(devices::CVelmoraUSBDevice& device);
int PresetColourClicked(devices::CVelmoraUSBDevice& device, int preset);
int ColourChosen(devices::CVelmoraUSBDevice& device, uint32_t argb, bool colourful);
// "deng_edit_R/G/B" lost focus: the component's number, limited to 0..255
// (the edit then shows the number used).
int ColourEditLeft(devices::CVelmoraUSBDevice& device, int component);
// "light_combo_ZZCCmodeSelect": the keyboard's zone sub-mode.
int ZzccModeSelected(devices::CVelmoraUSBDevice& device, int mode);

// Music light: fetch the record from the panel, change it, store it in the
// device (SetMusicColor), SaveProfile, LoadLightState. `style` is the
// selected "light_combo_audiomodeSelect" row.
void MusicStyleSelected(devices::CVelmoraUSBDevice& device, int style);
// The colour target options and the colourful option changed.
void MusicOptionsChanged(devices::CVelmoraUSBDevice& device);
// "deng_audioColor_Pallet", "audiocolor_option_" + n, "deng_audioedit_R/G/B".
void MusicPaletteColourChanged(devices::CVelmoraUSBDevice& device);
void MusicPresetColourClicked(devices::CVelmoraUSBDevice& device, int preset);
void MusicColourEditLeft(devices::CVelmoraUSBDevice& device, int component);

}  // namespace panels
