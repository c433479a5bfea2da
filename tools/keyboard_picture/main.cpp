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
        const QString tmpl = QString::fromUtf8(in.readAll());
        const qsizetype at = tmpl.indexOf("@KEY_PICTURE@");
        if (at < 0)
            return Fail(in.fileName() + " has no @KEY_PICTURE@ line");
        const qsizetype lineStart = tmpl.lastIndexOf('\n', at) + 1;
        qsizetype lineEnd = tmpl.indexOf('\n', at);
        lineEnd = lineEnd < 0 ? tmpl.size() : lineEnd + 1;
        text = tmpl.left(lineStart) + text + tmpl.mid(lineEnd);
    }
    QSaveFile out(parser.value("out"));
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        return Fail("cannot write " + parser.value("out"));
    return 0;
}
