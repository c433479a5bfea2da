// Renders the program's SVG icon into the PNG sizes of the hicolor theme:
// OUT_DIR/<n>x<n>/apps/<name>.png for every size n given.
// Usage: nuvaro-render-icon SVG NAME OUT_DIR SIZE...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    // A platform the caller set is kept; otherwise the offscreen one is used, so rendering needs
    // no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name, SVG, NAME and OUT_DIR plus at least one size make five arguments at least.
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: nuvaro-render-icon SVG NAME OUT_DIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "nuvaro-render-icon: %s is not a readable SVG\n", qPrintable(args[1]));
        return 1;
    }
    // Sizes are handled in order, and the first bad one ends the run, leaving the PNGs already
    // written.
    for (int i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "nuvaro-render-icon: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        // Both %2 take the size: OUT_DIR "out" with size 48 gives "out/48x48/apps".
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[3]).arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "nuvaro-render-icon: cannot create %s\n", qPrintable(folder));
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Starts transparent, so any area the SVG leaves unpainted stays clear in the PNG.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        svg.render(&painter, QRectF(0, 0, size, size));
        // Painting is ended before the image is saved.
        painter.end();
        const QString out = folder + QLatin1Char('/') + args[2] + QStringLiteral(".png");
        if (!image.save(out, "PNG")) {
            std::fprintf(stderr, "nuvaro-render-icon: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
