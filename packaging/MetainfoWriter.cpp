// Fills the metainfo template's "@NUVARO_MODALIASES@" line with one USB
// modalias per supported vendor/product id, taken from the supported-device
// table, so a software centre can offer the program for a plugged-in device.
// Usage: nuvaro-metainfo-writer TEMPLATE OUTPUT
#include "hid/DeviceIdentity.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <cstdio>

namespace {
QString UpperHex4(quint16 value) {
    return QString::number(value, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nuvaro-metainfo-writer TEMPLATE OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "nuvaro-metainfo-writer: cannot read %s\n", argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    const QString marker = QStringLiteral("@NUVARO_MODALIASES@");
    if (!text.contains(marker)) {
        std::fprintf(stderr, "nuvaro-metainfo-writer: %s has no %s line\n", argv[1],
                     qPrintable(marker));
        return 1;
    }
    QStringList lines;
    QSet<quint32> seen;
    for (const hid::DeviceIdentity& row : hid::SupportedDeviceTable()) {
        const quint32 key = (quint32(row.VendorId) << 16) | row.ProductId;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        lines << QStringLiteral("    <modalias>usb:v%1p%2d*</modalias>")
                     .arg(UpperHex4(row.VendorId), UpperHex4(row.ProductId));
    }
    text.replace(marker, lines.join(QLatin1Char('\n')));
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "nuvaro-metainfo-writer: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
