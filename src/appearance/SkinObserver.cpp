/*
 * Keeps the process-wide list of skin receivers and delivers each skin change to them. Also reads
 * and writes the remembered background picture in the SKINIMAGE section of the settings file.
 * IsUsablePicture serves both the start-up read and the custom picture check: a relative name
 * resolves against the skin folder and must decode as an image.
 */
#include "appearance/SkinObserver.h"

#include "platform/Folders.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <algorithm>

namespace appearance {

namespace {
const QString kSection = QStringLiteral("SKINIMAGE");

QString ResolvePicture(const QString& file, const QString& skinFolder) {
    if (file.isEmpty() || QFileInfo(file).isAbsolute())
        return file;
    return platform::ResolvePath(skinFolder, file);
}
}  // namespace

SkinObserver& SkinObserver::Instance() {
    static SkinObserver observer;
    return observer;
}

void SkinObserver::AddReceiver(SkinReceiver* receiver) {
    // There is no duplicate check: a receiver added twice is called twice per broadcast, and
    // RemoveReceiver removes one registration at a time.
    if (receiver)
        receivers_.push_back({nextId_++, receiver});
}

void SkinObserver::RemoveReceiver(SkinReceiver* receiver) {
    auto it = std::find_if(receivers_.begin(), receivers_.end(),
                           [receiver](const Registration& r) { return r.receiver == receiver; });
    if (it != receivers_.end())
        receivers_.erase(it);
}

void SkinObserver::Broadcast(const SkinChangedParam& param) {
    // A receiver may remove itself (or another) while it is called: each
    // registration present when the broadcast began is called once, unless
    // it has been removed by then.
    const std::vector<Registration> snapshot = receivers_;
    for (const Registration& r : snapshot) {
        // Ids, not pointers, decide presence. A receiver removed and added again during the
        // broadcast gets a new id and is not called in this one.
        const bool present = std::any_of(receivers_.begin(), receivers_.end(),
                                         [&r](const Registration& x) { return x.id == r.id; });
        if (!present)
            continue;
        // Each receiver gets its own copy, so whatever one receiver does to its parameter cannot
        // reach the next.
        SkinChangedParam copy = param;
        r.receiver->ReceiveSkin(copy);
    }
}

QString SkinSettingsPath() {
    const QString root = platform::GetUserDataRoot();
    // An empty user-data root gives an empty path, which WriteSkinChoice refuses and
    // StartBackgroundPicture treats as missing.
    return root.isEmpty() ? QString() : root + QStringLiteral("main.ini");
}

bool WriteSkinChoice(const QString& iniPath, bool chosen, const QString& image) {
    if (iniPath.isEmpty())
        return false;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kSection);
    ini.setValue(QStringLiteral("FLAGS"), chosen ? QStringLiteral("1") : QStringLiteral("0"));
    ini.setValue(QStringLiteral("IMAGE"), image);
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool IsUsablePicture(const QString& file, const QString& skinFolder) {
    const QString path = ResolvePicture(file, skinFolder);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QImageReader reader(path);
    // read() fails for a file that is no picture and for one whose decoded
    // size exceeds the reader's allocation limit.
    return !reader.read().isNull();
}

QString StartBackgroundPicture(const QString& iniPath, const QString& skinFolder) {
    const QString fallback = QString::fromLatin1(kDefaultBackground);
    if (iniPath.isEmpty() || !QFileInfo::exists(iniPath))
        return fallback;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return fallback;
    ini.beginGroup(kSection);
    const QString flag = ini.value(QStringLiteral("FLAGS")).toString();
    const QString image = ini.value(QStringLiteral("IMAGE")).toString();
    ini.endGroup();
    // Only FLAGS exactly "1" with a picture that still decodes is used. Otherwise, and whenever
    // the file is absent or unreadable, the default background is returned. The stored IMAGE is
    // returned as written, unresolved.
    if (flag != QLatin1String("1") || !IsUsablePicture(image, skinFolder))
        return fallback;
    return image;
}

}  // namespace appearance
