// The files of the device base: its folders, the light preset lists, the
// profile record's paths and the profile selected when the page has no
// profile panel.
#include "devices/VelmoraUSBDevice.h"
#include "platform/Folders.h"
#include "profiles/CBasicProfiledata.h"
#include "profiles/ProfileList.h"
#include "profiles/UserFiles.h"

namespace devices {

QString CVelmoraUSBDevice::GetUserFolder() const {
    return platform::GetDeviceUserFolder(deviceFolderName_);
}

QString CVelmoraUSBDevice::GetDefaultDataFolder() const {
    return platform::GetDefaultDataFolder();
}

QString CVelmoraUSBDevice::GetDefaultProfilePath() const {
    // The folder string is joined to the name with no separator added, so the default data folder
    // must already end in one.
    return GetDefaultDataFolder() + deviceFolderName_ + QStringLiteral(".Json");
}

// With no user folder, the macro and user light paths are passed as empty strings, so the default
// light file is the only file named; presetSetIndex_ picks the preset set.
void CVelmoraUSBDevice::LoadLightPresets() {
    const QString user = GetUserFolder();
    const QString macroFile = MacroConfigFileName();
    const QString userLightFile = QStringLiteral("brixel_light.config");
    if (!user.isEmpty()) {
        // Per-user files start as copies of their templates.
        profiles::EnsureUserFile(user, macroFile, GetDefaultDataFolder());
        profiles::EnsureUserFile(user, userLightFile, GetDefaultDataFolder());
    }
    presets_ = ReadLightPresets(user.isEmpty() ? QString() : user + macroFile,
                                GetDefaultDataFolder() + QStringLiteral("default_light.json"),
                                user.isEmpty() ? QString() : user + userLightFile, presetSetIndex_);
}

// Sets the record's paths only when a record and a user folder exist and the profile name passes
// IsSafeUuid. The name is taken from the profile list if none is set yet. Otherwise the record
// keeps whatever paths it had. The light config path is set only when a model file stem is known.
void CVelmoraUSBDevice::EnsureProfileFile() {
    const QString user = GetUserFolder();
    if (!profileRecord_ || user.isEmpty())
        return;
    if (profileName_.isEmpty())
        profileName_ = SelectedProfileFromList();
    if (profileName_.isEmpty() || !profiles::ProfileList::IsSafeUuid(profileName_))
        return;
    profileRecord_->SetProfileFile(user + profileName_ + QStringLiteral(".Json"));
    profileRecord_->SetDefaultProfileFile(GetDefaultProfilePath());
    if (!modelFileStem_.isEmpty())
        profileRecord_->SetLightConfigFile(user + modelFileStem_ + QStringLiteral(".config"));
}

// False when no profile file could be set. The light config is loaded after the profile document,
// and only when its path is set.
bool CVelmoraUSBDevice::LoadProfileRecord() {
    EnsureProfileFile();
    if (!profileRecord_ || profileRecord_->GetProfileFile().isEmpty())
        return false;
    profileRecord_->LoadProfileDocument(profileRecord_->GetProfileFile());
    if (!profileRecord_->GetLightConfigFile().isEmpty())
        profileRecord_->LoadLightConfig(profileRecord_->GetLightConfigFile());
    return true;
}

QString CVelmoraUSBDevice::GetProfilePath() const {
    return profileRecord_ ? profileRecord_->GetProfileFile() : QString();
}

int CVelmoraUSBDevice::SaveProfile() {
    // 1 when a record exists and saves, otherwise 0.
    return profileRecord_ && profileRecord_->Save() ? 1 : 0;
}

// Loads, writes the loaded state back, then refreshes the page from it; with no record nothing
// happens.
void CVelmoraUSBDevice::ReloadProfile() {
    if (!profileRecord_)
        return;
    LoadProfile();
    SaveProfile();
    RefreshPage();
}

// The record is marked clean right after taking the index, so this change alone leaves it clean.
void CVelmoraUSBDevice::SetPresetSetIndex(int index) {
    presetSetIndex_ = index;
    if (profileRecord_) {
        profileRecord_->SetPresetSetIndex(index);
        profileRecord_->MarkClean();
    }
}

// Uses a temporary list for this device's family, rooted at the user folder and the default
// profile. Empty with no user folder.
QString CVelmoraUSBDevice::SelectedProfileFromList() {
    const QString user = GetUserFolder();
    if (user.isEmpty())
        return QString();
    profiles::ProfileList list;
    list.SetDeviceType(GetFamilyType());
    list.SetProfileFolders(user, GetDefaultProfilePath());
    // A list that could not be written still names the profile in use.
    list.InitProfileList();
    return list.GetCurrentProfileUUID();
}

}  // namespace devices
