// Per-user files that start as copies of the "DefaultData" templates.
#pragma once

#include <QString>

namespace profiles {

// Makes sure folder + fileName holds a usable JSON file: an object, with
// the member `requiredKey` when one is given. When it is missing or
// unusable the template DefaultData/<fileName> (or templateFolder +
// fileName) is copied over it byte for byte; an unusable user file is kept
// as a ".broken" copy first (and stays when no copy can be made). Returns
// true when the user file is usable afterwards.
bool EnsureUserFile(const QString& folder, const QString& fileName,
                    const QString& templateFolder = QString(), const char* requiredKey = nullptr);

// The device's template profile: DefaultData/<device folder name>.Json.
QString DefaultProfilePath(const QString& deviceFolderName);

}  // namespace profiles
