/*
 * Gives the gallery tools their shared command line and language handling. LanguageTables reads
 * the name and table-file pairs from Language.config in the default data folder. LanguageNames
 * feeds those names into the --language help and check, and LoadLanguage hands the matching table
 * to the resource manager. ParseOptions fills Options and tells the caller whether to exit: 0
 * after help, 2 after printing an error, -1 to go on.
 */
#include "GalleryOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "platform/Folders.h"
#include "ui/UIManager.h"
#include "ui/UIResourceManager.h"

namespace gallery {

namespace {
// The "Language" array of the language list: name → table file.
QList<QPair<QString, QString>> LanguageTables() {
    // A missing or unreadable file, or JSON that does not parse, gives an empty list; entries
    // without a name or a file are skipped.
    QList<QPair<QString, QString>> tables;
    QFile f(platform::GetDefaultDataFolder() + QStringLiteral("Language.config"));
    if (!f.open(QIODevice::ReadOnly))
        return tables;
    const QJsonArray list =
        QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("Language")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("Language_name")).toString();
        const QString file = o.value(QStringLiteral("Language_file")).toString();
        if (!name.isEmpty() && !file.isEmpty())
            tables.append({name, file});
    }
    return tables;
}
}  // namespace

QStringList LanguageNames() {
    QStringList names;
    for (const auto& t : LanguageTables())
        names << t.first;
    return names;
}

// The config is read again on every call. The first case-insensitive name match wins, and the
// resource manager's result for its table is returned; with no match the result is false.
bool LoadLanguage(const QString& name) {
    for (const auto& t : LanguageTables())
        if (t.first.compare(name, Qt::CaseInsensitive) == 0)
            return ui::CResourceManager::GetInstance()->LoadLanguage(t.second);
    return false;
}

int ParseOptions(const QCoreApplication& app, const QString& name, const QString& description,
                 bool withAbout, Options* options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QStringList languages = LanguageNames();
    parser.addOption({QStringLiteral("dpi"),
                      QStringLiteral("Window DPI: 48, 72, 96, 120, 144, 168 or 192 (96 = 100 %)."),
                      QStringLiteral("N"), QStringLiteral("96")});
    parser.addOption(
        {QStringLiteral("language"),
         QStringLiteral("Interface language: %1.").arg(languages.join(QStringLiteral(", "))),
         QStringLiteral("NAME"), QStringLiteral("en_US")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("FILE")});
    if (withAbout)
        parser.addOption({QStringLiteral("about"),
                          QStringLiteral("Also render the about window to FILE."),
                          QStringLiteral("FILE")});
    auto fail = [&](const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(text));
        return 2;
    };
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    bool ok = false;
    // A non-number such as "abc" leaves ok false; any number is then checked by
    // ui::CDPI::IsAccepted.
    options->dpi = parser.value(QStringLiteral("dpi")).toInt(&ok);
    if (!ok || !ui::CDPI::IsAccepted(options->dpi))
        return fail(QStringLiteral("--dpi takes one of 48, 72, 96, 120, 144, 168, 192"));
    options->language = parser.value(QStringLiteral("language"));
    // Matching ignores case, as LoadLanguage does, so EN_US passes; with an empty language list
    // every value fails.
    if (!languages.contains(options->language, Qt::CaseInsensitive))
        return fail(
            QStringLiteral("--language takes one of %1").arg(languages.join(QStringLiteral(", "))));
    options->out = parser.value(QStringLiteral("out"));
    // --out has no default, so it must always be given.
    if (options->out.isEmpty())
        return fail(QStringLiteral("--out FILE.png is required"));
    if (withAbout)
        options->about = parser.value(QStringLiteral("about"));
    return -1;
}

}  // namespace gallery
