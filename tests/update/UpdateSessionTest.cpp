// One opening of the update page against the local HTTPS service, with a
// stub firmware update tool.
#include "UpdateTestServer.h"

#include "platform/Folders.h"
#include "update/FirmwareTool.h"
#include "update/UpdateFiles.h"
#include "update/UpdateSession.h"
#include "update/UpdateStatus.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace update;
using updatetest::SharedServer;
using namespace std::chrono_literals;

namespace {

// Rows by candidate: what the test service answers for each key.
enum Row { kMouse, kKeyboard, kPad, kProgram };

// The flag is not overridden, so each key uses the table's own flag. The program's 1000 is a
// decimal version, while the devices' 0x104 is hex.
UpdateCandidate Candidate(Row row) {
    UpdateCandidate c;
    c.row = UpdateModelTable()[row];
    c.localVersion = row == kProgram ? 1000 : 0x104;
    return c;
}

// The path is prefixed with the "{base}" text and the size is the "{size}" text; the checksum,
// version and `device_id` are passed through as given.
QJsonObject Package(const QString& path, const QString& sha, const QString& version, int id) {
    return {{"path", "{base}" + path}, {"name", "x"},     {"version_name", "new"},
            {"version", version},      {"device_id", id}, {"sha256", sha},
            {"size", "{size}"}};
}

// Collects the session's callbacks from any thread.
class Recorder {
public:
    // Every callback changes the recorded lists under `mutex_` and then notifies, so `WaitUntil`
    // sees each change no matter which session thread called it.
    UpdateSession::Listener Listener() {
        UpdateSession::Listener l;
        l.rowChanged = [this](int) { Bump(); };
        l.overallChanged = [this](int overall) {
            std::lock_guard lock(mutex_);
            overalls.push_back(overall);
            changed_.notify_all();
        };
        l.askInstall = [this](int index) {
            std::lock_guard lock(mutex_);
            questions.push_back(index);
            changed_.notify_all();
        };
        l.installFinished = [this](const InstallReport& r) {
            std::lock_guard lock(mutex_);
            finished.push_back(r);
            changed_.notify_all();
        };
        return l;
    }
    // Waits until `done` holds (checked under the lock) or 10 s pass.
    bool WaitUntil(const std::function<bool()>& done) {
        // `wait_for` with a predicate checks again after each notify. After 10 s it returns the
        // predicate's last value, so a timeout gives false.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, done);
    }
    void Bump() {
        std::lock_guard lock(mutex_);
        ++rowChanges;
        changed_.notify_all();
    }

    // It is public so the fixture's `openPackage` callback can guard `opened_` with the same lock.
    std::mutex mutex_;
    std::condition_variable changed_;
    int rowChanges = 0;
    std::vector<int> overalls;
    std::vector<int> questions;
    std::vector<InstallReport> finished;
};

class UpdateSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SharedServer().error().isEmpty()) << SharedServer().error().toStdString();
        const QString sha = updatetest::UpdateTestServer::GoodFileSha256();
        // The answers are keyed by app key. The keyboard answer has a checksum of 64 '0'
        // characters, the pad answer points at a stalling file, and the program answer offers
        // "9999" with `device_id` 1.
        ASSERT_TRUE(SharedServer().SetAnswers({
            {"BRIXEL_1_RX41M_MS_1", Package("/files/good.bin", sha, "0105", 2)},
            {"BRIXEL_1_RX41K_KB_1", Package("/files/good.bin", QString(64, '0'), "0105", 2)},
            {"BRIXEL_2_RX39K_1_PT77_1", Package("/files/stall.bin", sha, "0105", 2)},
            {"BRIXEL_0_ALL_PT77_BQ2_BQ3_1", Package("/files/good.bin", sha, "9999", 1)},
        }));
        // The request list is cleared so each test sees only its own requests.
        SharedServer().ClearRequests();
        // The tool folder lives under this instance folder; `TearDown` resets it to empty so no
        // later test uses a removed temporary folder.
        platform::SetInstanceFolder(instance_.path());
        QDir().mkpath(ToolFolder());
    }
    void TearDown() override { platform::SetInstanceFolder(QString()); }

    QString ToolFolder() const { return instance_.path() + QStringLiteral("/Update/"); }
    QString Downloads() const { return downloads_.path() + QLatin1Char('/'); }

    // A stub tool: notes its arguments, folder and each start; with
    // "wait_for_go" it runs until "go" appears; exits with "exit_code".
    void InstallStubTool() {
        QFile tool(ToolFolder() + QString::fromLatin1(kFirmwareToolName));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // The script writes its files relative to its working folder, and `ToolFile` reads them
        // from the tool folder, so the "cwd.txt" checks confirm where it runs. The wait loop gives
        // up after 400 × 0.05 s = 20 s. Without an "exit_code" file the script exits with 0.
        tool.write(
            "#!/bin/sh\n"
            "printf '%s\\n' \"$@\" > args.txt\n"
            "pwd > cwd.txt\n"
            "echo start >> starts.txt\n"
            "if [ -f wait_for_go ]; then\n"
            "  i=0; while [ ! -f go ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
            "fi\n"
            "exit $(cat exit_code 2>/dev/null || echo 0)\n");
        tool.close();
        // The owner-only execute bit is what lets the session start the script.
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void Touch(const QString& name, const QByteArray& content = {}) {
        QFile f(ToolFolder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QString ToolFile(const QString& name) {
        QFile f(ToolFolder() + name);
        // A missing file reads as an empty string, which the checks compare against.
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    std::unique_ptr<UpdateSession> MakeSession(std::vector<UpdateCandidate> candidates,
                                               QString serviceUrl = {}) {
        UpdateSession::Options options;
        // A null address (the default) means the local service. An empty but non-null text, as
        // passed by `NoServiceSendsNothing`, means no service and adds the matching problem text.
        options.serviceUrl =
            serviceUrl.isNull() ? SharedServer().Base() + QStringLiteral("/api/") : serviceUrl;
        if (options.serviceUrl.isEmpty())
            options.serviceProblem = QStringLiteral("no update service set");
        options.caFile = SharedServer().CaFile();
        options.downloadFolder = Downloads();
        options.timeFile = timeFile_.filePath(QStringLiteral("updatetime.config"));
        // This stands in for handing a program package to the installer. It records the path and
        // returns `openResult_`.
        options.openPackage = [this](const QString& path) {
            std::lock_guard lock(recorder_.mutex_);
            opened_.push_back(path);
            return openResult_;
        };
        return std::make_unique<UpdateSession>(std::move(candidates), recorder_.Listener(),
                                               options);
    }
    // Starts the check and waits for its end.
    void Check(UpdateSession& s) {
        s.StartCheck();
        ASSERT_TRUE(recorder_.WaitUntil([&] {
            // The check has ended once the last overall state is no longer `kOverallChecking`.
            return !recorder_.overalls.empty() && recorder_.overalls.back() != kOverallChecking;
        }));
    }
    // Downloads the selected rows and waits for the first question.
    void DownloadAndWaitForQuestion(UpdateSession& s) {
        ASSERT_TRUE(s.StartDownloads());
        ASSERT_TRUE(recorder_.WaitUntil([&] { return !recorder_.questions.empty(); }));
    }
    bool WaitForFinished(size_t count = 1) {
        return recorder_.WaitUntil([&] { return recorder_.finished.size() >= count; });
    }
    QStringList DownloadFolderFiles() const {
        return QDir(Downloads()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir instance_;
    QTemporaryDir downloads_;
    QTemporaryDir timeFile_;
    Recorder recorder_;
    std::vector<QString> opened_;
    bool openResult_ = true;
};

TEST_F(UpdateSessionTest, CheckListsRowsAndOffersNewerVersions) {
    UpdateCandidate keyboard = Candidate(kKeyboard);
    // The service has no answer under this key, and the row ends up current with the service's "0"
    // version.
    keyboard.row.flag = -1;  // through its receiver: a key the service does not know
    auto s = MakeSession({Candidate(kMouse), keyboard, Candidate(kProgram)});
    EXPECT_EQ(s->LastCheckDate(), QString());  // first opening: no date invented
    Check(*s);
    ASSERT_EQ(s->RowCount(), 3);
    const UpdateRow mouse = s->Row(0);
    EXPECT_EQ(mouse.Status(), kStatusNewer);
    EXPECT_TRUE(mouse.selected && mouse.checkEnabled);
    EXPECT_EQ(mouse.answer.name, "MS");
    EXPECT_EQ(mouse.answer.oldVersionText, "V0104");
    EXPECT_EQ(mouse.answer.newVersionText, "V0105");
    // A current row is neither selected nor enabled.
    EXPECT_EQ(s->Row(1).Status(), kStatusCurrent);  // "version": "0"
    EXPECT_FALSE(s->Row(1).selected || s->Row(1).checkEnabled);
    EXPECT_EQ(s->Row(2).Status(), kStatusNewer);
    EXPECT_EQ(s->Overall(), kOverallHaveUpdates);
    EXPECT_TRUE(s->AnySelected());
    const QString today = CheckDateText(QDate::currentDate());
    EXPECT_EQ(s->LastCheckDate(), today);
    // A check that got answers writes today's date, both to the session and to the file.
    EXPECT_EQ(ReadLastCheckDate(timeFile_.filePath("updatetime.config")), today);

    QStringList bodies;
    for (const QJsonObject& r : SharedServer().Requests())
        bodies << QString::fromLatin1(QByteArray::fromHex(r["body"].toString().toLatin1()));
    // The requests follow the row order, and each body ends with the zero byte. The keyboard's
    // 0x104 is sent as "104", the program's 1000 as "1000".
    EXPECT_EQ(bodies,
              QStringList(
                  {QStringLiteral("app_key=BRIXEL_1_RX41M_MS_1&version=104") + QChar(0),
                   QStringLiteral("app_key=BRIXEL_1_RX41K_KB_-1&version=104") + QChar(0),
                   QStringLiteral("app_key=BRIXEL_0_ALL_PT77_BQ2_BQ3_1&version=1000") + QChar(0)}));
    // A disabled row cannot be selected.
    s->SetSelected(1, true);
    EXPECT_FALSE(s->Row(1).selected);
}

TEST_F(UpdateSessionTest, NoServiceSendsNothing) {
    auto s = MakeSession({Candidate(kMouse), Candidate(kProgram)}, QStringLiteral(""));
    // With no service the check ends inside `StartCheck`, so the state is final at once without
    // waiting.
    s->StartCheck();
    EXPECT_EQ(s->Overall(), kOverallNoInfo);
    ASSERT_EQ(s->RowCount(), 2);
    EXPECT_EQ(s->Row(0).Status(), kStatusCurrent);
    EXPECT_EQ(s->Row(0).errorText, "no update service set");
    // The pause gives any stray request time to reach the server before the list is checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(SharedServer().Requests().isEmpty());
    EXPECT_FALSE(QFile::exists(timeFile_.filePath("updatetime.config")));
    EXPECT_TRUE(s->CanClose());
}

TEST_F(UpdateSessionTest, EveryRequestFailingWritesNoDate) {
    // Every request fails on the self-signed certificate, so the rows stay current and carry the
    // error text.
    auto s = MakeSession({Candidate(kMouse), Candidate(kProgram)},
                         SharedServer().Base("selfsigned") + QStringLiteral("/api/"));
    Check(*s);
    EXPECT_EQ(s->Overall(), kOverallNoInfo);
    EXPECT_EQ(s->Row(0).Status(), kStatusCurrent);
    EXPECT_TRUE(s->Row(0).answer.newVersionText.isEmpty());
    EXPECT_TRUE(s->Row(0).errorText.startsWith("certificate not accepted"))
        << s->Row(0).errorText.toStdString();
    // When no request gets an answer, no date is written and none is reported.
    EXPECT_FALSE(QFile::exists(timeFile_.filePath("updatetime.config")));
    EXPECT_EQ(s->LastCheckDate(), QString());
}

TEST_F(UpdateSessionTest, ClosingDuringTheCheckCancelsItAtOnce) {
    auto s =
        MakeSession({Candidate(kMouse)}, SharedServer().Base() + QStringLiteral("/stall/api/"));
    s->StartCheck();
    std::this_thread::sleep_for(300ms);
    // The request still hangs, so the row stays in status 0.
    EXPECT_EQ(s->Row(0).Status(), kStatusInvalid);
    EXPECT_TRUE(s->CanClose());  // status 0 never blocks closing
    const auto before = std::chrono::steady_clock::now();
    // Shutdown has to cancel the hanging request rather than wait for it.
    s->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST_F(UpdateSessionTest, FirmwareInstalledWithTheToolsResult) {
    InstallStubTool();
    // "wait_for_go" keeps the tool running, so the results below arrive while the install is still
    // going on.
    Touch("wait_for_go");
    Touch("exit_code", "3");  // the reported result wins over the exit status
    auto s = MakeSession({Candidate(kMouse), Candidate(kProgram)});
    Check(*s);
    // The program row is unselected, so only row 0 is downloaded and asked about.
    s->SetSelected(1, false);
    DownloadAndWaitForQuestion(*s);
    EXPECT_EQ(recorder_.questions, std::vector<int>{0});
    EXPECT_EQ(s->Row(1).Status(), kStatusNewer);
    EXPECT_FALSE(s->Row(1).checkEnabled);  // unselected rows are locked while updating
    EXPECT_EQ(s->Row(0).Status(), kStatusDownloaded);
    EXPECT_EQ(DownloadFolderFiles(), QStringList{"MS.bin"});
    EXPECT_FALSE(s->CanClose());

    s->AnswerInstall(0, true);
    ASSERT_TRUE(recorder_.WaitUntil([&] { return s->Row(0).Status() == kStatusInstalling; }));
    EXPECT_EQ(s->Overall(), kOverallBusy);
    EXPECT_FALSE(s->CanClose());
    // 150 is clamped to 100, and the next result, 40, shows that the percentage may also go down.
    s->OnInstallResult(kInstallProgress, 150);
    ASSERT_TRUE(recorder_.WaitUntil([&] { return s->Row(0).percent == 100; }));
    s->OnInstallResult(kInstallProgress, 40);
    ASSERT_TRUE(recorder_.WaitUntil([&] { return s->Row(0).percent == 40; }));
    // `kInstallOk` ends the install even though the tool is still running and would later exit
    // with 3.
    s->OnInstallResult(kInstallOk, 0);
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(recorder_.finished[0].result, kInstallOk);
    const UpdateRow row = s->Row(0);
    EXPECT_EQ(row.Status(), kStatusCurrent);
    // The offered version becomes the installed one, and the row is no longer offered.
    EXPECT_EQ(row.answer.oldVersionText, "V0105");
    EXPECT_TRUE(row.answer.newVersionText.isEmpty());
    EXPECT_FALSE(row.selected);
    EXPECT_TRUE(s->CanClose());

    // Later results of the same run change nothing; the tool then ends.
    s->OnInstallResult(kInstallAborted, 0);
    // Only now may the tool exit. The 700 ms pause covers its 50 ms polling, so a late exit could
    // still be counted before the checks.
    Touch("go");
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(recorder_.finished.size(), 1u);
    EXPECT_EQ(s->Row(0).Status(), kStatusCurrent);
    EXPECT_EQ(ToolFile("starts.txt"), "start\n");  // one start per yes
    // `printf` writes each argument on its own line, so a single line means the package path was
    // the only argument.
    EXPECT_EQ(ToolFile("args.txt"), Downloads() + "MS.bin\n");
    EXPECT_EQ(QDir(ToolFile("cwd.txt").trimmed()), QDir(ToolFolder()));
}

TEST_F(UpdateSessionTest, WithoutAResultTheExitStatusDecides) {
    InstallStubTool();
    for (const auto& [exitCode, status] :
         {std::pair{"0", kStatusCurrent}, std::pair{"5", kStatusFailed}}) {
        SCOPED_TRACE(exitCode);
        Touch("exit_code", exitCode);
        // The recorder lists are cleared so each run's waits see only that run's callbacks.
        recorder_.finished.clear();
        recorder_.questions.clear();
        auto s = MakeSession({Candidate(kMouse)});
        Check(*s);
        DownloadAndWaitForQuestion(*s);
        s->AnswerInstall(0, true);
        // No result is reported during these runs, so the tool's exit status alone decides.
        ASSERT_TRUE(WaitForFinished());
        EXPECT_EQ(s->Row(0).Status(), status);
        if (status == kStatusFailed) {
            EXPECT_TRUE(s->Row(0).checkEnabled);  // can be tried again
            EXPECT_EQ(s->Row(0).errorText, "the firmware update tool ended with status 5");
            EXPECT_EQ(s->Overall(), kOverallHaveUpdates);
        } else {
            EXPECT_EQ(s->Overall(), kOverallLatest);
        }
    }
}

TEST_F(UpdateSessionTest, NoAtTheQuestionStartsNothingAndAllowsARetry) {
    InstallStubTool();
    auto s = MakeSession({Candidate(kMouse)});
    Check(*s);
    DownloadAndWaitForQuestion(*s);
    s->AnswerInstall(0, false);
    // Answering no fails the row at once, without starting the tool.
    EXPECT_EQ(s->Row(0).Status(), kStatusFailed);
    EXPECT_TRUE(s->Row(0).checkEnabled);
    EXPECT_TRUE(s->CanClose());
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(QFile::exists(ToolFolder() + "starts.txt"));
    // An answer for a row that was not asked about is ignored.
    s->AnswerInstall(0, true);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(QFile::exists(ToolFolder() + "starts.txt"));

    // The failed row is still selected, so a second download asks the question again.
    ASSERT_TRUE(s->Row(0).selected);
    recorder_.questions.clear();
    DownloadAndWaitForQuestion(*s);
    EXPECT_EQ(s->Row(0).Status(), kStatusDownloaded);
}

TEST_F(UpdateSessionTest, ProgramPackageGoesToTheInstaller) {
    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        openResult_ = opens;
        opened_.clear();
        recorder_.finished.clear();
        recorder_.questions.clear();
        auto s = MakeSession({Candidate(kProgram)});
        Check(*s);
        DownloadAndWaitForQuestion(*s);
        s->AnswerInstall(0, true);
        ASSERT_TRUE(WaitForFinished());
        // The program package is not run through the firmware tool; its path goes to
        // `openPackage`.
        EXPECT_EQ(opened_, std::vector<QString>{Downloads() + "AP.deb"});
        const UpdateRow row = s->Row(0);
        if (opens) {
            EXPECT_EQ(row.Status(), kStatusCurrent);
            EXPECT_TRUE(row.handedToInstaller);
            EXPECT_EQ(LookOfStatus(row.Status(), row.handedToInstaller).textId, "UpdateHandedText");
            // When the package is handed to the installer, the row is shown as current, but the
            // new version text remains.
            EXPECT_EQ(row.answer.newVersionText, "V9999");  // not installed yet
        } else {
            EXPECT_EQ(row.Status(), kStatusFailed);
            EXPECT_NE(recorder_.finished[0].result, kInstallOk);
            EXPECT_FALSE(recorder_.finished[0].errorText.isEmpty());
        }
    }
}

TEST_F(UpdateSessionTest, MissingToolIsReported) {
    auto s = MakeSession({Candidate(kMouse)});
    Check(*s);
    DownloadAndWaitForQuestion(*s);
    // No stub tool was installed, so starting the firmware tool fails.
    s->AnswerInstall(0, true);
    ASSERT_TRUE(WaitForFinished());
    EXPECT_TRUE(recorder_.finished[0].toolMissing);
    EXPECT_TRUE(recorder_.finished[0].errorText.contains(kFirmwareToolName));
    EXPECT_EQ(s->Row(0).Status(), kStatusFailed);
}

TEST_F(UpdateSessionTest, PackageChangedAfterTheDownloadIsNotStarted) {
    InstallStubTool();
    auto s = MakeSession({Candidate(kMouse)});
    Check(*s);
    DownloadAndWaitForQuestion(*s);
    {
        QFile f(Downloads() + "MS.bin");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Changing one byte after the download changes the file's SHA-256, which is checked again
        // before the tool is started.
        f.seek(10);
        f.write("X");
    }
    s->AnswerInstall(0, true);
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(s->Row(0).Status(), kStatusFailed);
    EXPECT_TRUE(s->Row(0).errorText.contains("SHA-256"));
    EXPECT_FALSE(QFile::exists(ToolFolder() + "starts.txt"));
}

TEST_F(UpdateSessionTest, FailedDownloadLeavesNothingBehind) {
    // This row's key uses the table's own flag, which matches the answer with the checksum of
    // zeros.
    auto s = MakeSession({Candidate(kKeyboard)});  // its checksum is wrong
    Check(*s);
    ASSERT_TRUE(s->StartDownloads());
    // The download fails on its checksum, so no question is ever asked.
    ASSERT_TRUE(recorder_.WaitUntil([&] { return s->Row(0).Status() == kStatusFailed; }));
    EXPECT_TRUE(s->Row(0).errorText.contains("SHA-256"));
    EXPECT_TRUE(DownloadFolderFiles().isEmpty());
    EXPECT_TRUE(s->CanClose());
    EXPECT_EQ(s->Overall(), kOverallHaveUpdates);
    EXPECT_TRUE(recorder_.questions.empty());
}

TEST_F(UpdateSessionTest, ClosingRefusedWhileDownloadingAndExitStopsAnyway) {
    auto s = MakeSession({Candidate(kPad)});  // its download stalls
    Check(*s);
    ASSERT_TRUE(s->StartDownloads());
    std::this_thread::sleep_for(300ms);
    // The row shows status 4 from the start of the download, before any byte arrives.
    EXPECT_EQ(s->Row(0).Status(), kStatusDownloading);  // shown from the start, at 0 %
    EXPECT_EQ(s->Row(0).percent, 0);
    EXPECT_FALSE(s->CanClose());
    // A check requested while a download is running is ignored.
    s->StartCheck();  // no new check over a running download
    EXPECT_EQ(s->Row(0).Status(), kStatusDownloading);
    const auto before = std::chrono::steady_clock::now();
    s->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    // Shutdown also removes the stalled download's partial file.
    EXPECT_TRUE(DownloadFolderFiles().isEmpty());
}

TEST_F(UpdateSessionTest, ResultsWithoutARunningInstallAreIgnored) {
    auto s = MakeSession({Candidate(kMouse)});
    Check(*s);
    const int changes = recorder_.rowChanges;
    for (int result : {1, 2, 3, 4})
        s->OnInstallResult(result, 50);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(recorder_.rowChanges, changes);
    EXPECT_EQ(s->Row(0).Status(), kStatusNewer);
    EXPECT_TRUE(recorder_.finished.empty());
}

}  // namespace

namespace {

TEST_F(UpdateSessionTest, UpgradeProgramStartsTheToolWithoutAPackage) {
    QString error;
    // Without the tool the start fails at once, and the error names the tool.
    EXPECT_FALSE(StartFirmwareUpgradeProgram(&error));
    EXPECT_TRUE(error.contains(kFirmwareToolName)) << error.toStdString();
    InstallStubTool();
    ASSERT_TRUE(StartFirmwareUpgradeProgram(&error)) << error.toStdString();
    // The start may return before the script has written its files, so the test polls every 20 ms
    // for up to 10 s.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ToolFile("starts.txt") != "start\n" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(ToolFile("starts.txt"), "start\n");
    // A single line means one argument holding the whole text, spaces included, and no package
    // path.
    EXPECT_EQ(ToolFile("args.txt"), "On the upgrade\n");
    EXPECT_EQ(QDir(ToolFile("cwd.txt").trimmed()), QDir(ToolFolder()));
}

}  // namespace
