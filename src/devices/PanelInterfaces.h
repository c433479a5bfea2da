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
#include "profiles/ProfileStatus.h"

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

// "DeviceProfileItem": the profile list of the page. The operations that
// change profiles report a ProfileStatus; only kDone changed anything.
// Applying the selected profile to the device is the caller's work.
inline constexpr char kProfilePanelInterface[] = "DeviceProfilePanel";
class IProfilePanel {
public:
    virtual ~IProfilePanel() = default;
    virtual void SetDeviceType(int type) = 0;
    virtual void SetProfileFolders(const QString& userFolder,
                                   const QString& defaultProfilePath) = 0;
    // Reads (or makes) the list, fills the combo, selects "profileselect"
    // and hides the tabs the device type does not have.
    virtual void InitProfileList() = 0;
    // Selects tab 1..8 alone (no notification); other numbers clear all.
    virtual void SelectFunctionTab(int pageType) = 0;
    // File stem of the selected profile.
    virtual QString GetCurrentProfileUUID() const = 0;

    // Selects combo item `index` (`notify`: the combo raises "itemselect")
    // and records it as the selected profile. False when nothing changed.
    virtual bool SelectProfile(int index, bool notify) = 0;
    // A new profile from the template; it becomes the selected one.
    virtual profiles::ProfileStatus AddProfile() = 0;
    // Removes the selected profile; the one before it becomes selected.
    virtual profiles::ProfileStatus DeleteProfile() = 0;
    virtual profiles::ProfileStatus CopyProfile() = 0;
    virtual profiles::ProfileStatus ImportProfile(const QString& path) = 0;
    virtual profiles::ProfileStatus ExportProfile(const QString& path) = 0;
    virtual profiles::ProfileStatus ResetProfile() = 0;
    // 1 done, 0 name in use, 2 blank, 3 contains "&", 4 too long, -1 not
    // written.
    virtual int RenameProfile(const QString& name) = 0;
    // The combo's selection, -1 for none.
    virtual int GetSelectedProfile() const = 0;
    // Fresh reads of the list file.
    virtual int GetProfileCount() const = 0;
    virtual QString GetProfilePathAt(int index) const = 0;
    // The selected profile's name (for the export file name).
    virtual QString GetSelectedProfileName() const = 0;
    // The text of "device_profile_name_edit".
    virtual QString GetNameEditText() const = 0;
    virtual void SetNameEditText(const QString& text) = 0;
    // Visibility of "profile_menu_layout".
    virtual void ShowProfileMenu(bool show) = 0;
    virtual bool IsProfileMenuShown() const = 0;
};

// "LightControlItem": the lighting panel.
inline constexpr char kLightPanelInterface[] = "LightControlPanel";
class ILightPanel {
public:
    virtual ~ILightPanel() = default;
    // The family whose effect tables the panel uses (receivers count as
    // their family).
    virtual void SetDeviceType(int type) = 0;
    // The effect list (preset names and visible flags) of the preset set.
    virtual void SetPresetLists(const LightPresetLists& lists) = 0;
    // Shows the four light words: effect, sliders, colour, options.
    virtual void ShowLightParams(const LightWords& words) = 0;
    // The effect selected on the panel, -1 when none.
    virtual int GetSelectedEffect() const = 0;
    // Whether the panel offers synchronised lighting (two or more devices
    // connected); the sync button shows for the effects that have it.
    virtual void SetSyncAvailable(bool available) = 0;
    // The music-light record (MusicWords.h): shown, and read back with the
    // colour target the user chose (the colour itself is not taken).
    virtual void SetMusicColor(const MusicWords& words) = 0;
    virtual MusicWords GetMusicColor() const = 0;
    // Keyboard: the custom colour group the panel shows ("light_combo_
    // custommodeSelect"); -1 while none is selected. Panels of other
    // families need not have one.
    virtual void SetCustomGroup(int /*group*/) {}
    virtual int GetCustomGroup() const { return -1; }
};

// "KeySetControlItem": the key assignment panel. It shows one key's
// function code and builds a new one from what the user chose; the device
// stores what it reads.
inline constexpr char kKeyPanelInterface[] = "KeySetPanel";
class IKeyPanel {
public:
    virtual ~IKeyPanel() = default;
    virtual void BindKeyControls() = 0;
    // Device type 1 or 9 keyboard (no DPI and no gun-key function), 2 or 6
    // mouse.
    virtual void SetKeyFamily(int family) = 0;
    virtual int GetKeyFamily() const = 0;
    // Shows or hides "keyset_layout" (hidden while no key is selected).
    virtual void ShowKeyPanel(bool show) = 0;
    virtual bool IsKeyPanelShown() const = 0;
    virtual void SetMainWindow(platform::WindowHandle window) = 0;
    // Fills the macro list; nothing selected.
    virtual void SetMacroNames(const std::vector<QString>& names) = 0;
    // Renames one macro item; an index past the list or an empty name
    // changes nothing.
    virtual void RenameMacroItem(int index, const QString& name) = 0;
    // The selected key: its current and default action; the current one
    // is shown and remembered for RestoreSelectedAction.
    virtual void SetKeyEntry(const profiles::KeyAssignmentEntry& entry) = 0;
    virtual void ShowCurrentAction() = 0;
    virtual void ShowDefaultAction() = 0;
    // Shows an action without changing it; returns its function page, -1
    // (panel hidden) when there is none.
    virtual int ShowAction(const profiles::KeyAction& action) = 0;
    // Builds an action from the controls and keeps it as the current one.
    virtual profiles::KeyAction ReadAction() = 0;
    virtual profiles::KeyAction GetCurrentAction() const = 0;
    virtual profiles::KeyAction GetDefaultAction() const = 0;
    // The key's action when it was selected, shown again and current.
    virtual profiles::KeyAction RestoreSelectedAction() = 0;
    virtual void ResetKeyInputs() = 0;
    // Modifier options 0..4 (none, Ctrl, Shift, Alt, Win); -1 clears all.
    virtual void SelectModifier(int n) = 0;
    virtual int GetModifier() const = 0;
    virtual void SetKeyName(const QString& textId) = 0;
    // "key_butt_keysave", "key_butt_keycancel" and "key_butt_prosave".
    virtual void EnableKeyButtons(bool enable) = 0;
    // "key_butt_prosave" alone.
    virtual void EnableDownload(bool enable) = 0;
    // The page of the function the user picked; the keyboard page starts
    // with no key and no modifier.
    virtual void ShowSelectedFunction() = 0;
    // The repeat count row shows only for the repeat-count mode.
    virtual void ShowRepeatCountRow() = 0;
    // A key pressed on the computer's keyboard (Linux input code) while
    // the keyboard page is shown; true when it changed the current action
    // (the caller then stores it as for "key_butt_keysave").
    virtual bool CaptureKey(int linuxCode) = 0;
    // An edit holds text the user typed that was not read yet.
    virtual bool HasPendingEdit() const = 0;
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

// "ShootControlItem": the recoil pattern panel (mouse): four guns of 30
// bullets, each a click and a horizontal and a vertical pull.
inline constexpr char kShootPanelInterface[] = "ShootPanel";
// Results of the shoot panel's file operations.
enum class ShootFileResult {
    kDone,
    kNoTemplate,   // reset: the template is missing, nothing changed
    kNoGunFile,    // export: the gun has no file, nothing written
    kInvalidFile,  // import: not a shoot file, nothing changed
    kWriteFailed,  // the target could not be written
};
class IShootPanel {
public:
    virtual ~IShootPanel() = default;
    virtual void SetShootFolder(const QString& userFolder) = 0;
    virtual void SetShootDefaultFolder(const QString& defaultFolder) = 0;
    // Finds the controls and replaces missing or unparsable gun files by
    // their templates.
    virtual void InitShootPanel() = 0;
    // Gun 0..3 and bullet 0..29, clamped; the bullet is shown.
    virtual void SelectGun(int gun) = 0;
    virtual void SelectBullet(int bullet) = 0;
    virtual int GetSelectedGun() const = 0;
    // -1 before the first selection.
    virtual int GetSelectedBullet() const = 0;
    virtual void PrevBullet() = 0;
    virtual void NextBullet() = 0;
    virtual void ShowBullet() = 0;
    // Writes the selected bullet from the controls (amounts and delay
    // clamped and shown clamped); false when nothing was written.
    virtual bool SaveBullet() = 0;
    virtual void ShowXDirectionText() = 0;
    virtual void ShowYDirectionText() = 0;
    // An amount or delay edit holds text that was not saved yet.
    virtual bool HasPendingEdit() const = 0;
    virtual ShootFileResult ResetGun(int gun) = 0;
    virtual ShootFileResult ResetCurrentGun() = 0;
    virtual ShootFileResult ImportGun(const QString& path) = 0;
    virtual ShootFileResult ExportGun(const QString& path) = 0;
};

}  // namespace devices
