// The mouse page: binding, refresh, DPI stage controls, key marks, the
// light preview of both light lists and the logo.
#include "controls/DeviceKeyButtonUI.h"
#include "devices/IndexedName.h"
#include "devices/mouse/VelmoraMouseDevice.h"
#include "platform/Debug.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"
#include "ui/UIResourceManager.h"

#include <algorithm>

namespace devices {

using namespace devices::mouse;

namespace {
// Class names used to find select panels and key buttons in the page markup.
constexpr char kSelectPanelClass[] = "SelectPanel";
constexpr char kKeyButtonClass[] = "DeviceKeyButton";

// Stage indexes run from 0 to kDpiStageCount - 1; the stage setters return early outside this
// range.
bool InStageRange(int stage) {
    return stage >= 0 && stage < kDpiStageCount;
}
}  // namespace

// --- Binding -------------------------------------------------------------------

void CVelmoraMouseDevice::BuildPage() {
    // Pointers from a previous page are dropped before binding, so no control of the old page is
    // kept.
    page_.Bind(*this);
    secondLights_.clear();
    secondLightContainer_ = nullptr;
    logo_ = nullptr;
    ClearPageTables();
    if (GetPageXmlPath().isEmpty()) {
        CVelmoraUSBDevice::BuildPage();  // empties the tables
        return;
    }
    // The information of the last connection gives the DPI scale while
    // the mouse is away.
    const QString user = GetUserFolder();
    // The file is read only while no information has been read. It must have exactly the block
    // length and every field in range; otherwise the scale stays as it is.
    if (!infoRead_ && !user.isEmpty()) {
        const std::vector<uint8_t> raw =
            LoadInformationBytes(user + QString::fromLatin1(kInformationFileName));
        if (raw.size() == hid::kDeviceInfoLength) {
            const MouseInformation stored = MouseInformation::Decode(
                std::span<const uint8_t, hid::kDeviceInfoLength>(raw.data(), raw.size()));
            if (!stored.FirstOutOfRangeField()) {
                info_ = stored;
                dpiScale_ = DpiScale::FromInfo(stored.fields);
                page_.SetDpiRange(dpiScale_.maxIndex, dpiScale_.MaximumDpi());
            }
        }
    }
    if (ui::CControlUI* layout = FindPageControl(QString::fromLatin1(names::kSettingLayout))) {
        for (ui::CControlUI* c :
             GetManager()->FindSubControlsByClass(layout, QString::fromLatin1(kSelectPanelClass))) {
            // The first select panel found becomes the page's select panel, and the buttons of
            // every panel are bound.
            if (!GetSelectPanel())
                SetSelectPanel(c);
            if (auto* panel = dynamic_cast<ui::CContainerUI*>(c))
                BindSelectPanel(panel);
        }
    }
    BindMousePanels();
    page_.ShowOptionPage(0);
}

void CVelmoraMouseDevice::BindSelectPanel(ui::CContainerUI* panel) {
    for (int i = 0; i < panel->GetCount(); ++i) {
        ui::CControlUI* child = panel->GetItemAt(i);
        if (!child || child->GetClass() != QLatin1String(kKeyButtonClass))
            continue;
        auto* button = dynamic_cast<controls::CDeviceKeyButtonUI*>(child);
        if (!button)
            continue;
        const auto name = SplitIndexedName(button->GetName());
        // A name light_0_N fills the second light list at index N; an index past the end is
        // appended at the next free slot instead.
        if (HasIndexedPrefix(name, "light_0_")) {
            const std::size_t n = std::size_t(name->index);
            if (n < secondLights_.size())
                secondLights_[n] = button;
            else
                secondLights_.push_back(button);
            PrepareLightControl(button);
            // The panel holding the first such light becomes the preview control.
            if (!secondLightContainer_)
                secondLightContainer_ = panel;
        } else if (HasIndexedPrefix(name, "light_") && name->index < GetLightCount()) {
            // Other light_N names go to the main list only when N is below the light count.
            SetLightControl(name->index, button);
        }
        BindKeyButton(button);  // "key_" names and "light_" user data
        // The button whose tool tip is "logo", in any case, becomes the logo; a later match
        // replaces an earlier one.
        if (button->GetToolTip().compare(QLatin1String("logo"), Qt::CaseInsensitive) == 0)
            logo_ = button;
    }
}

void CVelmoraMouseDevice::BindMousePanels() {
    BindProfilePanel();
    BindLightPanel();
    // A page made from the receiver row has device type 6.
    const KeyPanels panels = BindKeyPanels(GetDeviceType());
    macroPanel_ = panels.macro;
    keyPanel_ = panels.key;
    const QString user = GetUserFolder();
    if (keyPanel_)
        panelMacroNames_ = macroPanel_ ? macroPanel_->MacroNames() : presets_.macroNames;
    shootPanel_ = FindPanel<IShootPanel>("ShootControlItem", kShootPanelInterface);
    if (shootPanel_) {
        // The shoot panel receives both data folders before it is initialised, then starts at the
        // first gun and bullet.
        shootPanel_->SetShootFolder(user);
        shootPanel_->SetShootDefaultFolder(GetDefaultDataFolder());
        shootPanel_->InitShootPanel();
        shootPanel_->SelectGun(0);
        shootPanel_->SelectBullet(0);
    }
}

ui::CControlUI* CVelmoraMouseDevice::GetPreviewControl() const {
    // Falls back to the select panel when no second light list was found.
    return secondLightContainer_ ? secondLightContainer_ : GetSelectPanel();
}

// --- Refresh -------------------------------------------------------------------

void CVelmoraMouseDevice::RefreshPage() {
    // Presets load first, so the key list and the logo tool tip read current names.
    LoadLightPresets();
    RebuildKeyInfoList();
    if (ILightPanel* panel = GetLightPanel())
        panel->ShowLightParams(GetLightParams());
    for (std::size_t s = 0; s < dpiStages_.size(); ++s) {
        const profiles::DpiStage& stage = dpiStages_[s];
        page_.ShowDpiStageEnabled(int(s), stage.StageActive != 0);
        SetDpiValue(int(s), stage.StageDPIX);
        // Stage colours become opaque ARGB words: R 255, G 128, B 0 gives 0xFFFF8000.
        SetDpiColor(int(s), 0xFF000000u | uint32_t(stage.StageColorR) << 16 |
                                uint32_t(stage.StageColorG) << 8 | stage.StageColorB);
    }
    UpdateDpiClickability();
    const MousePointerSettings pointer = MousePointerSettings::FromWords(systemWords_);
    SetReportRateOption(pointer.reportRate);
    page_.ShowPointerSettings(pointer);
    MarkKeys();
    UpdateLogoToolTip();
}

void CVelmoraMouseDevice::ShowFunctionTab(int pageType) {
    CVelmoraUSBDevice::ShowFunctionTab(pageType);
    page_.HideTipInfo();
}

void CVelmoraMouseDevice::RebuildKeyInfoList() {
    auto* list = dynamic_cast<ui::CListUI*>(page_.KeyInfoList());
    if (!list || !keyPanel_)
        return;
    list->RemoveAll();
    const QString format =
        ui::CResourceManager::GetInstance()->GetText(QStringLiteral("keyset_info_line"));
    // One line per assigned key, up to kMouseKeyCount lines.
    for (std::size_t k = 0; k < assignments_.size() && k < std::size_t(kMouseKeyCount); ++k) {
        // Each line names its key by the key button's tool tip.
        controls::CDeviceKeyButtonUI* button = GetKeyButton(int(k));
        QString key = button ? button->GetToolTip() : QString();
        // A key without a tool tip is named by its 1-based number.
        if (key.isEmpty())
            key = QString::number(k + 1);
        auto* line = new ui::CListLabelElementUI();
        line->SetText(format.arg(key, keyPanel_->DescribeAction(assignments_[k].current)));
        list->Add(line);
    }
}

void CVelmoraMouseDevice::UpdateLogoToolTip() {
    const int effect = lightState_.effect;
    QString name;
    // Built-in effects take a translated preset name and user effects their stored name
    // untranslated; an effect with no name leaves the name empty.
    if (effect < kBuiltInEffects) {
        if (std::size_t(effect) < presets_.presetNames.size())
            name = page_.Translate(presets_.presetNames[std::size_t(effect)]);
    } else if (std::size_t(effect - kBuiltInEffects) < presets_.userPresetNames.size()) {
        name = presets_.userPresetNames[std::size_t(effect - kBuiltInEffects)];
    }
    logoToolTip_ = QStringLiteral("Logo\n") + page_.Translate(QStringLiteral("Light_Set")) +
                   QLatin1Char('\n') + page_.Translate(QStringLiteral("Overall_Light_Set")) + name;
    // The text is kept even when no logo button is bound.
    if (logo_)
        logo_->SetToolTip(logoToolTip_);
}

// --- Keys ---------------------------------------------------------------------------

void CVelmoraMouseDevice::MarkKeys() {
    MarkKeyButtons(assignments_, GetSelectedKey());
}

void CVelmoraMouseDevice::ShowKeyAvailability() {
    for (int k = 0; k < GetKeyCount(); ++k)
        if (controls::CDeviceKeyButtonUI* button = GetKeyButton(k))
            button->SetEnabled(!keyMapKnown_ || KeyOnDevice(k));
}

void CVelmoraMouseDevice::SelectKey(int keyIndex) {
    if (keyMapKnown_ && !KeyOnDevice(keyIndex)) {
        platform::DebugLine(QStringLiteral("mouse key %1 is not on this device").arg(keyIndex));
        return;
    }
    // A key without a "KeyList" entry is never selected.
    if (keyIndex < 0 || keyIndex >= int(assignments_.size())) {
        platform::DebugLine(QStringLiteral("mouse key %1 has no assignment").arg(keyIndex));
        return;
    }
    // The base selects the key before the marks are redrawn.
    CVelmoraUSBDevice::SelectKey(keyIndex);
    MarkKeys();
    if (!keyPanel_)
        return;
    // The macro list may have changed since the panel was filled.
    RefreshMacroNames();
    keyPanel_->SetKeyEntry(assignments_[std::size_t(keyIndex)]);
}

// --- Light preview -------------------------------------------------------------------

void CVelmoraMouseDevice::OnLightTimer() {
    CVelmoraUSBDevice::OnLightTimer();
    // The base preview runs first; the second list and the logo are painted only while the device
    // is enabled.
    if (!GetEnabledFlag())
        return;
    for (std::size_t i = 0; i < secondLights_.size(); ++i) {
        controls::CDeviceKeyButtonUI* c = secondLights_[i];
        if (c && c->IsVisible())
            ShowFrameWord(c, GetLightColor(int(i)));
    }
    if (logo_ && GetLogoLightIndex() != -1 && logo_->IsVisible())
        ShowFrameWord(logo_, GetLightColor(GetLogoLightIndex()));
}

// --- DPI stages ------------------------------------------------------------------------

int CVelmoraMouseDevice::GetCurrentDpiStage() const {
    return std::clamp(profile_.GetActiveDpiStage(), 0, kDpiStageCount - 1);
}

void CVelmoraMouseDevice::SelectDpiStage(int stage) {
    if (!InStageRange(stage))
        return;
    // With no stage table yet, any stage in range can be selected.
    if (!dpiStages_.empty() && !IsDpiStageEnabled(stage)) {
        // A disabled stage is never the one in use.
        page_.SelectDpiCheck(GetCurrentDpiStage());
        return;
    }
    profile_.SetActiveDpiStage(stage);
    page_.SelectDpiCheck(stage);
    UpdateDpiClickability();
}

bool CVelmoraMouseDevice::IsDpiStageEnabled(int stage) const {
    return InStageRange(stage) && std::size_t(stage) < dpiStages_.size() &&
           dpiStages_[std::size_t(stage)].StageActive != 0;
}

void CVelmoraMouseDevice::SetDpiStageEnabled(int stage, bool enabled) {
    if (!InStageRange(stage))
        return;
    // The count is taken before the change.
    const int enabledCount = int(std::count_if(dpiStages_.begin(), dpiStages_.end(),
                                               [](const auto& s) { return s.StageActive != 0; }));
    // The stage in use and the last enabled stage stay enabled.
    if (!enabled && IsDpiStageEnabled(stage) &&
        (stage == GetCurrentDpiStage() || enabledCount <= 1)) {
        // The refused uncheck is undone on the page.
        page_.ShowDpiStageEnabled(stage, true);
        UpdateDpiClickability();
        return;
    }
    // The table grows with default stages up to the stage being changed.
    if (dpiStages_.size() <= std::size_t(stage))
        dpiStages_.resize(std::size_t(stage) + 1);
    dpiStages_[std::size_t(stage)].StageActive = enabled ? 1 : 0;
    profile_.SetDpiStages(dpiStages_);
    page_.ShowDpiStageEnabled(stage, enabled);
    UpdateDpiClickability();
}

void CVelmoraMouseDevice::UpdateDpiClickability() {
    const int enabledCount = int(std::count_if(dpiStages_.begin(), dpiStages_.end(),
                                               [](const auto& s) { return s.StageActive != 0; }));
    const int current = GetCurrentDpiStage();
    for (int s = 0; s < kDpiStageCount; ++s) {
        // The stage in use and the only enabled stage cannot be clicked, matching the refusals in
        // SetDpiStageEnabled.
        const bool last = IsDpiStageEnabled(s) && enabledCount <= 1;
        page_.SetDpiEnableClickable(s, s != current && !last);
    }
}

int CVelmoraMouseDevice::ClampDpiIndex(int index) const {
    // Before the mouse's scale is known an index is kept as it is.
    return std::clamp(index, 0, HasDpiScale() ? int(dpiScale_.maxIndex) : 0xFFFF);
}

void CVelmoraMouseDevice::SetDpiValue(int stage, int index) {
    if (!InStageRange(stage))
        return;
    index = ClampDpiIndex(index);
    // Without a scale the DPI shown is -1; the last argument tells whether this is the stage in
    // use.
    page_.ShowDpiValue(stage, index, HasDpiScale() ? dpiScale_.DpiOfIndex(index) : -1,
                       stage == GetCurrentDpiStage());
}

int CVelmoraMouseDevice::GetDpiValue(int stage) const {
    return page_.DpiSliderValue(stage);
}

int CVelmoraMouseDevice::GetDpiEditValue(int stage) const {
    // Returns -1 without a scale, which StoreDpiIndex refuses.
    return HasDpiScale() ? dpiScale_.IndexOfText(page_.DpiEditText(stage)) : -1;
}

void CVelmoraMouseDevice::SetDpiColor(int stage, uint32_t argb) {
    page_.ShowDpiColor(stage, argb);
}

uint32_t CVelmoraMouseDevice::GetDpiColor(int stage) const {
    return page_.DpiColor(stage);
}

int CVelmoraMouseDevice::StoreDpiIndex(int stage, int index) {
    // A negative index, including -1 from GetDpiEditValue, returns -1 and stores nothing.
    if (!InStageRange(stage) || index < 0)
        return -1;
    index = ClampDpiIndex(index);
    SetDpiValue(stage, index);
    // A copy is edited and handed to SetDpiStages as a whole.
    std::vector<profiles::DpiStage> stages = dpiStages_;
    if (stages.size() <= std::size_t(stage))
        stages.resize(std::size_t(stage) + 1);
    profiles::DpiStage& s = stages[std::size_t(stage)];
    s.StageDPIX = uint16_t(index);
    // Y follows X unless StageXY is set.
    if (!s.StageXY)
        s.StageDPIY = uint16_t(index);
    SetDpiStages(std::move(stages));
    return index;
}

int CVelmoraMouseDevice::StoreDpiEditText(int stage) {
    return StoreDpiIndex(stage, GetDpiEditValue(stage));
}

void CVelmoraMouseDevice::StoreDpiColor(int stage, uint8_t red, uint8_t green, uint8_t blue) {
    if (!InStageRange(stage))
        return;
    std::vector<profiles::DpiStage> stages = dpiStages_;
    if (stages.size() <= std::size_t(stage))
        stages.resize(std::size_t(stage) + 1);
    stages[std::size_t(stage)].StageColorR = red;
    stages[std::size_t(stage)].StageColorG = green;
    stages[std::size_t(stage)].StageColorB = blue;
    SetDpiStages(std::move(stages));
    // The page colour is updated after the stages are stored.
    SetDpiColor(stage, 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue);
}

void CVelmoraMouseDevice::SetReportRateOption(int index) {
    page_.SelectReportRate(index);
}

}  // namespace devices
