/*
 * Lists the cardN folders under the given proc folder, visits them in ascending card number and
 * returns the first whose usbid file matches the wanted id. The matching card's pcmNp and pcmNc
 * subfolders become its sorted playback and capture device numbers.
 */
#include "audio/CardLocator.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace audio {

namespace {

// A usbid file holds one short line; anything longer is not one.
QString ReadUsbId(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 bytes and lowercases them, so the comparison ignores case; a file that
    // cannot be opened gives an empty text.
    return QString::fromLatin1(file.read(64)).trimmed().toLower();
}

void ReadPcms(const QString& cardFolder, CardInfo* card) {
    // E.g. "pcm0p" adds playback device 0 and "pcm3c" adds capture device 3; "pcm0p0" or "pcmXp"
    // do not match.
    static const QRegularExpression pcm(QStringLiteral("^pcm(\\d{1,3})([pc])$"));
    const QStringList entries = QDir(cardFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        const auto m = pcm.match(e);
        if (!m.hasMatch())
            continue;
        const int device = m.captured(1).toInt();
        (m.captured(2) == QLatin1String("p") ? card->playback : card->capture).push_back(device);
    }
    std::sort(card->playback.begin(), card->playback.end());
    std::sort(card->capture.begin(), card->capture.end());
}

}  // namespace

std::optional<CardInfo> FindCard(const QString& procAsound, const QString& usbId) {
    // Keys are numbers, so card10 is visited after card2 rather than in text order.
    static const QRegularExpression cardName(QStringLiteral("^card(\\d{1,2})$"));
    const QString wanted = usbId.trimmed().toLower();
    // The "Headset -> card1" links name the same cards; only cardN counts.
    std::map<int, QString> cards;
    for (const QString& e : QDir(procAsound).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto m = cardName.match(e);
        if (m.hasMatch())
            cards[m.captured(1).toInt()] = procAsound + QLatin1Char('/') + e;
    }
    for (const auto& [index, folder] : cards) {
        if (ReadUsbId(folder + QStringLiteral("/usbid")) != wanted)
            continue;
        CardInfo card;
        card.index = index;
        ReadPcms(folder, &card);
        return card;
    }
    return std::nullopt;
}

}  // namespace audio
