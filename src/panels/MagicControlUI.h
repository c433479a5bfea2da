// CMagicControlUI: the headset's voice-changer panel ("MagicControlItem",
// built from "XML\\CustomControlXML\\MagicControl.xml"): the voice changer
// switch and one of four voices. A passive panel: it shows what the headset
// device gives it and hands back what its controls hold; the main window
// routes the user's changes to the device.
//
// Controls are looked up by name inside the panel on first use and kept; a
// setter whose control is missing does nothing and a getter answers its
// default.
#pragma once

#include "devices/headset/HeadsetPanels.h"
#include "ui/UIContainer.h"

#include <array>

namespace ui {
class COptionUI;
}

namespace panels {

class CMagicControlUI : public ui::CHorizontalLayoutUI, public devices::headset::IVoicePanel {
public:
    static constexpr char kSkinFile[] = "XML\\CustomControlXML\\MagicControl.xml";
    static constexpr char kClassName[] = "MagicControl";
    static constexpr int kVoiceCount = 4;

    CMagicControlUI() = default;
    ~CMagicControlUI() override;

    QString GetClass() const override;
    // Answers "MagicControl" and devices::headset::kVoicePanelInterface.
    void* GetInterface(const QString& name) override;

    void SetDeviceType(int type) override { m_deviceType = type; }
    int GetDeviceType() const { return m_deviceType; }
    void EnableVoiceOptions(bool enable) override;
    void ShowVoiceChanger(bool on) override;
    bool IsVoiceChangerOn() const override;
    void ShowVoice(int voice) override;
    // The voice shown selected, 0 for none.
    int GetShownVoice() const { return m_voice; }
    // Disables the switch and the voices while the headset cannot apply
    // them, with the reason in "magic_notice_text".
    void ShowAvailability(const devices::headset::AudioAvailability& availability) override;

private:
    ui::CControlUI* Find(const QString& name) const;
    ui::COptionUI* EnableOption() const;
    ui::CControlUI* OptionLayout() const;
    ui::COptionUI* VoiceOption(int voice) const;
    void UpdateEnabled();

    int m_deviceType = 0;
    int m_voice = 0;
    bool m_optionsEnabled = false;
    bool m_available = true;
    mutable ui::COptionUI* m_enable = nullptr;
    mutable ui::CControlUI* m_layout = nullptr;
    mutable std::array<ui::COptionUI*, kVoiceCount> m_voices{};
};

// Registers CMagicControlUI with the control factory as "CMagicControlUI".
void RegisterMagicControl();

}  // namespace panels
