// CLightControlUI: the lighting panel of a device page ("LightControlItem",
// built from "XML\\CustomControlXML\\LightControl.xml"). It shows and reads
// the effect, brightness, speed, direction, colour and colourful mode of a
// device, the keyboard's zone sub-mode, custom group and music light, and
// lays itself out for the selected effect (LightLayout.h). What a user's
// change does to the device is in LightEdits.h.
//
// Controls are looked up by name on first use; an operation whose control
// is missing does nothing, and its getter answers 0, -1 or the stated
// default.
#pragma once

#include "devices/PanelInterfaces.h"
#include "profiles/ProfileRecords.h"
#include "ui/UIContainer.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace ui {
class CColorPaletteUI;
class CComboUI;
class COptionUI;
class CSliderUI;
}  // namespace ui

namespace panels {

class CLightControlUI : public ui::CHorizontalLayoutUI,
                        public devices::ILightPanel,
                        public ui::INotifyUI {
public:
    static constexpr char kSkinFile[] = "XML\\CustomControlXML\\LightControl.xml";
    static constexpr char kClassName[] = "LightControl";
    // Colour components of the edits.
    enum Component { kRed = 0, kGreen = 1, kBlue = 2 };
    // Preset swatches the skin has for the light and the music colours.
    static constexpr int kPresetCount = 8;

    CLightControlUI() = default;
    ~CLightControlUI() override;

    QString GetClass() const override;
    // Answers "LightControl" and devices::kLightPanelInterface.
    void* GetInterface(const QString& name) override;
    void Init() override;
    // Keeps the slider value labels in step while a slider is dragged.
    void Notify(ui::TNotifyUI& msg) override;

    // --- Family and effect list ------------------------------------------
    // Stores the family (a device type; receivers count as their family).
    void SetLightFamily(int type);
    int GetLightFamily() const { return m_family; }
    // Replaces the effect list: one row per name (height 30, text = the
    // name as a language id, user data = the name, hidden when its flag is
    // 0), and sets the slider maxima.
    void SetEffectList(const std::vector<QString>& names, const std::vector<int32_t>& visible,
                       int brightnessMax, int speedMax);

    // --- Light state --------------------------------------------------------
    // Shows the first three light words (effect, sliders, colour, colourful,
    // zone sub-mode, direction), then lays out for the effect.
    void SetLightState(uint32_t word1, uint32_t word2, uint32_t word3);
    // Selects effect n without a notification and lays out for it.
    void SelectEffect(int n);
    int GetSelectedEffect() const override;
    void SetBrightness(int value);
    int GetBrightness() const;
    void SetSpeed(int value);
    int GetSpeed() const;
    void SetColorText(int component, const QString& text);
    QString GetColorText(int component) const;
    // The edit of a component ("deng_edit_R", "_G", "_B"); null when missing.
    ui::CControlUI* ColorEdit(int component) const;
    // Palette selection and the colour button.
    void SetPaletteColor(uint32_t argb);
    uint32_t GetPaletteColor() const;  // 0xFF000000 without a palette
    // The background colour of "color_option_" + n, 0 when missing.
    uint32_t GetPresetColor(int n) const;
    void SetColourful(bool on);
    bool GetColourful() const;
    // A flag other than 0 selects "deng_FXL_check" (direction 1), 0 selects
    // "deng_FXR_check"; GetDirection answers which one is selected (0 when
    // neither).
    void SetDirection(int flag);
    int GetDirection() const;
    void SetCustomGroup(int n);
    int GetCustomGroup() const;
    void SetZzccMode(int n);
    int GetZzccMode() const;
    // Red, green and blue shown everywhere the colour is: edits, palette,
    // colour button.
    void ShowColour(uint8_t red, uint8_t green, uint8_t blue);

    // --- Layout and sync ----------------------------------------------------
    // Shows and enables the parts the family's table gives for the effect;
    // a family without a table leaves everything as it is.
    void UpdateLayout(int family, int effect);
    void SetSyncAvailable(bool available) override;
    bool IsSyncAvailable() const { return m_syncAvailable; }
    // "deng_same_mode" shows when sync is available and `request` is set.
    void ShowSyncButton(int request);

    // --- Music light (keyboard) ---------------------------------------------
    // Stores the record, selects its style and shows the colour of its
    // target (MusicWords.h for the three words).
    void SetMusicLight(uint32_t modeAndBackground, uint32_t foregroundAndColourful,
                       uint32_t target);
    // The record as the controls hold it: style, colourful flag and the
    // target the user chose; with `takeColour` the colour button's colour
    // becomes that target's colour.
    devices::MusicWords GetMusicLight(bool takeColour) const;
    uint32_t GetMusicPresetColor(int n) const;
    uint32_t GetMusicPaletteColor() const;
    QString GetMusicColorText(int component) const;
    // Shows a colour on the music edits, palette and colour button.
    void ShowMusicColour(uint8_t red, uint8_t green, uint8_t blue);
    const profiles::AudioLightInfo& GetMusicRecord() const { return m_music; }

    // --- devices::ILightPanel -----------------------------------------------
    void SetDeviceType(int type) override { SetLightFamily(type); }
    void SetPresetLists(const devices::LightPresetLists& lists) override;
    void ShowLightParams(const devices::LightWords& words) override;
    void SetMusicColor(const devices::MusicWords& words) override;
    devices::MusicWords GetMusicColor() const override { return GetMusicLight(false); }

    // A control of the panel by name; null when the skin lacks it.
    ui::CControlUI* Control(const char* name) const;

private:
    template <class T>
    T* Find(const char* name) const;
    ui::CComboUI* Combo(const char* name) const;
    ui::CSliderUI* Slider(const char* name) const;
    ui::COptionUI* Option(const char* name) const;
    ui::CColorPaletteUI* Palette(const char* name) const;
    void SetVisible(const char* name, bool visible);
    // Records a part's own enabled state; ApplyEnabled puts every control
    // of the panel in its usable state (its own and its layouts').
    void SetEnabled(const char* name, bool enabled);
    void ApplyEnabled();
    void SetOptionTextId(const char* name, const char* textId);
    void ShowSliderValue(const char* slider, const char* label);
    bool SelectComboRow(const char* name, int n);
    int ComboRow(const char* name) const;
    uint32_t ButtonColour(const char* prefix, int n) const;

    int m_family = 0;
    bool m_syncAvailable = false;
    profiles::AudioLightInfo m_music;
    std::map<QString, bool> m_ownEnabled;
    bool m_notifying = false;  // registered as a notifier of the manager
};

// The argb the panel shows for red, green and blue.
inline uint32_t OpaqueColour(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// Registers CLightControlUI with the control factory as "CLightControlUI".
void RegisterLightControl();

}  // namespace panels
