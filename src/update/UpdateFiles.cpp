/*
 * Finds or makes the folder that downloaded packages go to, names the package files in it, and
 * reads and writes the small JSON file that holds the date of the last answered check. After
 * creating the folder, the code checks it with lstat. A link, a non-folder or a folder owned by
 * another effective user gives an empty path, which callers treat as having no download folder.
 * The date is written and read in the same unpadded year-month-day form, and reading rejects any
 * other form.
 */
#include "update/UpdateFiles.h"

#include "platform/Folders.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace update {

QString UpdateDataFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString folder = cache + QLatin1Char('/') + QString::fromUtf8(platform::kProductName) +
                           QStringLiteral("/UpdateData/");
    // mkpath also succeeds when the folder already exists, so the ownership and mode checks below
    // run on every call, not only when the folder is created.
    if (!QDir().mkpath(folder))
        return {};
    // cleanPath drops the trailing slash so lstat looks at the folder itself; lstat, unlike stat,
    // does not follow a symbolic link, so a link fails the S_ISDIR test.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(folder));
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return {};
    // Only the permission bits are compared: a folder at 0755 is tightened to 0700, and a failed
    // chmod gives an empty result.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return folder;
}

QString PackagePath(const QString& folder, const UpdateCandidate& candidate, bool programPackage) {
    return folder + candidate.row.shortName +
           (programPackage ? QStringLiteral(".deb") : QStringLiteral(".bin"));
}

QString UpdateTimeFilePath() {
    const QString root = platform::GetUserDataRoot();
    return root.isEmpty() ? QString() : root + QStringLiteral("updatetime.config");
}

QString CheckDateText(const QDate& date) {
    // Month and day are not padded (month 3, day 7 give "-3-7"), which is the form the pattern in
    // ReadLastCheckDate accepts.
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString ReadLastCheckDate(const QString& path) {
    if (path.isEmpty())
        return {};
    const Json::Value document = profiles::readjsonFile(path);
    const QString text = profiles::json::ToText(
        profiles::json::Member(profiles::json::Member(document, "updatelasttime"), "value"));
    // Only a plain date is shown.
    static const QRegularExpression kDate(QStringLiteral("^\\d{1,5}-\\d{1,2}-\\d{1,2}$"));
    // Any text that is not in the unpadded date form gives an empty string, never a partial date.
    return kDate.match(text).hasMatch() ? text : QString();
}

bool WriteLastCheckDate(const QDate& date, const QString& path) {
    if (path.isEmpty() || !date.isValid())
        return false;
    Json::Value document;
    // A fresh document holding only this one member is built and written.
    profiles::json::SetText(profiles::json::MemberRef(document, "updatelasttime"), "value",
                            CheckDateText(date));
    // WriteJsonFile reports success as 0.
    return profiles::WriteJsonFile(path, document) == 0;
}

}  // namespace update
