// What the headset calls on its two audio panels, which live in a higher
// layer: the voice-changer panel ("MagicControlItem") and the equaliser and
// microphone panel ("Voice6533ControlItem"). A panel answers GetInterface
// with the interface name below.
#pragma once

#include <QString>

namespace devices::headset {

// Which audio controls can act now, and one line (a text id, empty for
// none) for each panel part that cannot.
struct AudioAvailability {
    bool equaliser = true;
    bool micLevel = true;
    bool micMute = true;
    bool monitoring = true;
    bool voice = true;
    QString equaliserNote;
    QString microphoneNote;
    QString voiceNote;
    friend bool operator==(const AudioAvailability&, const AudioAvailability&) = default;
};

inline constexpr char kVoicePanelInterface[] = "MagicControlPanel";
class IVoicePanel {
public:
    virtual ~IVoicePanel() = default;
    virtual void SetDeviceType(int type) = 0;
    // "magic_option_layout" enabled or not.
    virtual void EnableVoiceOptions(bool enable) = 0;
    // The switch selected or not (no notification), then EnableVoiceOptions.
    virtual void ShowVoiceChanger(bool on) = 0;
    virtual bool IsVoiceChangerOn() const = 0;
    // Voice 1..4 selected (no notification); anything else selects none.
    virtual void ShowVoice(int voice) = 0;
    virtual void ShowAvailability(const AudioAvailability& availability) = 0;
};

inline constexpr char kEqualiserPanelInterface[] = "Voice6533ControlPanel";
class IEqualiserPanel {
public:
    virtual ~IEqualiserPanel() = default;
    virtual void SetDeviceType(int type) = 0;
    // "custom_eq_option_layout" enabled or not.
    virtual void EnableCustomEq(bool enable) = 0;
    // Mode 1..13 selected (no notification); anything else selects none.
    virtual void ShowEqMode(int mode) = 0;
    virtual void SetBandValue(int band, int value) = 0;
    // -1 without the band's slider.
    virtual int GetBandValue(int band) const = 0;
    virtual void ShowMicOn(bool on) = 0;
    virtual void ShowMonitorOn(bool on) = 0;
    virtual void ShowMicLevel(int level) = 0;
    virtual int GetMicLevelValue() const = 0;  // -1 without the slider
    virtual void ShowMonitorLevel(int level) = 0;
    virtual int GetMonitorLevelValue() const = 0;  // -1 without the slider
    virtual void SetPresetNameText(const QString& text) = 0;
    virtual QString GetPresetNameText() const = 0;
    virtual void AddCustomPresetName(const QString& name) = 0;
    // The selected custom preset, -1 for none.
    virtual int GetCustomPresetIndex() const = 0;
    virtual int GetCustomPresetCount() const = 0;
    virtual QString GetCustomPresetName(int index) const = 0;
    virtual void RemoveCustomPreset(int index) = 0;
    virtual void RemoveAllCustomPresets() = 0;
    // Selects preset `index` (-1: none) without a notification and clears
    // the name edit.
    virtual void SelectCustomPreset(int index) = 0;
    virtual void ShowAvailability(const AudioAvailability& availability) = 0;
};

}  // namespace devices::headset
