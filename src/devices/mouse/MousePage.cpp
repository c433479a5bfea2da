/*
 * Holds typed pointers to the mouse page's skin controls and shows values in them or reads values
 * back. Bind finds each control through the device by name and checks its type. Every later call
 * works only through these pointers. Each call checks that the pointer is not null, and stage
 * calls also check that the stage is in range. If a check fails, a setter does nothing and a
 * getter returns its fallback: -1, 0, false or an empty string. ShowOptionPage also uses the bound
 * device's UI manager to find an option inside the option layout.
 */
#include "devices/mouse/MousePage.h"

#include "devices/IndexedName.h"
#include "devices/PageText.h"
#include "devices/VelmoraUSBDevice.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIManager.h"
#include "ui/UIProgress.h"

namespace devices::mouse {

namespace {

// dynamic_cast returns nullptr for a control of another type, so a wrongly typed control counts as
// missing, just like an absent one.
template <class T>
T* Find(CVelmoraUSBDevice& device, const QString& name) {
    return dynamic_cast<T*>(device.FindPageControl(name));
}

// The name is the prefix with the index after it, so the name for stage 2 comes from kDpiSlider
// and 2.
template <class T>
T* FindIndexed(CVelmoraUSBDevice& device, const char* prefix, int index) {
    return Find<T>(device, IndexedControlName(prefix, index));
}

}  // namespace

// Must run before any other call. Until then every pointer is value-initialised to null, so each
// operation does nothing.
void MousePage::Bind(CVelmoraUSBDevice& device) {
    using namespace names;
    device_ = &device;
    for (int s = 0; s < kDpiStageCount; ++s) {
        const std::size_t i = std::size_t(s);
        layout_[i] = FindIndexed<ui::CControlUI>(device, kDpiLayout, s);
        enableCheck_[i] = FindIndexed<ui::COptionUI>(device, kDpiEnableCheck, s);
        selectCheck_[i] = FindIndexed<ui::COptionUI>(device, kDpiSelectCheck, s);
        slider_[i] = FindIndexed<ui::CSliderUI>(device, kDpiSlider, s);
        edit_[i] = FindIndexed<ui::CEditUI>(device, kDpiEdit, s);
        colour_[i] = FindIndexed<ui::CControlUI>(device, kDpiColorOption, s);
    }
    for (int r = 0; r < kReportRateCount; ++r)
        reportRate_[std::size_t(r)] = FindIndexed<ui::COptionUI>(device, kReportRateOption, r);
    pointerSpeed_ = Find<ui::CSliderUI>(device, kPointerSpeedSlider);
    pointerPrecision_ = Find<ui::COptionUI>(device, kPointerPrecisionCheck);
    scrollsPage_ = Find<ui::COptionUI>(device, kScrollsPageCheck);
    scrollSpeed_ = Find<ui::CSliderUI>(device, kScrollSpeedSlider);
    doubleClick_ = Find<ui::CSliderUI>(device, kDoubleClickSlider);
    settingLayout_ = Find<ui::CTabLayoutUI>(device, kSettingLayout);
    optionLayout_ = Find<ui::CControlUI>(device, kOptionLayout);
    tipInfo_ = Find<ui::CControlUI>(device, kTipInfo);
    keyInfoList_ = Find<ui::CControlUI>(device, kKeyInfoList);
    textTest_ = Find<ui::CControlUI>(device, kTextTest);
}

// Each stage's slider holds an index, 0..maxIndex, while its edit holds a DPI, 0..maxDpi. This is
// why the two ranges are set separately.
void MousePage::SetDpiRange(int maxIndex, int maxDpi) {
    for (int s = 0; s < kDpiStageCount; ++s) {
        if (ui::CSliderUI* slider = slider_[std::size_t(s)]) {
            slider->SetMinValue(0);
            slider->SetMaxValue(maxIndex);
        }
        if (ui::CEditUI* edit = edit_[std::size_t(s)]) {
            edit->SetMinNumber(0);
            edit->SetMaxNumber(maxDpi);
        }
    }
}

// The current stage gets the kThumbCurrent thumb and a selected select check. Other stages get
// kThumbOther and a cleared check.
void MousePage::ShowDpiValue(int stage, int index, int dpi, bool current) {
    if (!InRange(stage))
        return;
    const std::size_t i = std::size_t(stage);
    if (ui::CSliderUI* slider = slider_[i]) {
        slider->SetValue(index);
        slider->SetThumbImage(
            QString::fromLatin1(current ? names::kThumbCurrent : names::kThumbOther));
    }
    if (ui::CEditUI* edit = edit_[i])
        edit->SetText(dpi < 0 ? QString() : QString::number(dpi));
    if (selectCheck_[i])
        selectCheck_[i]->Selected(current);
}

// The check and the read share one expression, so a missing slider or a bad stage gives -1, never
// a null dereference.
int MousePage::DpiSliderValue(int stage) const {
    return InRange(stage) && slider_[std::size_t(stage)] ? slider_[std::size_t(stage)]->GetValue()
                                                         : -1;
}

QString MousePage::DpiEditText(int stage) const {
    return InRange(stage) && edit_[std::size_t(stage)] ? edit_[std::size_t(stage)]->GetText()
                                                       : QString();
}

void MousePage::ShowDpiStageEnabled(int stage, bool enabled) {
    if (!InRange(stage))
        return;
    const std::size_t i = std::size_t(stage);
    if (layout_[i])
        layout_[i]->SetEnabled(enabled);
    if (enableCheck_[i])
        enableCheck_[i]->Selected(enabled);
}

bool MousePage::IsDpiEnableChecked(int stage) const {
    return InRange(stage) && enableCheck_[std::size_t(stage)] &&
           enableCheck_[std::size_t(stage)]->IsSelected();
}

void MousePage::SetDpiEnableClickable(int stage, bool clickable) {
    if (InRange(stage) && enableCheck_[std::size_t(stage)])
        enableCheck_[std::size_t(stage)]->SetEnabled(clickable);
}

bool MousePage::IsDpiEnableClickable(int stage) const {
    return InRange(stage) && enableCheck_[std::size_t(stage)] &&
           enableCheck_[std::size_t(stage)]->IsEnabled();
}

// A stage outside 0..kDpiStageCount-1 matches no check, so every select check is cleared.
void MousePage::SelectDpiCheck(int stage) {
    for (int s = 0; s < kDpiStageCount; ++s)
        if (ui::COptionUI* check = selectCheck_[std::size_t(s)])
            check->Selected(s == stage);
}

void MousePage::ShowDpiColor(int stage, uint32_t argb) {
    if (InRange(stage) && colour_[std::size_t(stage)])
        colour_[std::size_t(stage)]->SetBkColor(argb);
}

uint32_t MousePage::DpiColor(int stage) const {
    return InRange(stage) && colour_[std::size_t(stage)] ? colour_[std::size_t(stage)]->GetBkColor()
                                                         : 0;
}

// An index out of range falls back to option 0 rather than leaving every option cleared.
void MousePage::SelectReportRate(int index) {
    if (index < 0 || index >= kReportRateCount)
        index = 0;
    for (int r = 0; r < kReportRateCount; ++r)
        if (ui::COptionUI* option = reportRate_[std::size_t(r)])
            option->Selected(r == index);
}

// If several options are selected, the lowest index wins.
int MousePage::SelectedReportRate() const {
    for (int r = 0; r < kReportRateCount; ++r)
        if (reportRate_[std::size_t(r)] && reportRate_[std::size_t(r)]->IsSelected())
            return r;
    return -1;
}

int MousePage::PointerSpeed() const {
    return pointerSpeed_ ? pointerSpeed_->GetValue() : 0;
}

bool MousePage::PointerPrecision() const {
    return pointerPrecision_ && pointerPrecision_->IsSelected();
}

bool MousePage::ScrollsPage() const {
    return scrollsPage_ && scrollsPage_->IsSelected();
}

int MousePage::ScrollSpeed() const {
    return scrollSpeed_ ? scrollSpeed_->GetValue() : 0;
}

int MousePage::DoubleClickTime() const {
    return doubleClick_ ? doubleClick_->GetValue() : 0;
}

// The slider's upper bound, not its current value.
int MousePage::DoubleClickMaximum() const {
    return doubleClick_ ? doubleClick_->GetMaxValue() : 0;
}

void MousePage::SetScrollOptions(bool page, int speed) {
    if (scrollsPage_)
        scrollsPage_->Selected(page);
    if (scrollSpeed_)
        scrollSpeed_->SetValue(speed);
}

// reportRate is not shown on this page. wheelLines go to the scroll-speed slider, and any nonzero
// flag selects its check.
void MousePage::ShowPointerSettings(const MousePointerSettings& s) {
    if (pointerSpeed_)
        pointerSpeed_->SetValue(s.pointerSpeed);
    if (pointerPrecision_)
        pointerPrecision_->Selected(s.pointerPrecision != 0);
    if (doubleClick_)
        doubleClick_->SetValue(s.doubleClickTime);
    SetScrollOptions(s.scrollPage != 0, s.wheelLines);
}

// The tab switch still happens when the option layout, the device or the manager is missing. Only
// the matching option's highlight is skipped.
void MousePage::ShowOptionPage(int index) {
    if (!settingLayout_)
        return;
    // An index past the last page, such as 9 with 4 pages, selects page 0.
    if (index < 0 || index >= settingLayout_->GetCount())
        index = 0;
    settingLayout_->SelectItem(index);
    if (!optionLayout_ || !device_ || !device_->GetManager())
        return;
    // The option is searched only inside optionLayout_, so controls with the same name elsewhere
    // are never selected.
    const QString name = IndexedControlName(names::kSettingOption, index);
    if (auto* option = dynamic_cast<ui::COptionUI*>(
            device_->GetManager()->FindSubControlByName(optionLayout_, name)))
        option->Selected(true);
}

void MousePage::HideTipInfo() {
    if (tipInfo_)
        tipInfo_->SetVisible(false);
}

QString MousePage::Translate(const QString& textId) const {
    return TranslateTextId(textTest_, textId);
}

}  // namespace devices::mouse
