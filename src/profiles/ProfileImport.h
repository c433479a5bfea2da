// What a profile file chosen by the user must be before it becomes a
// profile: a bounded regular file holding a JSON object with text
// "profilename" and "profileUUID" and a device section of the device's own
// kind, named after a file name that makes a usable profile name.
#pragma once

#include "profiles/ProfileStatus.h"

#include <json/json.h>

#include <QString>

namespace profiles {

// Larger files are refused before they are read.
inline constexpr qint64 kMaxImportFileSize = 16 * 1024 * 1024;
// Longest profile name this program gives or accepts (in characters).
inline constexpr int kMaxProfileNameLength = 64;
// Longest identity text accepted inside an imported file.
inline constexpr int kMaxIdentityTextLength = 255;

// Device kinds as the profile files know them (the device types of the
// wired devices).
inline constexpr int kFamilyKeyboard = 1;
inline constexpr int kFamilyMouse = 2;
inline constexpr int kFamilyMousepad = 3;
inline constexpr int kFamilyHeadset = 7;

// The kind of a device type: a mouse or keyboard behind its receiver (6, 9)
// is a mouse or keyboard; other types are returned unchanged.
int DeviceFamily(int deviceType);

// The kind a device section was made for, told by the keys only one kind
// uses ("DPIStages" mouse, "CustomLightMode" keyboard, "SystemSetStages"
// headset ...); a section with light keys and none of those is a
// mousepad's. 0 for no object, no known key, or keys of several kinds.
int DeviceSectionFamily(const Json::Value& section);

// Not blank, no "&", at most kMaxProfileNameLength characters.
bool IsUsableProfileName(const QString& name);

// Reads and checks the file at `path` for a device of `deviceType`. On
// kDone `document` holds the file's document and `name` the profile name:
// the file name without folder and extension, trimmed.
ProfileStatus ReadImportFile(const QString& path, int deviceType, Json::Value* document,
                             QString* name);

}  // namespace profiles
