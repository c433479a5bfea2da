// Prints how many pixels of two pictures differ noticeably, in per mille;
// exits 1 when the sizes differ or a file cannot be read.
// Usage: nuvaro-image-diff A.png B.png
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nuvaro-image-diff A.png B.png\n");
        return 2;
    }
    // Converting to RGB32 lets each scan line be read as QRgb values whatever the file's format; a
    // file that cannot be read gives a null image.
    const QImage a = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "nuvaro-image-diff: cannot read %s\n", a.isNull() ? argv[1] : argv[2]);
        return 1;
    }
    if (a.size() != b.size()) {
        std::fprintf(stderr, "nuvaro-image-diff: sizes differ: %dx%d and %dx%d\n", a.width(),
                     a.height(), b.width(), b.height());
        return 1;
    }
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // d is the summed channel distance, from 0 to 765. A pixel counts only above 24, so
            // every channel off by 8 (24) is ignored while every channel off by 9 (27) counts.
            const int d = std::abs(qRed(pa[x]) - qRed(pb[x])) +
                          std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            if (d > 24)
                ++differing;
        }
    }
    // The per mille value is an integer, truncated, with the pixel count in long: 1023 differing
    // pixels out of 1280x800 = 1024000 print 0.
    std::printf("%ld\n", differing * 1000 / (long(a.width()) * a.height()));
    return 0;
}
