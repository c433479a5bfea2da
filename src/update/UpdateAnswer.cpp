/*
 * Turns the update service's answer body into a row record. The body must be a JSON object, and
 * each required member is type-checked in a fixed order. The version is read as hex for firmware
 * or decimal for the program, then compared with the local version. Only a newer version also
 * needs an https path, a SHA-256 and a size. Every rejection goes through Invalid, so an unusable
 * answer never carries download data, and server texts are passed through PlainServerText.
 */
#include "update/UpdateAnswer.h"

#include "profiles/JsonFile.h"
#include "update/HttpClient.h"

#include <QUrl>
#include <cstring>

namespace update {
namespace {

// Packages are never larger than the download limit.
constexpr qint64 kMaxPackageSize = qint64(256) * 1024 * 1024;

UpdateAnswer Invalid(UpdateAnswer answer, const QString& problem) {
    // The name, old-version text and any fields already read are kept for display. Only the
    // download data and the new version are cleared.
    answer.status = kStatusInvalid;
    answer.problem = problem;
    answer.newVersionText.clear();
    answer.downloadUrl.clear();
    answer.sha256.clear();
    answer.size = 0;
    return answer;
}

const Json::Value* Member(const Json::Value& object, const char* key) {
    // Returns null when the key is absent. Callers use it only after the document is known to be
    // an object.
    return object.find(key, key + std::strlen(key));
}

// A number written without fraction or exponent (1.0 is not an integer here).
bool IsJsonInteger(const Json::Value& value) {
    // A number with a fraction or an exponent is parsed as a real value, so 1.0 fails here.
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

}  // namespace

QString PlainServerText(const QString& text) {
    QString plain;
    for (QChar c : text) {
        // The limit counts the kept UTF-16 units, not the input, so removed control characters do
        // not use it up.
        if (plain.size() >= kMaxServerTextLength)
            break;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            continue;
        plain += c;
    }
    // Never end in half a surrogate pair.
    if (!plain.isEmpty() && plain.back().isHighSurrogate())
        plain.chop(1);
    return plain;
}

bool ParseVersionNumber(const QString& text, bool hex, std::uint32_t* value) {
    const int maxDigits = hex ? 8 : 10;
    // A 10-digit decimal such as "4294967296" passes the length check but fails the 32-bit check
    // below. "FFFFFFFF" is the largest hex value.
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    // Only plain digits reach toULongLong, so no sign, space or prefix is accepted.
    for (QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexLetter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(hex && hexLetter))
            return false;
    }
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok, hex ? 16 : 10);
    if (!ok || number > 0xFFFFFFFFull)
        return false;
    *value = std::uint32_t(number);
    return true;
}

UpdateAnswer EmptyAnswer(const UpdateCandidate& candidate) {
    UpdateAnswer answer;
    answer.name = candidate.row.shortName;
    // Firmware is shown as at least 4 lower-case hex digits: 0x1a3 gives "V01a3". The status stays
    // 0.
    answer.oldVersionText =
        candidate.IsProgram()
            ? candidate.row.versionText
            : QStringLiteral("V%1").arg(candidate.localVersion, 4, 16, QLatin1Char('0'));
    return answer;
}

UpdateAnswer ParseUpdateAnswer(const UpdateCandidate& candidate, const QByteArray& body) {
    UpdateAnswer answer = EmptyAnswer(candidate);
    const Json::Value document = profiles::ParseJsonText(body.toStdString());
    // A body that does not parse as a JSON object ends here.
    if (!document.isObject())
        return Invalid(answer, QStringLiteral("answer is not a JSON object"));

    const Json::Value* path = Member(document, "path");
    const Json::Value* name = Member(document, "name");
    const Json::Value* versionName = Member(document, "version_name");
    const Json::Value* version = Member(document, "version");
    const Json::Value* deviceId = Member(document, "device_id");
    if (!path || !path->isString())
        return Invalid(answer, QStringLiteral("\"path\" missing or not a text"));
    if (!name || !name->isString())
        return Invalid(answer, QStringLiteral("\"name\" missing or not a text"));
    if (!versionName || !versionName->isString())
        return Invalid(answer, QStringLiteral("\"version_name\" missing or not a text"));
    if (!version || !version->isString())
        return Invalid(answer, QStringLiteral("\"version\" missing or not a text"));
    // An integer in JSON: no fraction, no boolean, within 32 bits.
    if (!deviceId || !IsJsonInteger(*deviceId) || !deviceId->isInt())
        return Invalid(answer, QStringLiteral("\"device_id\" missing or not an integer"));

    const QString versionText = QString::fromStdString(version->asString());
    std::uint32_t newest = 0;
    // Firmware "01A3" reads as 419, and program "1003" reads as 1003, to match
    // GetInstalledVersion.
    if (!ParseVersionNumber(versionText, !candidate.IsProgram(), &newest))
        return Invalid(answer, QStringLiteral("\"version\" is not a version number"));

    // Set before the comparison so a current row still shows the server's names.
    answer.deviceId = deviceId->asInt();
    answer.versionName = PlainServerText(QString::fromStdString(versionName->asString()));
    answer.newVersionText = PlainServerText(QStringLiteral("V") + versionText);
    // Equal counts as current: a local 1003 and a "1003" answer need no path, hash or size.
    if (newest <= candidate.localVersion) {
        answer.status = kStatusCurrent;
        return answer;
    }

    const QString url = QString::fromStdString(path->asString());
    if (!IsHttpsUrl(url))
        return Invalid(answer, QStringLiteral("\"path\" is not an https address"));
    const Json::Value* sha = Member(document, "sha256");
    if (!sha || !sha->isString() || !IsSha256Hex(QString::fromStdString(sha->asString())))
        return Invalid(answer, QStringLiteral("\"sha256\" missing or not 64 hex digits"));
    const Json::Value* size = Member(document, "size");
    // The size must be an integer from 1 to 268435456. One byte more is rejected.
    if (!size || !IsJsonInteger(*size) || !size->isInt64() || size->asInt64() <= 0 ||
        size->asInt64() > kMaxPackageSize)
        return Invalid(answer, QStringLiteral("\"size\" missing or out of range"));

    answer.downloadUrl = url;
    // Lower-cased to match the lower-case hex that FileSha256 produces.
    answer.sha256 = QString::fromStdString(sha->asString()).toLower();
    answer.size = size->asInt64();
    answer.status = kStatusNewer;
    return answer;
}

}  // namespace update
