// zr7ctl's update commands as a person runs them from a terminal.
#include "UpdateTestServer.h"

#include "update/InstalledVersion.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>

using updatetest::SharedServer;

namespace {

// Result of one zr7ctl run; exitCode stays -1 when the process did not start or did not exit
// normally.
struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs zr7ctl as a user with an empty home folder.
CommandRun Zr7ctl(const QStringList& arguments, int interruptAfterMs = -1) {
    // One home folder shared by every run in this program. HOME points there, and the XDG and
    // NUVARO update variables are removed, so values from the runner's own environment never reach
    // zr7ctl.
    static QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "NUVARO_UPDATE_URL",
                          "NUVARO_UPDATE_CA"})
        env.remove(v);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZR7CTL_PATH), arguments);
    CommandRun run;
    if (!p.waitForStarted(5000))
        return run;
    // With interruptAfterMs set, the first wait only lets the run go on for that many
    // milliseconds, then SIGINT is sent as Ctrl+C would; the wait below collects the exit.
    if (interruptAfterMs >= 0) {
        p.waitForFinished(interruptAfterMs);
        ::kill(pid_t(p.processId()), SIGINT);
    }
    p.waitForFinished(20000);
    // A crash or death by signal reports -1 instead of an exit code.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

class Zr7ctlUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SharedServer doesn't stop on a failed Start, so each test stops here with the setup
        // error when the certificates or the server could not be made.
        ASSERT_TRUE(SharedServer().error().isEmpty()) << SharedServer().error().toStdString();
        // Resets the answers before every test, because a test such as
        // CheckAsksAboutTheAttachedDevices replaces them; only this one key gets an answer.
        ASSERT_TRUE(SharedServer().SetAnswers(
            {{"BRIXEL_0_ALL_PT77_BQ2_BQ3_1", QJsonObject{{"path", "{base}/files/good.bin"},
                                                         {"name", "Program"},
                                                         {"version_name", "spring"},
                                                         {"version", "9999"},
                                                         {"device_id", 1},
                                                         {"sha256", "{sha256}"},
                                                         {"size", "{size}"}}}}));
    }
    // Builds update-download arguments against the good server with the test CA, writing to AP.deb
    // in this test's own folder.
    QStringList Download(const QString& path, const QString& sha, qint64 size) {
        return {"update-download",
                SharedServer().Base() + path,
                "--sha256",
                sha,
                "--size",
                QString::number(size),
                "--out",
                Out(),
                "--ca",
                SharedServer().CaFile()};
    }
    QString Out() const { return dir_.filePath("AP.deb"); }
    // Hidden files are listed too, so a leftover dot-named partial file also counts.
    QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir_;
};

TEST_F(Zr7ctlUpdateTest, CheckPrintsOneLinePerCandidate) {
    // The local version printed by zr7ctl must match update::GetInstalledVersion.
    const QString version = QString::number(update::GetInstalledVersion());
    CommandRun r = Zr7ctl({"update-check", "--service", SharedServer().Base() + "/api/", "--ca",
                           SharedServer().CaFile()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "AP key=BRIXEL_0_ALL_PT77_BQ2_BQ3_1 local=" + version + " status=1 new=V9999\n");

    // An invalid answer is still an answer.
    r = Zr7ctl({"update-check", "--service", SharedServer().Base() + "/garbage/api/", "--ca",
                SharedServer().CaFile()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "AP key=BRIXEL_0_ALL_PT77_BQ2_BQ3_1 local=" + version + " status=0 new=\n");

    // Without --ca the self-signed certificate must be rejected: exit 3, status=7 and the
    // certificate error on the same line.
    r = Zr7ctl({"update-check", "--service", SharedServer().Base("selfsigned") + "/api/"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.startsWith("AP key=BRIXEL_0_ALL_PT77_BQ2_BQ3_1 local=" + version +
                                 " status=7 new= error=certificate not accepted"))
        << r.out.toStdString();

    // Each of these must end with exit code 2 and nothing on stdout: an http service URL, an https
    // URL ending in /other/ rather than /api/, and an unknown option.
    for (const QStringList& bad :
         {QStringList{"update-check", "--service", "http://127.0.0.1:1/api/"},
          QStringList{"update-check", "--service", "https://127.0.0.1:1/other/"},
          QStringList{"update-check", "--bogus", "x"}}) {
        r = Zr7ctl(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(Zr7ctlUpdateTest, CheckAsksAboutTheAttachedDevices) {
    QJsonObject answers = {{"BRIXEL_1_RX41M_MS_1", QJsonObject{{"path", "{base}/files/good.bin"},
                                                               {"name", "Mouse"},
                                                               {"version_name", "spring"},
                                                               {"version", "0105"},
                                                               {"device_id", 2},
                                                               {"sha256", "{sha256}"},
                                                               {"size", "{size}"}}}};
    ASSERT_TRUE(SharedServer().SetAnswers(answers));
    // The virtual mouse runs firmware 0x0100, the keyboard 0x0105 behind its
    // receiver; the headset has no firmware candidate.
    const CommandRun r =
        Zr7ctl({"--simulate=mouse,keyboard-receiver,headset", "update-check", "--service",
                SharedServer().Base() + "/api/", "--ca", SharedServer().CaFile()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString version = QString::number(update::GetInstalledVersion());
    // Only the mouse key has an answer, so it alone gets status=1; the keyboard and the app line
    // both get status=7 and V0.
    EXPECT_EQ(r.out,
              "MS key=BRIXEL_1_RX41M_MS_1 local=0x0100 status=1 new=V0105\n"
              "KB key=BRIXEL_1_RX41K_KB_-1 local=0x0105 status=7 new=V0\n"
              "AP key=BRIXEL_0_ALL_PT77_BQ2_BQ3_1 local=" +
                  version + " status=7 new=V0\n");
}

TEST_F(Zr7ctlUpdateTest, DownloadLeavesTheFileOnlyWhenVerified) {
    const QString sha = updatetest::UpdateTestServer::GoodFileSha256();
    const qint64 size = updatetest::UpdateTestServer::GoodFile().size();
    // A correct hash and size must leave exactly AP.deb and nothing else in the folder.
    CommandRun r = Zr7ctl(Download("/files/good.bin", sha, size));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Files(), QStringList{"AP.deb"});
    QFile::remove(Out());

    // Three ways the download must fail: a wrong hash, short.bin with the good hash and size, and
    // a size one byte too small; each must exit 3 with a download-failed message and leave the
    // folder empty.
    const struct {
        const char* path;
        QString sha;
        qint64 size;
    } failures[] = {
        {"/files/good.bin", QString(64, 'f'), size},
        {"/files/short.bin", sha, size},
        {"/files/good.bin", sha, size - 1},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path);
        r = Zr7ctl(Download(f.path, f.sha, f.size));
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.startsWith("zr7ctl: download failed: ")) << r.err.toStdString();
        EXPECT_TRUE(Files().isEmpty());
    }
}

TEST_F(Zr7ctlUpdateTest, InterruptedDownloadLeavesNoPartFile) {
    // stall.bin is fetched with a made-up hash and a size of 1000 and is interrupted after 500 ms;
    // the run must exit 3 and leave no file, hidden or not.
    const CommandRun r = Zr7ctl(Download("/files/stall.bin", QString(64, 'a'), 1000), 500);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(Files().isEmpty());
}

}  // namespace
