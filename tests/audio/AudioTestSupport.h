// Helpers for the audio tests: fixture /proc/asound trees.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <initializer_list>

namespace audiotest {

// Writes root/cardN/usbid and one folder per PCM stream ("pcm0p", "pcm0c").
inline void MakeCard(const QString& root, int index, const QByteArray& usbId,
                     std::initializer_list<const char*> pcms) {
    const QString card = QStringLiteral("%1/card%2").arg(root).arg(index);
    QDir().mkpath(card);
    if (!usbId.isNull()) {
        QFile file(card + "/usbid");
        file.open(QIODevice::WriteOnly);
        file.write(usbId);
    }
    for (const char* pcm : pcms)
        QDir().mkpath(card + "/" + pcm);
}

}  // namespace audiotest
