// The autostart entry: written with the program and --tray, removed, and
// read back as the desktop would.
#include "app/Autostart.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Returns an empty string when the file cannot be opened, so a missing entry and an empty one read
// the same to the checks below.
QString Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Walks one entry through its whole life in a fresh temporary folder: absent, turned off while
// absent, turned on, read back as text, checked by the desktop's validator, then turned off again.
TEST(AutostartTest, OnWritesTheEntryOffRemovesIt) {
    QTemporaryDir dir;
    // The "autostart" subfolder does not exist yet, so turning the entry on must create it first.
    const QString path = dir.filePath("autostart/org.nuvaro.Zr7.desktop");
    EXPECT_FALSE(app::IsAutostartEnabled(path));
    EXPECT_TRUE(app::SetAutostartEnabled(false, path, "/usr/bin/nuvaro-zr7"));  // nothing to remove
    ASSERT_TRUE(app::SetAutostartEnabled(true, path, "/usr/bin/nuvaro-zr7"));
    EXPECT_TRUE(app::IsAutostartEnabled(path));
    const QString text = Read(path);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    // The streamed text prints the whole entry when the Exec line is not found, so a failure shows
    // what was actually written.
    EXPECT_TRUE(text.contains("\nExec=/usr/bin/nuvaro-zr7 --tray\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The desktop's own checker accepts the entry (installed by the test
    // command; skipped where it is missing).
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // An empty result from findExecutable means the validator is not installed; the check is then
    // skipped rather than failed.
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {path});
        // The ten-second limit keeps a hung validator from stalling the run; the exit code is only
        // read once the process has finished.
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
    ASSERT_TRUE(app::SetAutostartEnabled(false, path, "/usr/bin/nuvaro-zr7"));
    EXPECT_FALSE(QFile::exists(path));
}

// Each case pairs a program path with the exact Exec line expected, matched between newlines so a
// partial line cannot pass: a space forces quotes, a dollar sign gets a doubled backslash before
// it inside quotes, and a percent sign is doubled with no quotes.
TEST(AutostartTest, ExecQuotesProgramsWithReservedCharacters) {
    struct Case {
        QString program;
        QString exec;
    } cases[] = {
        {"/opt/NUVARO ZR7/nuvaro-zr7", R"(Exec="/opt/NUVARO ZR7/nuvaro-zr7" --tray)"},
        {"/opt/a$b/x", R"(Exec="/opt/a\\$b/x" --tray)"},
        {"/opt/100%/x", "Exec=/opt/100%%/x --tray"},
    };
    // AutostartEntry is called a second time only to print the generated text when a case fails.
    for (const Case& c : cases)
        EXPECT_TRUE(app::AutostartEntry(c.program).contains("\n" + c.exec + "\n"))
            << app::AutostartEntry(c.program).toStdString();
}

// Each pass truncates and rewrites the same file, so only one marker key is present at a time;
// either one alone must make the entry read as off, although the file exists and has an Exec line.
TEST(AutostartTest, AHiddenOrDisabledEntryCountsAsOff) {
    QTemporaryDir dir;
    const QString path = dir.filePath("e.desktop");
    for (const char* extra : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nExec=x --tray\n") + extra);
        f.close();
        EXPECT_FALSE(app::IsAutostartEnabled(path)) << extra;
    }
}

// A plain file named "autostart" holds the folder's path, so the folder cannot be created and
// SetAutostartEnabled must report failure instead of writing.
TEST(AutostartTest, AFolderThatCannotBeMadeFails) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder belongs
    blocker.close();
    EXPECT_FALSE(app::SetAutostartEnabled(true, dir.filePath("autostart/x.desktop"), "x"));
}

}  // namespace
