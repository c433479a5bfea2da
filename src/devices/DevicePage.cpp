// Page binding of the device base: the key-button walk, the feature panels,
// the function tabs and the page's notifications.
#include "controls/DeviceKeyButtonUI.h"
#include "devices/IndexedName.h"
#include "devices/VelmoraUSBDevice.h"
#include "platform/Debug.h"
#include "ui/UIManager.h"

namespace devices {

namespace {
constexpr char kSelectPanelClass[] = "SelectPanel";
constexpr char kKeyButtonClass[] = "DeviceKeyButton";
}  // namespace

// Searches only below this device, so a same-named control on another page is not found; null with
// no manager or an empty name.
ui::CControlUI* CVelmoraUSBDevice::FindPageControl(const QString& name) const {
    ui::CPaintManagerUI* pm = GetManager();
    if (!pm || name.isEmpty())
        return nullptr;
    return pm->FindSubControlByName(const_cast<CVelmoraUSBDevice*>(this), name);
}

// Out-of-range indexes, and slots not bound by the page, give null.
controls::CDeviceKeyButtonUI* CVelmoraUSBDevice::GetKeyButton(int index) const {
    return index >= 0 && index < int(keyButtons_.size()) ? keyButtons_[std::size_t(index)]
                                                         : nullptr;
}

controls::CDeviceKeyButtonUI* CVelmoraUSBDevice::GetLightControl(int index) const {
    return index >= 0 && index < int(lightControls_.size()) ? lightControls_[std::size_t(index)]
                                                            : nullptr;
}

// Only the stored pointers are cleared. The tables keep their sizes, so key and light indexes stay
// valid for GetKeyButton and GetLightControl.
void CVelmoraUSBDevice::ClearPageTables() {
    selectPanel_ = nullptr;
    std::fill(keyButtons_.begin(), keyButtons_.end(), nullptr);
    std::fill(lightControls_.begin(), lightControls_.end(), nullptr);
    profilePanel_ = nullptr;
    lightPanel_ = nullptr;
    functionSwitch_ = nullptr;
    keyFunctionSwitch_ = nullptr;
}

// Every bound light control starts from the same fixed light value and is repainted.
void CVelmoraUSBDevice::PrepareLightControl(controls::CDeviceKeyButtonUI* button) {
    button->SetKeyLight(0xFFFFFF, 255, true);
    button->Invalidate();
}

void CVelmoraUSBDevice::SetLightControl(int index, controls::CDeviceKeyButtonUI* button) {
    if (index < 0 || index >= int(lightControls_.size()))
        return;
    lightControls_[std::size_t(index)] = button;
    PrepareLightControl(button);
}

// A button can fill both tables. Its name "key_3" binds key slot 3, and its user data "light_5"
// binds light slot 5. "key_" without digits gives slot 0. "light_0_5" splits at the last "_" into
// prefix "light_0_", so it matches neither prefix. Split indexes are never negative, so only the
// upper bound needs a check.
bool CVelmoraUSBDevice::BindKeyButton(controls::CDeviceKeyButtonUI* button) {
    bool bound = false;
    const auto name = SplitIndexedName(button->GetName());
    if (HasIndexedPrefix(name, "key_") && name->index < GetKeyCount()) {
        keyButtons_[std::size_t(name->index)] = button;
        bound = true;
    }
    const auto data = SplitIndexedName(button->GetUserData());
    if (HasIndexedPrefix(data, "light_") && data->index < GetLightCount()) {
        SetLightControl(data->index, button);
        bound = true;
    }
    return bound;
}

void CVelmoraUSBDevice::InitPage() {
    BuildPage();
}

// Without a page file the key and light counts drop to zero. Otherwise only the first direct child
// of class SelectPanel is used, and the loop stops there. A child that is not a container reaches
// BindSelectPanel as null.
void CVelmoraUSBDevice::BuildPage() {
    if (pageXmlPath_.isEmpty()) {
        SetKeyCount(0);
        SetLightCount(0);
        ClearPageTables();
        return;
    }
    ClearPageTables();  // a second binding starts afresh
    for (int i = 0; i < GetCount() && !selectPanel_; ++i) {
        ui::CControlUI* child = GetItemAt(i);
        if (child && child->GetClass() == QLatin1String(kSelectPanelClass))
            selectPanel_ = child;
    }
    BindSelectPanel(dynamic_cast<ui::CContainerUI*>(selectPanel_));
}

// Only direct children of the panel are bound, and only those of class DeviceKeyButton that really
// are CDeviceKeyButtonUI. Buttons nested deeper stay unbound.
void CVelmoraUSBDevice::BindSelectPanel(ui::CContainerUI* panel) {
    SetSelectPanel(panel);
    if (!panel)
        return;
    for (int i = 0; i < panel->GetCount(); ++i) {
        ui::CControlUI* child = panel->GetItemAt(i);
        if (child && child->GetClass() == QLatin1String(kKeyButtonClass))
            if (auto* button = dynamic_cast<controls::CDeviceKeyButtonUI*>(child))
                BindKeyButton(button);
    }
}

// Chooses the profile name in this order: the panel's current UUID when non-empty, then any name
// already set, then the one the profile list selects.
void CVelmoraUSBDevice::BindProfilePanel() {
    profilePanel_ = FindPanel<IProfilePanel>("DeviceProfileItem", kProfilePanelInterface);
    if (profilePanel_) {
        profilePanel_->SetDeviceType(deviceType_);
        profilePanel_->SetProfileFolders(GetUserFolder(), GetDefaultProfilePath());
        profilePanel_->InitProfileList();
        profilePanel_->SelectFunctionTab(kTabLighting);
        const QString selected = profilePanel_->GetCurrentProfileUUID();
        if (!selected.isEmpty())
            profileName_ = selected;
    }
    if (profileName_.isEmpty())
        profileName_ = SelectedProfileFromList();
}

// The presets are read again on each bind before the panel receives them.
void CVelmoraUSBDevice::BindLightPanel() {
    lightPanel_ = FindPanel<ILightPanel>("LightControlItem", kLightPanelInterface);
    if (!lightPanel_)
        return;
    lightPanel_->SetDeviceType(deviceType_);
    LoadLightPresets();
    lightPanel_->SetPresetLists(presets_);
}

// A key counts as assigned when its current action differs from its default. Keys past the end of
// the table count as unassigned. The unset image shows only on selectedKey, so an index that
// matches no key, such as -1, hides it on all of them.
void CVelmoraUSBDevice::MarkKeyButtons(const KeyTable& keys, int selectedKey) {
    for (int k = 0; k < GetKeyCount(); ++k) {
        controls::CDeviceKeyButtonUI* button = GetKeyButton(k);
        if (!button)
            continue;
        const bool changed = k < int(keys.size()) &&
                             !(keys[std::size_t(k)].current == keys[std::size_t(k)].defaultAction);
        button->SetAssigned(changed);
        button->SetKeySetImageHidden(!changed);
        button->SetKeyUnsetImageHidden(k != selectedKey);
    }
}

// The macro panel is bound first so that the key panel gets its macro names. Without a macro panel
// the key panel gets the preset list's names instead.
CVelmoraUSBDevice::KeyPanels CVelmoraUSBDevice::BindKeyPanels(int keyFamily) {
    KeyPanels panels;
    panels.macro = FindPanel<IMacroPanel>("MacroControlItem", kMacroPanelInterface);
    if (panels.macro) {
        panels.macro->SetMacroFolder(GetUserFolder());
        panels.macro->LoadMacros();
    }
    panels.key = FindPanel<IKeyPanel>("KeySetControlItem", kKeyPanelInterface);
    if (panels.key) {
        panels.key->BindKeyControls();
        panels.key->SetKeyFamily(keyFamily);
        panels.key->ShowKeyPanel(false);
        panels.key->SetMainWindow(mainWindow_);
        panels.key->SetMacroNames(panels.macro ? panels.macro->MacroNames() : presets_.macroNames);
    }
    return panels;
}

// functionTab_ is stored before the switch lookup, so it is kept even when the switches are
// absent. The switches are looked up once and cached until ClearPageTables. Example: kTabCursor
// selects function page 2 and leaves the key switch as it is, while an unlisted tab selects
// function page 0 and key page 0.
void CVelmoraUSBDevice::ShowFunctionTab(int pageType) {
    functionTab_ = pageType;
    if (!functionSwitch_)
        functionSwitch_ = dynamic_cast<ui::CTabLayoutUI*>(
            FindPageControl(QStringLiteral("device_function_switch")));
    if (!keyFunctionSwitch_)
        keyFunctionSwitch_ = dynamic_cast<ui::CTabLayoutUI*>(
            FindPageControl(QStringLiteral("device_key_function_switch")));
    if (!functionSwitch_ || !keyFunctionSwitch_)
        return;
    int function = 0;
    int key = -1;  // -1: unchanged
    switch (pageType) {
        case kTabKeys:
        case kTabHeadsetVoice:
            key = 1;
            break;
        case kTabMacro:
        case kTabVirtualSurround:
            function = 1;
            break;
        case kTabSystem:
            // A mouse or keyboard behind its receiver is still a mouse or
            // keyboard: the family decides.
            if (GetFamilyType() == hid::kKeyboardWired || GetFamilyType() == hid::kMouseWired)
                function = 3;
            else
                key = 2;
            break;
        case kTabVoiceChanger:
            key = 2;
            break;
        case kTabCursor:
            function = 2;
            break;
        default:
            key = 0;
            break;
    }
    functionSwitch_->SelectItem(function);
    if (key >= 0)
        keyFunctionSwitch_->SelectItem(key);
}

void CVelmoraUSBDevice::Notify(ui::TNotifyUI& msg) {
    ui::CPaintManagerUI* pm = GetManager();
    if (!pm || !msg.pSender || msg.pSender->GetName().isEmpty())
        return;
    // The message is dropped when the name lookup below this device yields a different control,
    // such as a duplicate name elsewhere.
    if (pm->FindSubControlByName(this, msg.pSender->GetName()) != msg.pSender)
        return;
    platform::DebugLine(QStringLiteral("测试成功   、n"));
    OnPageNotify(msg);
}

}  // namespace devices
