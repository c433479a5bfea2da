/*
 * Works out where the program's resources and user data live. The instance folder is discovered on
 * first use and kept in a function-local static, which SetInstanceFolder can replace or clear. A
 * mutex serialises both, so the fixed subfolder helpers always append to one settled value. Helper
 * programs and user folders are resolved apart from that cache, from the executable's folder and
 * the platform's writable data location.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

namespace platform {
namespace {

std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

QString& OverriddenInstanceFolder() {
    static QString folder;
    return folder;
}

QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A folder counts as holding resources when either a "skin" or a "DefaultData" entry exists in it.
bool HoldsResources(const QString& folder) {
    return QFileInfo::exists(folder + QStringLiteral("skin")) ||
           QFileInfo::exists(folder + QStringLiteral("DefaultData"));
}

// Tries in order: the environment variable, cleaned, slashed and taken without any check; the
// executable's folder if it holds resources; ../share/nuvaro-zr7 beside it; and finally the
// executable's folder anyway. Without a QCoreApplication, the current directory stands in for the
// executable's folder.
QString DiscoverInstanceFolder() {
    const QString fromEnv = qEnvironmentVariable("NUVARO_INSTANCE_DIR");
    if (!fromEnv.isEmpty())
        return WithSlash(QDir::cleanPath(fromEnv));
    const QString exeDir =
        WithSlash(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QDir::currentPath());
    if (HoldsResources(exeDir))
        return exeDir;
    const QString installed =
        WithSlash(QDir::cleanPath(exeDir + QStringLiteral("../share/nuvaro-zr7")));
    if (HoldsResources(installed))
        return installed;
    return exeDir;
}

}  // namespace

QString InstanceFolder() {
    std::lock_guard lock(FolderMutex());
    // An empty value means discovery has not run, so the first call after start-up or after
    // SetInstanceFolder("") runs it and keeps the result.
    if (OverriddenInstanceFolder().isEmpty())
        OverriddenInstanceFolder() = DiscoverInstanceFolder();
    return OverriddenInstanceFolder();
}

void SetInstanceFolder(const QString& folder) {
    std::lock_guard lock(FolderMutex());
    OverriddenInstanceFolder() = folder.isEmpty() ? QString() : WithSlash(QDir::cleanPath(folder));
}

QString SkinFolder() {
    return InstanceFolder() + QStringLiteral("skin/");
}
QString FontFolder() {
    return InstanceFolder() + QStringLiteral("Font/");
}
QString GetDefaultDataFolder() {
    return InstanceFolder() + QStringLiteral("DefaultData/");
}
QString SdkFolder() {
    return InstanceFolder() + QStringLiteral("SDK/");
}

QString HelperExecutable(const QString& name) {
    const QString exeDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // Without a running QCoreApplication there is no executable folder, so the lookup yields
    // empty.
    return exeDir.isEmpty() ? QString() : HelperExecutable(name, exeDir);
}

QString HelperExecutable(const QString& name, const QString& executableFolder) {
    // A bare file name only: a path would escape the two folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        return {};
    // Candidates are tried in order; for name "rec" in "/usr/bin" that is "/usr/bin/rec", then
    // "/usr/libexec/nuvaro-zr7/rec". The first regular executable file wins and is returned as an
    // absolute path.
    const QString exeDir = WithSlash(QDir::cleanPath(executableFolder));
    for (const QString& candidate :
         {exeDir + name,
          QDir::cleanPath(exeDir + QStringLiteral("../libexec/nuvaro-zr7/") + name)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

QString GetUserDataRoot() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    // mkpath also succeeds when the folder already exists, so repeated calls return the same root.
    const QString root = WithSlash(base) + QString::fromUtf8(kProductName) + QLatin1Char('/');
    if (!QDir().mkpath(root))
        return {};
    return root;
}

QString GetDeviceUserFolder(const QString& deviceFolderName) {
    const QString root = GetUserDataRoot();
    if (root.isEmpty() || deviceFolderName.isEmpty())
        return {};
    // Backslashes in the device folder name become subfolder separators before the folder is
    // created.
    const QString folder = root + NormalizeRelativePath(deviceFolderName);
    if (!QDir().mkpath(folder))
        return {};
    return WithSlash(folder);
}

QString NormalizeRelativePath(const QString& relative) {
    QString path = relative;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString ResolvePath(const QString& folder, const QString& relative) {
    const QString path = NormalizeRelativePath(relative);
    // Absolute paths come back unchanged and ignore folder; otherwise ("/data", "XML\\a.xml")
    // gives "/data/XML/a.xml".
    if (QDir::isAbsolutePath(path))
        return path;
    return WithSlash(folder) + path;
}

}  // namespace platform
