// zr7ctl's update commands as a person runs them from a terminal.
#include "UpdateTestServer.h"

#include "update/InstalledVersion.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

using updatetest::SharedServer;

namespace {

struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CommandRun Zr7ctl(const QStringList& arguments, int interruptAfterMs = -1) {
    QProcess p;
    p.start(QStringLiteral(ZR7CTL_PATH), arguments);
    CommandRun run;
    if (!p.waitForStarted(5000))
        return run;
    if (interruptAfterMs >= 0) {
        p.waitForFinished(interruptAfterMs);
        ::kill(pid_t(p.processId()), SIGINT);
    }
    p.waitForFinished(20000);
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

class Zr7ctlUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SharedServer().error().isEmpty()) << SharedServer().error().toStdString();
        ASSERT_TRUE(SharedServer().SetAnswers(
            {{"BRIXEL_0_ALL_PT77_BQ2_BQ3_1", QJsonObject{{"path", "{base}/files/good.bin"},
                                                         {"name", "Program"},
                                                         {"version_name", "spring"},
                                                         {"version", "9999"},
                                                         {"device_id", 1},
                                                         {"sha256", "{sha256}"},
                                                         {"size", "{size}"}}}}));
    }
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
    QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir_;
};

TEST_F(Zr7ctlUpdateTest, CheckPrintsOneLinePerCandidate) {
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

    r = Zr7ctl({"update-check", "--service", SharedServer().Base("selfsigned") + "/api/"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.startsWith("AP key=BRIXEL_0_ALL_PT77_BQ2_BQ3_1 local=" + version +
                                 " status=7 new= error=certificate not accepted"))
        << r.out.toStdString();

    for (const QStringList& bad :
         {QStringList{"update-check", "--service", "http://127.0.0.1:1/api/"},
          QStringList{"update-check", "--service", "https://127.0.0.1:1/other/"},
          QStringList{"update-check", "--bogus", "x"}}) {
        r = Zr7ctl(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(Zr7ctlUpdateTest, DownloadLeavesTheFileOnlyWhenVerified) {
    const QString sha = updatetest::UpdateTestServer::GoodFileSha256();
    const qint64 size = updatetest::UpdateTestServer::GoodFile().size();
    CommandRun r = Zr7ctl(Download("/files/good.bin", sha, size));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Files(), QStringList{"AP.deb"});
    QFile::remove(Out());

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
    const CommandRun r = Zr7ctl(Download("/files/stall.bin", QString(64, 'a'), 1000), 500);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(Files().isEmpty());
}

}  // namespace
