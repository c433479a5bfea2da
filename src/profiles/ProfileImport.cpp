/*
 * Checks a user-chosen profile file one condition at a time and refuses it, with its own status
 * and a debug line, at the first check that fails. A device section's kind is judged by which
 * family-specific keys it holds, with light keys alone meaning a mousepad. That kind is compared
 * with the kind of the current device type.
 */
#include "profiles/ProfileImport.h"

#include "platform/Debug.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

#include <QFileInfo>

namespace profiles {

namespace {

// Keys that only one kind of device keeps in its section.
struct FamilyKeys {
    int family;
    const char* keys[4];
};
constexpr FamilyKeys kFamilyKeys[] = {
    {kFamilyMouse, {"DPIStages", "ReportStages", "CorrectInfo", nullptr}},
    {kFamilyKeyboard, {"CustomLightMode", "AudioLightInfo", nullptr, nullptr}},
    {kFamilyHeadset,
     {"SystemSetStages", "EQHzValueInfo", "CustomEQNameInfo", "CustomEQHzValueInfo"}},
};

// Stops at the first null entry or after count entries, which lets the shorter key lists be padded
// with nullptr.
bool HasAny(const Json::Value& section, const char* const* keys, int count) {
    for (int i = 0; i < count && keys[i]; ++i) {
        if (section.isMember(keys[i]))
            return true;
    }
    return false;
}

// Identity text inside an imported file: text, bounded, without "&".
bool IsAcceptableIdentity(const Json::Value& value) {
    if (!value.isString())
        return false;
    const QString text = json::ToText(value);
    return text.size() <= kMaxIdentityTextLength && !text.contains(QLatin1Char('&'));
}

// Logs the reason with the path and passes the status through, so each refusal is a single return.
ProfileStatus Refuse(ProfileStatus status, const QString& path, const char* why) {
    platform::DebugLine(
        QStringLiteral("profile import refused (%1): %2").arg(QString::fromLatin1(why), path));
    return status;
}

}  // namespace

int DeviceFamily(int deviceType) {
    switch (deviceType) {
        case 6:
            return kFamilyMouse;
        case 9:
            return kFamilyKeyboard;
        default:
            return deviceType;
    }
}

int DeviceSectionFamily(const Json::Value& section) {
    if (!section.isObject())
        return 0;
    int found = 0;
    // A section matching two families is rejected rather than assigned to either; one with both
    // "DPIStages" and "CustomLightMode" gives 0.
    for (const FamilyKeys& f : kFamilyKeys) {
        if (!HasAny(section, f.keys, 4))
            continue;
        if (found != 0)
            return 0;  // keys of two kinds: made for neither
        found = f.family;
    }
    if (found != 0)
        return found;
    // Light keys are tested only when no family key matched, so a keyboard section that also holds
    // "LightInfo" still counts as a keyboard.
    return section.isMember("LightInfo") || section.isMember("LightList") ? kFamilyMousepad : 0;
}

// QString::size counts UTF-16 units, so the length limit applies to those.
bool IsUsableProfileName(const QString& name) {
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('&')) &&
           name.size() <= kMaxProfileNameLength;
}

ProfileStatus ReadImportFile(const QString& path, int deviceType, Json::Value* document,
                             QString* name) {
    const QFileInfo info(path);
    // The file-system checks come first, and the size limit is checked before reading, so an
    // oversized file is never parsed.
    if (path.isEmpty() || !info.isFile())
        return Refuse(ProfileStatus::kImportUnreadable, path, "no file");
    if (info.size() > kMaxImportFileSize)
        return Refuse(ProfileStatus::kImportTooLarge, path, "too large");
    // completeBaseName drops only the last suffix, so "my.setup.json" yields the name "my.setup".
    const QString profileName = info.completeBaseName().trimmed();
    if (!IsUsableProfileName(profileName))
        return Refuse(ProfileStatus::kImportBadName, path, "file name");

    Json::Value read = readjsonFile(path);
    if (read.isNull())
        return Refuse(ProfileStatus::kImportUnreadable, path, "unreadable");
    if (!read.isObject() || !IsAcceptableIdentity(json::Member(read, "profilename")) ||
        !IsAcceptableIdentity(json::Member(read, "profileUUID")))
        return Refuse(ProfileStatus::kImportNotAProfile, path, "identity");
    // Only the first element of "Device" is examined.
    const Json::Value& section = json::Element(json::Member(read, "Device"), 0);
    if (!section.isObject())
        return Refuse(ProfileStatus::kImportNotAProfile, path, "device section");
    if (DeviceSectionFamily(section) != DeviceFamily(deviceType))
        return Refuse(ProfileStatus::kImportWrongDevice, path, "device kind");

    *document = std::move(read);
    *name = profileName;
    return ProfileStatus::kDone;
}

}  // namespace profiles
