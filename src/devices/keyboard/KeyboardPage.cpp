/*
 * Bind looks up the keyboard page's skin controls by name and keeps pointers to them. Every other
 * method reads or changes one of those controls, and does nothing or returns a default when its
 * pointer is null. Before Bind runs every pointer is null, so calls then have no effect. A later
 * Bind looks all of them up again.
 */
#include "devices/keyboard/KeyboardPage.h"

#include "devices/IndexedName.h"
#include "devices/PageText.h"
#include "devices/VelmoraUSBDevice.h"
#include "ui/UIButton.h"
#include "ui/UIEdit.h"
#include "ui/UIProgress.h"

#include <QTextEdit>

namespace devices::keyboard {

namespace {

template <class T>
T* Find(CVelmoraUSBDevice& device, const char* name) {
    // The dynamic_cast turns a control of another type under that name into nullptr, so a
    // mismatched skin acts like a missing control.
    return dynamic_cast<T*>(device.FindPageControl(QString::fromLatin1(name)));
}

template <class T>
T* FindIndexed(CVelmoraUSBDevice& device, const char* prefix, int index) {
    // The name is built from the prefix and the index, for the numbered option groups.
    return dynamic_cast<T*>(device.FindPageControl(IndexedControlName(prefix, index)));
}

template <std::size_t N>
void SelectOne(const std::array<ui::COptionUI*, N>& options, int index) {
    // Missing options are skipped, and an index outside 0..N-1 clears all of them.
    for (std::size_t i = 0; i < N; ++i)
        if (options[i])
            options[i]->Selected(int(i) == index);
}

template <std::size_t N>
int SelectedOne(const std::array<ui::COptionUI*, N>& options) {
    // The first selected option wins, so -1 means none of the found options is selected.
    for (std::size_t i = 0; i < N; ++i)
        if (options[i] && options[i]->IsSelected())
            return int(i);
    return -1;
}

}  // namespace

void KeyboardPage::Bind(CVelmoraUSBDevice& device) {
    using namespace names;
    keyPicture_ = Find<ui::CContainerUI>(device, kKeyPicture);
    keyInfoList_ = Find<ui::CControlUI>(device, kKeyInfoList);
    for (int i = 0; i < kReportRateOptions; ++i)
        reportRate_[std::size_t(i)] = FindIndexed<ui::COptionUI>(device, kReportRateOption, i);
    winLock_ = Find<ui::COptionUI>(device, kWinLockOption);
    wFlag_ = Find<ui::COptionUI>(device, kWFlagOption);
    rollover_ = Find<ui::COptionUI>(device, kRolloverOption);
    repeatRate_ = Find<ui::CSliderUI>(device, kRepeatRateSlider);
    for (int i = 0; i < kRepeatDelayOptions; ++i)
        repeatDelay_[std::size_t(i)] = FindIndexed<ui::COptionUI>(device, kRepeatDelayCheck, i);
    repeatDelayLabel_ = Find<ui::CControlUI>(device, kRepeatDelayLabel);
    repeatTest_ = Find<ui::CRichEditUI>(device, kRepeatTestEdit);
    textTest_ = Find<ui::CControlUI>(device, kTextTest);
}

void KeyboardPage::SetChecked(ui::COptionUI* option, bool on) {
    if (option)
        option->Selected(on);
}

bool KeyboardPage::IsChecked(const ui::COptionUI* option) {
    return option && option->IsSelected();
}

void KeyboardPage::SelectReportRate(int index) {
    // An out-of-range index such as 7 or -1 selects option 0.
    SelectOne(reportRate_, index >= 0 && index < kReportRateOptions ? index : 0);
}

int KeyboardPage::SelectedReportRate() const {
    return SelectedOne(reportRate_);
}

void KeyboardPage::SetWinLock(bool on) {
    SetChecked(winLock_, on);
}

bool KeyboardPage::WinLock() const {
    return IsChecked(winLock_);
}

void KeyboardPage::SetWFlag(bool on) {
    SetChecked(wFlag_, on);
}

bool KeyboardPage::WFlag() const {
    return IsChecked(wFlag_);
}

void KeyboardPage::SetRollover(bool on) {
    SetChecked(rollover_, on);
}

bool KeyboardPage::Rollover() const {
    return IsChecked(rollover_);
}

void KeyboardPage::SetRepeatRate(int rate) {
    if (repeatRate_)
        repeatRate_->SetValue(rate);
}

int KeyboardPage::RepeatRate() const {
    // A missing slider reads as 0, the same as a slider set to 0.
    return repeatRate_ ? repeatRate_->GetValue() : 0;
}

int KeyboardPage::SelectRepeatDelay(int index) {
    if (index < 0 || index >= kRepeatDelayOptions)
        index = 0;
    SelectOne(repeatDelay_, index);
    // Example: index 2 shows the translated delay text followed by 750ms (2 x 250 + 250) and
    // returns 2; index 9 falls back to 0 and shows 250ms.
    if (repeatDelayLabel_)
        repeatDelayLabel_->SetText(Translate(QString::fromLatin1(names::kRepeatDelayText)) +
                                   QString::number(RepeatDelayMs(index)) + QStringLiteral("ms"));
    return index;
}

int KeyboardPage::SelectedRepeatDelay() const {
    return SelectedOne(repeatDelay_);
}

QString KeyboardPage::RepeatDelayLabel() const {
    return repeatDelayLabel_ ? repeatDelayLabel_->GetText() : QString();
}

void KeyboardPage::ClearRepeatTest() {
    if (repeatTest_)
        repeatTest_->SetText(QString());
}

void KeyboardPage::SetRepeatTestTip(const QString& tip) {
    // Both the rich edit and its inner text edit must exist; the placeholder shows only while the
    // box is empty.
    if (repeatTest_ && repeatTest_->GetTextEdit())
        repeatTest_->GetTextEdit()->setPlaceholderText(tip);
}

QString KeyboardPage::RepeatTestTip() const {
    return repeatTest_ && repeatTest_->GetTextEdit() ? repeatTest_->GetTextEdit()->placeholderText()
                                                     : QString();
}

QString KeyboardPage::RepeatTestText() const {
    return repeatTest_ ? repeatTest_->GetText() : QString();
}

QString KeyboardPage::Translate(const QString& textId) const {
    // textTest_ may be null here, and TranslateTextId receives it as it is.
    return TranslateTextId(textTest_, textId);
}

}  // namespace devices::keyboard
