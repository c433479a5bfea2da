// nuvaro-keyboard-picture: writes the keyboard page's key picture (the
// select panel with one key button per key) from the light engine's column
// matrix and the UI key table, so the page never keeps a second copy of
// either. With --template the panel replaces the line holding
// "@KEY_PICTURE@" in the template; otherwise the panel alone is written.
//   nuvaro-keyboard-picture [--cell N] [--gap N] [--margin N]
//                           [--button-attributes TEXT] [--template FILE] --out FILE
#include "KeyboardPicture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

int Fail(const QString& text) {
    std::fprintf(stderr, "nuvaro-keyboard-picture: %s\n", qPrintable(text));
    return 2;
}

bool ReadSize(const QCommandLineParser& p, const QString& name, int lo, int hi, int* out) {
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes the keyboard page's key picture.");
    parser.addHelpOption();
    parser.addOption({"cell", "Key size in pixels at 96 DPI (8..200).", "N"});
    parser.addOption({"gap", "Space between keys (0..50).", "N"});
    parser.addOption({"margin", "Space around the keys (0..200).", "N"});
    parser.addOption({"button-attributes", "Attributes added to every key button.", "TEXT"});
    parser.addOption({"template", "Skin file with a line holding @KEY_PICTURE@.", "FILE"});
    parser.addOption({"out", "File to write.", "FILE"});
    parser.process(app);

    keyboard_picture::Geometry g;
    if (!ReadSize(parser, "cell", 8, 200, &g.cell) || !ReadSize(parser, "gap", 0, 50, &g.gap) ||
        !ReadSize(parser, "margin", 0, 200, &g.margin))
        return Fail("--cell, --gap and --margin take whole numbers in their ranges");
    if (!parser.isSet("out"))
        return Fail("--out FILE is required");
    QString text = keyboard_picture::SelectPanelXml(g, parser.value("button-attributes"));
    if (parser.isSet("template")) {
        QFile in(parser.value("template"));
        if (!in.open(QIODevice::ReadOnly))
            return Fail("cannot read " + in.fileName());
        // The marker must stand alone on its line: a mention of it in a
        // comment is not the place for the panel.
        const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        QStringList out;
        int markers = 0;
        for (const QString& line : lines) {
            if (line.trimmed() == QLatin1String("@KEY_PICTURE@")) {
                ++markers;
                out << text.chopped(1);  // the panel ends in a newline
            } else {
                out << line;
            }
        }
        if (markers != 1)
            return Fail(in.fileName() + " needs exactly one line holding only @KEY_PICTURE@");
        text = out.join(QLatin1Char('\n'));
    }
    QSaveFile out(parser.value("out"));
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        return Fail("cannot write " + parser.value("out"));
    return 0;
}
