// The controls of the keyboard page, found by their skin names once the page
// is built. Every operation does nothing for a control the skin lacks. This
// is the only place that knows the keyboard page's control names.
#pragma once

#include <QString>
#include <array>

namespace ui {
class CControlUI;
class CContainerUI;
class CSliderUI;
class COptionUI;
class CRichEditUI;
}  // namespace ui

namespace devices {
class CVelmoraUSBDevice;
}

namespace devices::keyboard {

inline constexpr int kReportRateOptions = 4;
inline constexpr int kRepeatDelayOptions = 4;

namespace names {
inline constexpr char kKeyPicture[] = "keyboard_device_key_light";
inline constexpr char kReportRateOption[] = "polling_rate_option_";
inline constexpr char kWinLockOption[] = "winlockflag_option";
inline constexpr char kWFlagOption[] = "wflag_option";
inline constexpr char kRolloverOption[] = "6flag_option";
inline constexpr char kRepeatRateSlider[] = "repeat_rate_slider";
inline constexpr char kRepeatDelayCheck[] = "repeat_delay_check_";
inline constexpr char kRepeatDelayLabel[] = "repeat_delay_time_label1";
inline constexpr char kRepeatTestEdit[] = "repeat_input_richedit";
inline constexpr char kKeyInfoList[] = "device_setkeyinfo_list";
inline constexpr char kTextTest[] = "text_test";
// Language text ids.
inline constexpr char kRepeatDelayText[] = "Repeat_Delay_Time";
inline constexpr char kRepeatTestTip[] = "Repeat_input_text";
}  // namespace names

// Repeat delay of an index 0..3 in milliseconds (index x 250 + 250).
constexpr int RepeatDelayMs(int index) {
    return index * 250 + 250;
}

class KeyboardPage {
public:
    void Bind(CVelmoraUSBDevice& device);

    // The picture with the key buttons (a "SelectPanel").
    ui::CContainerUI* KeyPicture() const { return keyPicture_; }
    ui::CControlUI* KeyInfoList() const { return keyInfoList_; }

    // Selects option `index` (outside 0..3: 0) and clears the others.
    void SelectReportRate(int index);
    int SelectedReportRate() const;  // -1 when none is selected
    void SetWinLock(bool on);
    bool WinLock() const;
    void SetWFlag(bool on);
    bool WFlag() const;
    void SetRollover(bool on);
    bool Rollover() const;
    void SetRepeatRate(int rate);
    int RepeatRate() const;  // 0 without the slider
    // Selects check `index` (outside 0..3: 0) and shows its delay in the
    // label; returns the index shown.
    int SelectRepeatDelay(int index);
    int SelectedRepeatDelay() const;  // -1 when none is selected
    QString RepeatDelayLabel() const;
    // The repeat test box: emptied; the tip shown while it is empty.
    void ClearRepeatTest();
    void SetRepeatTestTip(const QString& tip);
    QString RepeatTestTip() const;
    QString RepeatTestText() const;

    // A text id through the hidden "text_test" control (its text back), or
    // the language table when the page lacks it.
    QString Translate(const QString& textId) const;

private:
    static void SetChecked(ui::COptionUI* option, bool on);
    static bool IsChecked(const ui::COptionUI* option);

    ui::CContainerUI* keyPicture_ = nullptr;
    ui::CControlUI* keyInfoList_ = nullptr;
    std::array<ui::COptionUI*, kReportRateOptions> reportRate_{};
    ui::COptionUI* winLock_ = nullptr;
    ui::COptionUI* wFlag_ = nullptr;
    ui::COptionUI* rollover_ = nullptr;
    ui::CSliderUI* repeatRate_ = nullptr;
    std::array<ui::COptionUI*, kRepeatDelayOptions> repeatDelay_{};
    ui::CControlUI* repeatDelayLabel_ = nullptr;
    ui::CRichEditUI* repeatTest_ = nullptr;
    ui::CControlUI* textTest_ = nullptr;
};

}  // namespace devices::keyboard
