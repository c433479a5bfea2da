/*
 * Works out where update queries go and builds their form body. The service address and the extra
 * CA file each come from an environment variable first and a stored setting second, both trimmed.
 * The address must be https with a path ending in "api/" and no query or fragment, because
 * "updates" is appended to it directly. The body names a candidate by a key built from its table
 * row, together with its local version.
 */
#include "update/UpdateRequest.h"

#include "platform/Settings.h"
#include "update/HttpClient.h"

#include <QUrl>

namespace update {

bool IsValidServiceUrl(const QString& url, QString* problem) {
    // Stores the reason only when the caller gave a place for it, and always returns false, so
    // each check ends in a single return.
    auto fail = [&](const char* why) {
        if (problem)
            *problem = QString::fromLatin1(why);
        return false;
    };
    if (url.isEmpty())
        return fail("no update service set");
    if (!IsHttpsUrl(url))
        return fail("the update service address is not an https address");
    const QUrl parsed(url);
    // A base ending in "api" without the slash fails, because appending "updates" would then run
    // the two words together.
    if (!parsed.path().endsWith(QLatin1String("api/")) || parsed.hasQuery() || parsed.hasFragment())
        return fail("the update service address must end in \"api/\"");
    return true;
}

QString UpdateServiceUrl(QString* problem) {
    QString url = qEnvironmentVariable(kServiceUrlVariable).trimmed();
    if (url.isEmpty())
        url = platform::ReadSetting(QString::fromLatin1(kServiceUrlSetting)).toString().trimmed();
    if (!IsValidServiceUrl(url, problem))
        return {};
    return url;
}

QString UpdateCaFile() {
    QString path = qEnvironmentVariable(kCaFileVariable).trimmed();
    if (path.isEmpty())
        path = platform::ReadSetting(QString::fromLatin1(kCaFileSetting)).toString().trimmed();
    // Unlike the service address, this path is not checked here; empty means no extra CA file.
    return path;
}

QString UpdateQueryUrl(const QString& serviceUrl) {
    return serviceUrl + QStringLiteral("updates");
}

QString BuildAppKey(const UpdateCandidate& candidate) {
    // A candidate without a local version is sent with the key "NULL".
    if (candidate.localVersion == 0)
        return QStringLiteral("NULL");
    const UpdateModelRow& r = candidate.row;
    // The two-argument arg fills %3 and %4 together. Kind and flag are numbers, so a flag of -1
    // from a wireless device gives a key ending in "_-1".
    return QStringLiteral("%1_%2_%3_%4_%5")
        .arg(r.vendor)
        .arg(r.kind)
        .arg(r.modelCode, r.typeCode)
        .arg(r.flag);
}

QByteArray BuildUpdateRequestBody(const UpdateCandidate& candidate) {
    // Firmware versions are sent in lowercase hex (a localVersion of 0x0105 is sent as "105"),
    // while the program's version stays decimal.
    const QString version = candidate.IsProgram() ? QString::number(candidate.localVersion)
                                                  : QString::number(candidate.localVersion, 16);
    QByteArray body =
        QStringLiteral("app_key=%1&version=%2").arg(BuildAppKey(candidate), version).toUtf8();
    // The zero byte comes after the text and is counted in the body's size.
    body.append('\0');
    return body;
}

}  // namespace update
