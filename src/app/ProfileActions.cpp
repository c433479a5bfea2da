/*
 * Carries out the profile panel's buttons against the active device. Each action asks the host for
 * the device and its profile panel, asks for confirmation where needed, runs the panel operation
 * and shows the resulting status text through the host's message box. A successful add or delete
 * then switches the device to the panel's selected profile through SwitchToSelected. That switch
 * records the profile's UUID, loads it, checks macro assignments, refreshes the page, writes the
 * settings block, and then writes macros before keys. A combo selection only arms the host's
 * timer, and OnSwitchTimer performs the switch later.
 */
#include "app/ProfileActions.h"

#include "devices/VelmoraUSBDevice.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "panels/FileDialog.h"
#include "panels/ProfileMessages.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "profiles/ProfileList.h"
#include "ui/UIResourceManager.h"

#include <QFile>

namespace app {

using profiles::ProfileStatus;

// Slashes and NUL characters become underscores so the name cannot reach into a folder. A blank
// name, "." or ".." falls back to "profile". For example "a/b" gives "a_b.json" and "  " gives
// "profile.json".
QString SuggestedFileName(const QString& profileName) {
    QString name = profileName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("profile");
    return name + QStringLiteral(".json");
}

// Only the first "%d" is replaced. For example ("Over by %d", 3) gives "Over by 3", and ("Over
// by", 3) gives "Over by 3" through the appended branch.
QString FormatCountText(const QString& text, int count) {
    QString result = text;
    const int at = result.indexOf(QStringLiteral("%d"));
    if (at < 0)
        return result + QLatin1Char(' ') + QString::number(count);
    return result.replace(at, 2, QString::number(count));
}

// Both out-parameters are written even on failure, so the device can be non-null while the panel
// is null. Callers must test the return value before using either one.
bool ProfileActions::Active(devices::CVelmoraUSBDevice** device,
                            devices::IProfilePanel** panel) const {
    *device = host_.ActiveDevice();
    *panel = *device ? (*device)->GetProfilePanel() : nullptr;
    return *panel != nullptr;
}

// The message box offers OK and Cancel with `textId` as a language id. Only a return of 1 counts
// as yes.
bool ProfileActions::Confirm(const char* textId) {
    return host_.ShowMessage(QString::fromLatin1(textId), true, 1) == 1;
}

// A status with no text id shows nothing. The result is true only for kDone, so callers continue
// only after success.
bool ProfileActions::Report(ProfileStatus status) {
    const QString id = panels::ProfileStatusTextId(status);
    if (!id.isEmpty())
        host_.ShowMessage(id, true, 0);
    return status == ProfileStatus::kDone;
}

// The screen size is in device pixels. The leading 0, 0, 1 arguments are passed as they stand.
void ProfileActions::WriteSettings(devices::CVelmoraUSBDevice& device) {
    const QSize screen = host_.ScreenSizeInDevicePixels();
    device.WriteDeviceSettings(0, 0, 1, screen.width(), screen.height());
}

// DownloadMacros returns a positive count when the macros do not fit, and that count fills
// message_text_16. A negative value means the transfer failed. Zero means the keys may follow.
ProfileActions::ApplyResult ProfileActions::DownloadMacrosAndKeys(
    devices::CVelmoraUSBDevice& device) {
    const int result = device.DownloadMacros(device.CollectMacros());
    if (result > 0) {
        const QString text =
            ui::CResourceManager::GetInstance()->GetText(QStringLiteral("message_text_16"));
        host_.ShowMessage(FormatCountText(text, result), false, 0);
        return ApplyResult::kMacrosTooLarge;
    }
    if (result < 0) {
        // Keys that name macro slots which were never written would play
        // whatever the device holds there: the device keeps its keys.
        host_.ShowMessage(QStringLiteral("message_text_7"), true, 0);
        return ApplyResult::kMacrosFailed;
    }
    // Keys are written only after the macros landed, so they never point at slots that were never
    // written.
    device.DownloadCurrentKeys(0);
    return ApplyResult::kApplied;
}

// The UUID is set first so LoadProfile reads that profile. The settings block goes before the
// macros and keys, and the macro result is passed back to the caller.
ProfileActions::ApplyResult ProfileActions::ApplyProfile(devices::CVelmoraUSBDevice& device,
                                                         devices::IProfilePanel& panel) {
    device.SetProfileName(panel.GetCurrentProfileUUID());
    device.LoadProfile();
    device.CheckMacroAssignments();
    device.RefreshPage();
    WriteSettings(device);
    return DownloadMacrosAndKeys(device);
}

void ProfileActions::SwitchToSelected(devices::CVelmoraUSBDevice& device,
                                      devices::IProfilePanel& panel) {
    // A negative index means nothing is selected, and the device keeps its current profile.
    const int index = panel.GetSelectedProfile();
    if (index < 0)
        return;
    panel.SelectProfile(index, false);
    // The ApplyResult is not checked here because DownloadMacrosAndKeys has already shown any
    // message. The key panel starts over in every case.
    ApplyProfile(device, panel);
    host_.KeysStartOver();
}

void ProfileActions::ConfirmedChange(
    const char* question, const std::function<ProfileStatus(devices::IProfilePanel&)>& change,
    bool switchAfter) {
    devices::CVelmoraUSBDevice* device = nullptr;
    devices::IProfilePanel* panel = nullptr;
    // Nothing is asked when there is no active panel. A refused change shows its text and never
    // switches.
    if (!Active(&device, &panel) || !Confirm(question))
        return;
    if (Report(change(*panel)) && switchAfter)
        SwitchToSelected(*device, *panel);
}

void ProfileActions::AddProfile() {
    ConfirmedChange(
        "message_text_27", [](devices::IProfilePanel& p) { return p.AddProfile(); }, true);
}

void ProfileActions::DeleteProfile() {
    // The device leaves the deleted profile at once, so nothing saves it
    // back into a file again.
    ConfirmedChange(
        "message_text_30", [](devices::IProfilePanel& p) { return p.DeleteProfile(); }, true);
}

// Copying does not switch the device to the copy.
void ProfileActions::CopyProfile() {
    ConfirmedChange(
        "message_text_28", [](devices::IProfilePanel& p) { return p.CopyProfile(); }, false);
}

void ProfileActions::ImportProfile() {
    devices::CVelmoraUSBDevice* device = nullptr;
    devices::IProfilePanel* panel = nullptr;
    if (!Active(&device, &panel))
        return;
    const QString path = dialog_.GetOpenFileName(
        host_.DialogOwner(),
        ui::CResourceManager::GetInstance()->GetText(QStringLiteral("profile_import_title")),
        QString::fromLatin1(panels::kProfileFileFilter));
    // An empty path means the dialog was cancelled. An import is only reported and does not change
    // the device's profile.
    if (!path.isEmpty())
        Report(panel->ImportProfile(path));
}

void ProfileActions::ExportProfile() {
    devices::CVelmoraUSBDevice* device = nullptr;
    devices::IProfilePanel* panel = nullptr;
    if (!Active(&device, &panel))
        return;
    // The suggested name comes from the selected profile, with "json" as the default suffix.
    const QString path = dialog_.GetSaveFileName(
        host_.DialogOwner(),
        ui::CResourceManager::GetInstance()->GetText(QStringLiteral("profile_export_title")),
        QString::fromLatin1(panels::kProfileFileFilter),
        SuggestedFileName(panel->GetSelectedProfileName()), QStringLiteral("json"));
    if (!path.isEmpty())
        Report(panel->ExportProfile(path));
}

void ProfileActions::ResetProfile() {
    devices::CVelmoraUSBDevice* device = nullptr;
    devices::IProfilePanel* panel = nullptr;
    if (!Active(&device, &panel) || !Confirm("message_text_22"))
        return;
    // The palette starts from its own template again, once the person
    // said yes (never on Cancel).
    const QString root = platform::GetUserDataRoot();
    // An empty user data root skips the removal, so no relative path is touched.
    if (!root.isEmpty())
        QFile::remove(root + QString::fromLatin1(kPaletteFileName));
    if (!Report(panel->ResetProfile()))
        return;
    device->SetProfileName(panel->GetCurrentProfileUUID());
    device->LoadProfile();
    device->RefreshPage();
    WriteSettings(*device);
    host_.ResetMusicLight();
    // Only the wired mouse and keyboard families get their macros, keyboard colours and key panel
    // redone. Other families continue straight to the edit state.
    const int family = device->GetFamilyType();
    if (family == hid::kMouseWired || family == hid::kKeyboardWired) {
        // A too-large macro set returns before the edit state is set. A failed transfer still
        // continues with the colours and key panel.
        if (DownloadMacrosAndKeys(*device) == ApplyResult::kMacrosTooLarge)
            return;
        // The keyboard's colour slot takes the profile's colours as stored,
        // in every effect, so the slot and the profile agree again.
        if (auto* keyboard = dynamic_cast<devices::CVelmoraKeyboardDevice*>(device)) {
            const int written = keyboard->WriteScaledCustomColors();
            // A colour write that does not end in kDone is only logged, and the reset goes on.
            if (written != devices::kDone)
                platform::DebugLine(
                    QStringLiteral("reset: keyboard colours not written (%1)").arg(written));
        }
        if (ui::CControlUI* keySet = device->FindPageControl(QStringLiteral("keyset_layout")))
            keySet->SetVisible(false);
        host_.KeysStartOver();
        device->RefreshPage();  // the key marks
    }
    host_.SetEditState(1);
}

// This needs only the device, not its panel. The profile is read again, then the keys and settings
// are written, with no macro download.
void ProfileActions::RestoreDefaults() {
    devices::CVelmoraUSBDevice* device = host_.ActiveDevice();
    if (!device || !Confirm("message_text_22"))
        return;
    device->ReloadProfile();
    device->DownloadCurrentKeys(0);
    WriteSettings(*device);
    host_.KeysStartOver();
}

void ProfileActions::RenameProfile() {
    devices::CVelmoraUSBDevice* device = nullptr;
    devices::IProfilePanel* panel = nullptr;
    if (!Active(&device, &panel))
        return;
    const QString name = panel->GetNameEditText();
    // An empty name is ignored without any message. A rename code with no text id also stays
    // silent.
    if (name.isEmpty())
        return;
    const int code = panel->RenameProfile(name);
    const QString id = panels::RenameResultTextId(code);
    if (!id.isEmpty())
        host_.ShowMessage(id, true, 0);
}

void ProfileActions::ToggleProfileMenu() {
    devices::CVelmoraUSBDevice* device = nullptr;
    devices::IProfilePanel* panel = nullptr;
    if (Active(&device, &panel))
        panel->ShowProfileMenu(!panel->IsProfileMenuShown());
}

void ProfileActions::OnProfileComboSelect() {
    // A second selection re-arms the timer, so only the last choice is applied.
    host_.StartSwitchTimer();
}

// The panel's selection at the moment the timer fires is the profile that gets applied.
void ProfileActions::OnSwitchTimer() {
    devices::CVelmoraUSBDevice* device = nullptr;
    devices::IProfilePanel* panel = nullptr;
    if (Active(&device, &panel))
        SwitchToSelected(*device, *panel);
}

}  // namespace app
