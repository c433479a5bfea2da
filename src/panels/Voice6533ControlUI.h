// CVoice6533ControlUI: the headset's equaliser and microphone panel
// ("Voice6533ControlItem", built from
// "XML\\CustomControlXML\\Voice6533Control.xml"): thirteen equaliser modes
// (twelve presets and the custom mode), ten band sliders, the user's named
// presets, and microphone and monitoring (side-tone) switches and levels.
// A passive panel: it shows what the headset device gives it and hands back
// what its controls hold; the main window routes the user's changes to the
// device. Beside each slider a label shows its value, also while it is
// dragged.
//
// Controls are looked up by name inside the panel on first use and kept; a
// setter whose control is missing does nothing and a getter answers -1,
// false, the empty text or 0 items.
#pragma once

#include "devices/headset/HeadsetPanels.h"
#include "ui/UIContainer.h"

#include <array>

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
}  // namespace ui

namespace panels {

class CVoice6533ControlUI : public ui::CHorizontalLayoutUI,
                            public devices::headset::IEqualiserPanel,
                            public ui::INotifyUI {
public:
    static constexpr char kSkinFile[] = "XML\\CustomControlXML\\Voice6533Control.xml";
    static constexpr char kClassName[] = "Voice6533Control";
    static constexpr int kModeCount = 13;
    static constexpr int kBandCount = 10;
    static constexpr int kPresetRowHeight = 30;

    CVoice6533ControlUI() = default;
    ~CVoice6533ControlUI() override;

    QString GetClass() const override;
    // Answers "Voice6533Control" and devices::headset::kEqualiserPanelInterface.
    void* GetInterface(const QString& name) override;
    void Init() override;
    // Keeps the value labels in step while a slider moves.
    void Notify(ui::TNotifyUI& msg) override;

    void SetDeviceType(int type) override { m_deviceType = type; }
    int GetDeviceType() const { return m_deviceType; }
    void EnableCustomEq(bool enable) override;
    void ShowEqMode(int mode) override;
    // The mode shown selected, 0 for none.
    int GetShownMode() const { return m_mode; }
    void SetBandValue(int band, int value) override;
    int GetBandValue(int band) const override;
    void ShowMicOn(bool on) override;
    void ShowMonitorOn(bool on) override;
    void ShowMicLevel(int level) override;
    int GetMicLevelValue() const override;
    void ShowMonitorLevel(int level) override;
    int GetMonitorLevelValue() const override;
    void SetPresetNameText(const QString& text) override;
    QString GetPresetNameText() const override;
    // A row of height 30 with the name as plain text and as user data.
    void AddCustomPresetName(const QString& name) override;
    int GetCustomPresetIndex() const override;
    int GetCustomPresetCount() const override;
    QString GetCustomPresetName(int index) const override;
    void RemoveCustomPreset(int index) override;
    void RemoveAllCustomPresets() override;
    void SelectCustomPreset(int index) override;
    // Disables what the headset cannot do now, with one line for the
    // equaliser ("6533_eq_notice_text") and one for the microphone part
    // ("6533_mic_notice_text").
    void ShowAvailability(const devices::headset::AudioAvailability& availability) override;

private:
    ui::CControlUI* Find(const QString& name) const;
    ui::COptionUI* ModeOption(int mode) const;
    ui::CSliderUI* BandSlider(int band) const;
    ui::CSliderUI* Slider(ui::CSliderUI*& cache, const char* name) const;
    ui::COptionUI* Option(ui::COptionUI*& cache, const char* name) const;
    ui::CComboUI* NameCombo() const;
    ui::CEditUI* NameEdit() const;
    ui::CControlUI* CustomLayout() const;
    // The label beside a slider shows its value.
    void ShowSliderValue(ui::CSliderUI* slider);
    void ShowNotice(const char* name, const QString& textId);
    void UpdateEnabled();

    int m_deviceType = 0;
    int m_mode = 0;
    bool m_customEq = false;
    bool m_notifying = false;
    devices::headset::AudioAvailability m_available;
    mutable std::array<ui::COptionUI*, kModeCount> m_modes{};
    mutable std::array<ui::CSliderUI*, kBandCount> m_bands{};
    mutable ui::CSliderUI* m_micSlider = nullptr;
    mutable ui::CSliderUI* m_monitorSlider = nullptr;
    mutable ui::COptionUI* m_micOption = nullptr;
    mutable ui::COptionUI* m_monitorOption = nullptr;
    mutable ui::CComboUI* m_combo = nullptr;
    mutable ui::CEditUI* m_edit = nullptr;
    mutable ui::CControlUI* m_customLayout = nullptr;
};

// Registers CVoice6533ControlUI with the control factory as
// "CVoice6533ControlUI".
void RegisterVoice6533Control();

}  // namespace panels
