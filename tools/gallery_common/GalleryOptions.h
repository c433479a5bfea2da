// The options both galleries take, with the program's own names: --dpi
// (the accepted DPI values only), --language en_US|zh_CN, --out FILE.png,
// and a --help that says what the gallery renders.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace gallery {

struct Options {
    int dpi = 96;
    QString language = QStringLiteral("en_US");
    QString out;
    QString about;  // the UI gallery's --about FILE.png
};

// Parses the arguments of `app`. Returns -1 to go on, else the exit code
// (0 after --help, 2 for a bad option, with a message on stderr).
int ParseOptions(const QCoreApplication& app, const QString& name, const QString& description,
                 bool withAbout, Options* options);

// The language names of DefaultData/Language.config ("en_US", "zh_CN").
QStringList LanguageNames();
// Loads the skin's language table of `name`; false when there is none.
bool LoadLanguage(const QString& name);

}  // namespace gallery
