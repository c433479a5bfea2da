// The headset page: the lights on the cups, the profile and lighting
// panels, and the two audio panels filled from the device's settings.
#include "devices/headset/VelmoraRE6533Device.h"

namespace devices {

using namespace devices::headset;

namespace {
// Control name of the container that BuildPage binds as the select panel.
constexpr char kLightContainer[] = "re6533_device_key_light";
constexpr char kVoicePanelName[] = "MagicControlItem";
constexpr char kEqualiserPanelName[] = "Voice6533ControlItem";
}  // namespace

// The page is built before StartAudio, so the panel pointers are already set, or null, when the
// audio start-up runs.
void CVelmoraRE6533Device::InitPage() {
    BuildPage();
    StartAudio();
}

void CVelmoraRE6533Device::BuildPage() {
    // Both pointers are cleared on every build, so a page without a page file, or one that lacks
    // the panels, keeps no pointer from an earlier page.
    voicePanel_ = nullptr;
    eqPanel_ = nullptr;
    // Without a page file no audio panel is bound, and every panel call in this file is then
    // skipped.
    if (GetPageXmlPath().isEmpty()) {
        CVelmoraUSBDevice::BuildPage();  // empties the tables
        return;
    }
    ClearPageTables();
    // dynamic_cast gives null when the found control is not a CContainerUI.
    BindSelectPanel(
        dynamic_cast<ui::CContainerUI*>(FindPageControl(QString::fromLatin1(kLightContainer))));
    BindProfilePanel();
    BindLightPanel();
    BindAudioPanels();
}

void CVelmoraRE6533Device::BindAudioPanels() {
    // Each panel is looked up by its control name and the interface name it must answer. A null
    // result is skipped by every call in this file.
    voicePanel_ = FindPanel<IVoicePanel>(kVoicePanelName, kVoicePanelInterface);
    if (voicePanel_)
        voicePanel_->SetDeviceType(GetDeviceType());
    eqPanel_ = FindPanel<IEqualiserPanel>(kEqualiserPanelName, kEqualiserPanelInterface);
    if (eqPanel_)
        eqPanel_->SetDeviceType(GetDeviceType());
    // Both panels show the current availability as soon as they are bound.
    ShowAvailability();
}

void CVelmoraRE6533Device::RefreshPage() {
    LoadLightPresets();
    if (ILightPanel* panel = GetLightPanel())
        panel->ShowLightParams(GetLightParams());
    // The audio panels are filled before availability is shown, so a control that cannot act is
    // disabled over the values just shown.
    ShowAudioPanels();
    ShowAvailability();
}

void CVelmoraRE6533Device::ShowAudioPanels() {
    if (voicePanel_) {
        voicePanel_->ShowVoiceChanger(settings_.MagicEnable != 0);
        voicePanel_->ShowVoice(settings_.MagicType);
    }
    if (!eqPanel_)
        return;
    eqPanel_->ShowMicOn(settings_.MicInSelect != 0);
    eqPanel_->ShowMicLevel(settings_.MicInValue);
    eqPanel_->ShowMonitorOn(settings_.MicMoniterSelect != 0);
    eqPanel_->ShowMonitorLevel(settings_.MicMoniterValue);
    eqPanel_->ShowEqMode(settings_.EqType);
    // The list is rebuilt from presetNames_ before the selection, so the index refers to the list
    // just filled: with three names, index 2 selects the third and -1 selects none.
    eqPanel_->RemoveAllCustomPresets();
    for (const QString& name : presetNames_)
        eqPanel_->AddCustomPresetName(name);
    eqPanel_->SelectCustomPreset(settings_.CustomEqSeletIndex);
    // Custom-preset options can act only in mode 13.
    eqPanel_->EnableCustomEq(settings_.EqType == kCustomMode);
    ShowBands(bands_);
}

void CVelmoraRE6533Device::ShowAvailability() {
    // Kept in availability_ so GetAvailability returns what the panels last showed.
    availability_ = audio_.Availability();
    if (voicePanel_)
        voicePanel_->ShowAvailability(availability_);
    if (eqPanel_)
        eqPanel_->ShowAvailability(availability_);
}

}  // namespace devices
