// The profile rows of the main window: the buttons of the profile panel,
// the rename, the menu, the delayed profile switch of the combo (timer
// 1055) and the switch itself, which applies the panel's selected profile
// to the active device. Every message is the skinned message box with its
// language text; files are chosen through an IFileDialog.
#pragma once

#include "profiles/ProfileStatus.h"

#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace devices {
class CVelmoraUSBDevice;
class IProfilePanel;
}  // namespace devices

namespace panels {
class IFileDialog;
}

namespace app {

class ProfileActions {
public:
    // What the rows need from the main window.
    class Host {
    public:
        virtual ~Host() = default;
        // The device of the connected, selected entry; null when none.
        virtual devices::CVelmoraUSBDevice* ActiveDevice() const = 0;
        // The message box: a text id (or literal text), OK only (buttons 0)
        // or OK and Cancel (1). 1 when confirmed.
        virtual int ShowMessage(const QString& text, bool textIsId, int buttons) = 0;
        // The screen size the settings block carries (device pixels).
        virtual QSize ScreenSizeInDevicePixels() const = 0;
        virtual QWidget* DialogOwner() const = 0;
        // (Re)arms the one-shot profile-switch timer.
        virtual void StartSwitchTimer() = 0;
        // The music light back to the default "AudioFile.json".
        virtual void ResetMusicLight() = 0;
        // 1: the key panel's buttons are disabled (nothing unsaved).
        virtual void SetEditState(int state) = 0;
        // The device took another profile, or its own again (switch, reset,
        // defaults): the key panel starts over with no key selected.
        virtual void KeysStartOver() {}
    };

    // The user data root file the palette keeps its colours in.
    static constexpr char kPaletteFileName[] = "color_option_info.config";

    ProfileActions(Host& host, panels::IFileDialog& dialog) : host_(host), dialog_(dialog) {}

    // "device_add_btn": after "message_text_27", a new profile that becomes
    // the selected one and is applied to the device.
    void AddProfile();
    // "device_sub_btn": after "message_text_30", the selected profile goes
    // and the one now selected is applied to the device.
    void DeleteProfile();
    // "device_copy_btn": after "message_text_28".
    void CopyProfile();
    // "device_import_btn", "device_export_btn": through the file dialog.
    void ImportProfile();
    void ExportProfile();
    // "device_reset_btn": after "message_text_22", the palette's colours,
    // the selected profile and the music light back to their defaults, and
    // the profile applied to the device.
    void ResetProfile();
    // "default_btn": after "message_text_22", the device's profile read
    // again and written to the device.
    void RestoreDefaults();
    // "device_profile_edit_save_btn": the name in the edit.
    void RenameProfile();
    // "profile_fun_spread_btn".
    void ToggleProfileMenu();
    // "itemselect" of "device_profile_combo": the switch runs when the
    // timer fires, so a second choice within its time wins.
    void OnProfileComboSelect();
    // Timer 1055: the profile selected in the panel goes to the device.
    void OnSwitchTimer();

    enum class ApplyResult {
        kApplied,         // settings, macros and keys written
        kMacrosFailed,    // the macro transfer failed: the device keeps its keys
        kMacrosTooLarge,  // the macros do not fit: nothing of them, no keys
    };
    // Gives the panel's current profile to the device and writes it: load,
    // macro check, page, settings block, macros, then the keys. A failed
    // macro download shows its message and keeps the device's keys.
    ApplyResult ApplyProfile(devices::CVelmoraUSBDevice& device, devices::IProfilePanel& panel);

private:
    // The active device and its profile panel; false when either is missing.
    bool Active(devices::CVelmoraUSBDevice** device, devices::IProfilePanel** panel) const;
    bool Confirm(const char* textId);
    // Asks `question`, runs `change` on the active panel, reports a refusal
    // and, with `switchAfter`, applies the then selected profile.
    void ConfirmedChange(
        const char* question,
        const std::function<profiles::ProfileStatus(devices::IProfilePanel&)>& change,
        bool switchAfter);
    // Shows what a refused operation says; true for kDone.
    bool Report(profiles::ProfileStatus status);
    // The panel's selected profile recorded and applied.
    void SwitchToSelected(devices::CVelmoraUSBDevice& device, devices::IProfilePanel& panel);
    void WriteSettings(devices::CVelmoraUSBDevice& device);
    ApplyResult DownloadMacrosAndKeys(devices::CVelmoraUSBDevice& device);

    Host& host_;
    panels::IFileDialog& dialog_;
};

// The file name an export suggests: the profile name made a plain file
// name, with ".json".
QString SuggestedFileName(const QString& profileName);

// "message_text_16" with its count: the first "%d" of the text replaced by
// the number (a text without one gets it appended).
QString FormatCountText(const QString& text, int count);

}  // namespace app
