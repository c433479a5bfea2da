// The controls of the mouse page, found by their skin names once the page
// is built. Every operation does nothing for a control the skin lacks.
// This is the only place that knows the mouse page's control names.
#pragma once

#include "devices/mouse/MousePointerSettings.h"
#include "devices/mouse/MouseSettingsBlock.h"

#include <QString>
#include <array>
#include <cstdint>

namespace ui {
class CControlUI;
class CContainerUI;
class CSliderUI;
class CEditUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace ui

namespace devices {
class CVelmoraUSBDevice;
}

namespace devices::mouse {

// Control names; numbered ones take the stage or option index after them.
namespace names {
inline constexpr char kDpiLayout[] = "DPI_layout_";
inline constexpr char kDpiEnableCheck[] = "DPI_enable_check_";
inline constexpr char kDpiSelectCheck[] = "DPI_select_check_";
inline constexpr char kDpiSlider[] = "DPI_slider_";
inline constexpr char kDpiEdit[] = "DPI_edit_";
inline constexpr char kDpiColorOption[] = "DPI_color_option_";
inline constexpr char kReportRateOption[] = "polling_rate_option_";
inline constexpr char kPointerSpeedSlider[] = "pointer_speed_slider";
inline constexpr char kPointerPrecisionCheck[] = "pointer_precision_check";
inline constexpr char kScrollsPageCheck[] = "scrolls_page_check";
inline constexpr char kScrollSpeedSlider[] = "scroll_speed_slider";
inline constexpr char kDoubleClickSlider[] = "double_click_slider";
inline constexpr char kSettingLayout[] = "mouse_device_seting_layout";
inline constexpr char kOptionLayout[] = "mouse_option_layout";
inline constexpr char kSettingOption[] = "mouse_device_seting_option_";
inline constexpr char kTipInfo[] = "device_tishi_info";
inline constexpr char kKeyInfoList[] = "device_setkeyinfo_list";
inline constexpr char kTextTest[] = "text_test";
inline constexpr char kThumbCurrent[] = "Control/SliderBar1_Thumb.png";
inline constexpr char kThumbOther[] = "Control/SliderBar2_Thumb.png";
}  // namespace names

class MousePage {
public:
    // Looks the controls up inside the device's page.
    void Bind(CVelmoraUSBDevice& device);

    // DPI stages.
    void SetDpiRange(int maxIndex, int maxDpi);
    // Slider and edit of a stage, with the look of the current stage or
    // of another one (thumb picture, select check). A DPI below 0 leaves
    // the edit empty (scale not known).
    void ShowDpiValue(int stage, int index, int dpi, bool current);
    int DpiSliderValue(int stage) const;  // -1 without a slider
    QString DpiEditText(int stage) const;
    // The stage row enabled or disabled and its enable check.
    void ShowDpiStageEnabled(int stage, bool enabled);
    bool IsDpiEnableChecked(int stage) const;
    // Whether the user may clear the stage's enable check.
    void SetDpiEnableClickable(int stage, bool clickable);
    bool IsDpiEnableClickable(int stage) const;
    // Selects the stage's select check and clears the other four.
    void SelectDpiCheck(int stage);
    void ShowDpiColor(int stage, uint32_t argb);
    uint32_t DpiColor(int stage) const;

    // Report rate and pointer options.
    void SelectReportRate(int index);
    int SelectedReportRate() const;  // -1 when none is selected
    int PointerSpeed() const;
    bool PointerPrecision() const;
    bool ScrollsPage() const;
    int ScrollSpeed() const;
    int DoubleClickTime() const;
    int DoubleClickMaximum() const;
    void SetScrollOptions(bool page, int speed);
    void ShowPointerSettings(const MousePointerSettings& settings);

    // Option pages; an index outside the pages selects page 0.
    void ShowOptionPage(int index);
    void HideTipInfo();
    // A text id through the hidden "text_test" control (its text back), or
    // the language table when the page lacks it.
    QString Translate(const QString& textId) const;
    ui::CControlUI* KeyInfoList() const { return keyInfoList_; }

private:
    static bool InRange(int stage) { return stage >= 0 && stage < kDpiStageCount; }

    std::array<ui::CControlUI*, kDpiStageCount> layout_{};
    std::array<ui::COptionUI*, kDpiStageCount> enableCheck_{};
    std::array<ui::COptionUI*, kDpiStageCount> selectCheck_{};
    std::array<ui::CSliderUI*, kDpiStageCount> slider_{};
    std::array<ui::CEditUI*, kDpiStageCount> edit_{};
    std::array<ui::CControlUI*, kDpiStageCount> colour_{};
    std::array<ui::COptionUI*, kReportRateCount> reportRate_{};
    ui::CSliderUI* pointerSpeed_ = nullptr;
    ui::COptionUI* pointerPrecision_ = nullptr;
    ui::COptionUI* scrollsPage_ = nullptr;
    ui::CSliderUI* scrollSpeed_ = nullptr;
    ui::CSliderUI* doubleClick_ = nullptr;
    ui::CTabLayoutUI* settingLayout_ = nullptr;
    ui::CControlUI* optionLayout_ = nullptr;
    ui::CControlUI* tipInfo_ = nullptr;
    ui::CControlUI* keyInfoList_ = nullptr;
    ui::CControlUI* textTest_ = nullptr;
    CVelmoraUSBDevice* device_ = nullptr;
};

}  // namespace devices::mouse
