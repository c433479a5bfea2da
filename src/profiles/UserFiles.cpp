/*
 * Creates per-user JSON files from templates and names a device's template profile file.
 */
#include "profiles/UserFiles.h"

#include "platform/Folders.h"
#include "profiles/JsonFile.h"

#include <QFileInfo>

namespace profiles {

namespace {

// A null requiredKey accepts any JSON object.
bool IsUsable(const Json::Value& document, const char* requiredKey) {
    return document.isObject() && (!requiredKey || document.isMember(requiredKey));
}

}  // namespace

bool EnsureUserFile(const QString& folder, const QString& fileName, const QString& templateFolder,
                    const char* requiredKey) {
    if (folder.isEmpty() || fileName.isEmpty())
        return false;
    const QString path = folder + fileName;
    if (IsUsable(readjsonFile(path), requiredKey))
        return true;
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0 && KeepBrokenCopy(path).isEmpty())
        return false;  // never replace what could not be kept
    const QString source =
        (templateFolder.isEmpty() ? platform::GetDefaultDataFolder() : templateFolder) + fileName;
    // The copy is parsed again, so a template that is not an object or lacks the key gives false
    // even after it was copied.
    return CopyFileBytes(source, path) && IsUsable(readjsonFile(path), requiredKey);
}

QString DefaultProfilePath(const QString& deviceFolderName) {
    return platform::GetDefaultDataFolder() + deviceFolderName + QStringLiteral(".Json");
}

}  // namespace profiles
