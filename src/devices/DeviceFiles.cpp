// The files of the device base: its folders, the light preset lists and the
// profile selected when the page has no profile panel.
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
    return GetDefaultDataFolder() + deviceFolderName_ + QStringLiteral(".Json");
}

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

QString CVelmoraUSBDevice::SelectedProfileFromList() {
    const QString user = GetUserFolder();
    if (user.isEmpty())
        return QString();
    profiles::ProfileList list;
    list.SetDeviceType(GetFamilyType());
    list.SetProfileFolders(user, GetDefaultProfilePath());
    if (!list.InitProfileList())
        return QString();
    return list.GetCurrentProfileUUID();
}

void CVelmoraUSBDevice::BindProfileFiles(profiles::CBasicProfiledata& profile) {
    const QString user = GetUserFolder();
    if (user.isEmpty())
        return;
    if (GetProfileName().isEmpty())
        SetProfileName(SelectedProfileFromList());
    if (GetProfileName().isEmpty() || !profiles::ProfileList::IsSafeUuid(GetProfileName()))
        return;
    profile.SetProfileFile(user + GetProfileName() + QStringLiteral(".Json"));
    profile.SetDefaultProfileFile(GetDefaultProfilePath());
    if (!GetModelFileStem().isEmpty())
        profile.SetLightConfigFile(user + GetModelFileStem() + QStringLiteral(".config"));
}

bool CVelmoraUSBDevice::ReadProfileFiles(profiles::CBasicProfiledata& profile) {
    EnsureProfileFile();
    if (profile.GetProfileFile().isEmpty())
        return false;
    profile.LoadProfileDocument(profile.GetProfileFile());
    if (!profile.GetLightConfigFile().isEmpty())
        profile.LoadLightConfig(profile.GetLightConfigFile());
    return true;
}

}  // namespace devices
