/*
 * Manages a per-user desktop entry in the autostart folder under the generic config location. It
 * builds the entry text that starts the program with --tray, reports whether an existing entry
 * would be started, and writes or removes the file. The program path reaches the Exec key through
 * QuoteExecArgument, which doubles percent signs and quotes and escapes arguments that hold
 * reserved characters. Writing goes through QSaveFile, so a failed write leaves any earlier file
 * in place.
 */
#include "app/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace app {

namespace {
// The Exec key quotes arguments that hold spaces or the reserved characters
// of the desktop entry format.
QString QuoteExecArgument(const QString& arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so that it still counts as one argument.
    bool needsQuotes = arg.isEmpty();
    for (QChar c : arg)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString out = arg;
    // Percent signs are doubled whether or not quoting follows.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needsQuotes)
        return out;
    QString quoted;
    for (QChar c : out) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // In the file a backslash is itself escaped once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
}  // namespace

QString AutostartFilePath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + QString::fromLatin1(kAutostartFileName);
}

QString AutostartProgram() {
    const QString exe = QCoreApplication::applicationFilePath();
    // Falls back to the bare program name when Qt cannot give the executable's path.
    return exe.isEmpty() ? QStringLiteral("nuvaro-zr7") : exe;
}

QString AutostartEntry(const QString& program) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=NUVARO ZR7\n"
               "Exec=%1 --tray\n"
               "Icon=org.nuvaro.Zr7\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(QuoteExecArgument(program));
}

bool IsAutostartEnabled(const QString& path) {
    // A missing file, or a folder at the path, counts as disabled.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Desktops skip an entry marked hidden or disabled.
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Only lines inside the [Desktop Entry] group count; a Hidden line in another group is
            // ignored.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        // Either marker turns the entry off; a file with neither line, even an empty one, counts
        // as enabled.
        if (line.compare(QLatin1String("Hidden=true"), Qt::CaseInsensitive) == 0 ||
            line.compare(QLatin1String("X-GNOME-Autostart-enabled=false"), Qt::CaseInsensitive) ==
                0)
            return false;
    }
    return true;
}

bool SetAutostartEnabled(bool on, const QString& path, const QString& program) {
    if (!on) {
        // An absent path is success; a dangling symlink fails exists but is still removed.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        return QFile::remove(path);
    }
    // Creates the autostart folder when it is missing.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(AutostartEntry(program).toUtf8());
    // A failed write makes commit fail, so this one result covers both.
    return file.commit();
}

}  // namespace app
