// What a device calls on the controls around it that belong to higher
// layers: the power panel of its device-list entry and the feature panels of
// its page. The panels implement these; a page panel answers GetInterface
// with the interface name below, so the device finds it by control name and
// never includes the panel's class.
#pragma once

#include "devices/DeviceContract.h"
#include "devices/LightPresets.h"
#include "platform/Messages.h"
#include "profiles/ProfileRecords.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace devices {

// The power status on the device-list entry (battery, charging, link).
class IPowerPanel {
public:
    virtual ~IPowerPanel() = default;
    virtual void SetDeviceType(int type, int value) = 0;
    virtual void ShowPowerLayout(bool show) = 0;
    // Status bytes: 0 level %, 1 charging state, 3 link (1 wireless), 5 phone.
    virtual void SetPowerState(const uint8_t* bytes, std::size_t length) = 0;
};

// Adapts any power panel control with these three operations (the main
// window wraps its CMpDevicePowerUI in one).
template <class Panel>
class PowerPanelAdapter : public IPowerPanel {
public:
    explicit PowerPanelAdapter(Panel* panel) : panel_(panel) {}
    void SetDeviceType(int type, int value) override {
        if (panel_)
            panel_->SetDeviceType(type, value);
    }
    void ShowPowerLayout(bool show) override {
        if (panel_)
            panel_->ShowPowerLayout(show);
    }
    void SetPowerState(const uint8_t* bytes, std::size_t length) override {
        if (panel_)
            panel_->SetPowerState(bytes, length);
    }
    Panel* Get() const { return panel_; }

private:
    Panel* panel_;
};

// "DeviceProfileItem": the profile list of the page.
inline constexpr char kProfilePanelInterface[] = "DeviceProfilePanel";
class IProfilePanel {
public:
    virtual ~IProfilePanel() = default;
    virtual void SetDeviceType(int type) = 0;
    virtual void SetProfileFolders(const QString& userFolder,
                                   const QString& defaultProfilePath) = 0;
    virtual void InitProfileList() = 0;
    virtual void SelectFunctionTab(int pageType) = 0;
    // File stem of the selected profile.
    virtual QString GetCurrentProfileUUID() const = 0;
};

// "LightControlItem": the lighting panel.
inline constexpr char kLightPanelInterface[] = "LightControlPanel";
class ILightPanel {
public:
    virtual ~ILightPanel() = default;
    virtual void SetDeviceType(int type) = 0;
    virtual void SetPresetLists(const LightPresetLists& lists) = 0;
    virtual void ShowLightParams(const LightWords& words) = 0;
    virtual void SetMusicColor(const MusicWords& words) = 0;
    virtual MusicWords GetMusicColor() const = 0;
    // Keyboard: the custom colour group the panel shows ("light_combo_
    // custommodeSelect"); -1 while none is selected. Panels of other
    // families need not have one.
    virtual void SetCustomGroup(int /*group*/) {}
    virtual int GetCustomGroup() const { return -1; }
};

// "KeySetControlItem": the key assignment panel.
inline constexpr char kKeyPanelInterface[] = "KeySetPanel";
class IKeyPanel {
public:
    virtual ~IKeyPanel() = default;
    virtual void BindKeyControls() = 0;
    virtual void SetKeyFamily(int family) = 0;
    virtual void ShowKeyPanel(bool show) = 0;
    virtual void SetMainWindow(platform::WindowHandle window) = 0;
    virtual void SetMacroNames(const std::vector<QString>& names) = 0;
    // Shows the selected key's current and default action.
    virtual void SetKeyEntry(const profiles::KeyAssignmentEntry& entry) = 0;
    // The text of an action as the key information list shows it.
    virtual QString DescribeAction(const profiles::KeyAction& action) const = 0;
};

// "MacroControlItem": the macro editor of the page.
inline constexpr char kMacroPanelInterface[] = "MacroPanel";
class IMacroPanel {
public:
    virtual ~IMacroPanel() = default;
    virtual void SetMacroFolder(const QString& userFolder) = 0;
    virtual void LoadMacros() = 0;
    virtual std::vector<QString> MacroNames() const = 0;
};

// "ShootControlItem": the recoil pattern panel (mouse).
inline constexpr char kShootPanelInterface[] = "ShootPanel";
class IShootPanel {
public:
    virtual ~IShootPanel() = default;
    virtual void SetShootFolder(const QString& userFolder) = 0;
    virtual void SetShootDefaultFolder(const QString& defaultFolder) = 0;
    virtual void InitShootPanel() = 0;
    virtual void SelectGun(int gun) = 0;
    virtual void SelectBullet(int bullet) = 0;
};

}  // namespace devices
