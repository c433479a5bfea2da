// The helper as a child of the main program, with no sound server to find:
// how it ends, the liveness lock, bad control streams, no message flood.
#include "HelperSupport.h"
#include "TestSupport.h"
#include "audio_light/AudioRecordLock.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace audiorecord::test {
namespace {

// Each test gets a new temporary runtime folder, and every helper started in that test shares it
// and so contends for the same lock file.
class HelperControl : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runtime_.isValid()); }

    // A helper in a runtime folder of its own, pointed at a server that
    // does not exist.
    std::unique_ptr<QProcess> Start(bool debug = false) {
        auto helper = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The runtime folder is where LockPath looks for the helper's lock.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        // The server socket path lies inside the temporary folder and is never created, so no
        // server connection can succeed.
        env.insert(QStringLiteral("PULSE_SERVER"),
                   QStringLiteral("unix:") + runtime_.path() + QStringLiteral("/no-server"));
        // Removing the variable when debug is off keeps a value inherited from the test's own
        // environment out of non-debug runs.
        if (debug)
            env.insert(QStringLiteral("NUVARO_DEBUG"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("NUVARO_DEBUG"));
        helper->setProcessEnvironment(env);
        helper->start(HelperPath(), {});
        // EXPECT rather than ASSERT, because an assertion cannot be used in a function that
        // returns a value; a helper that failed to start is still returned.
        EXPECT_TRUE(helper->waitForStarted(5000));
        return helper;
    }
    std::string LockPath() const { return runtime_.path().toStdString() + "/" + kLockFileName; }
    // Polls for up to 3 s until the lock's held state matches the one asked for.
    bool WaitForLock(bool held) {
        return testsupport::SpinUntil([&] { return IsLockHeld(LockPath()) == held; },
                                      std::chrono::milliseconds(3000));
    }
    static void Send(QProcess& helper, const std::vector<uint8_t>& bytes) {
        helper.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        helper.waitForBytesWritten(1000);
    }
    static void Greet(QProcess& helper) {
        // The helper receives greeting, reset and start-sending in that order, as a parent would
        // send them.
        for (Command c : {Command::Greeting, Command::ResetAnalysis, Command::StartSending})
            Send(helper, EncodeControl(c));
    }

    QTemporaryDir runtime_;
};

TEST_F(HelperControl, EndsWhenTheParentGoesAndOnExitCommand) {
    // Runs twice: once ending the helper by closing its stdin, and once by sending the exit
    // command. Both must give a normal exit with code 0 and leave the lock free.
    for (const bool closeStdin : {true, false}) {
        SCOPED_TRACE(closeStdin ? "end of stdin" : "command 5");
        auto helper = Start();
        Greet(*helper);
        ASSERT_TRUE(WaitForLock(true));
        // Waits 300 ms to show that the greeting alone does not end the helper.
        EXPECT_FALSE(helper->waitForFinished(300));  // greeting alone does not end it
        if (closeStdin)
            helper->closeWriteChannel();
        else
            Send(*helper, EncodeControl(Command::Exit));
        ASSERT_TRUE(helper->waitForFinished(2000));
        EXPECT_EQ(helper->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helper->exitCode(), 0);
        EXPECT_FALSE(IsLockHeld(LockPath()));
    }
}

TEST_F(HelperControl, ASecondHelperExitsAtOnceAndAKilledOneFreesTheLock) {
    auto first = Start();
    ASSERT_TRUE(WaitForLock(true));
    auto second = Start();
    // A helper that finds the lock already held exits within 2 s with code 3 and a message on
    // stderr, and the first helper keeps running.
    ASSERT_TRUE(second->waitForFinished(2000));
    EXPECT_EQ(second->exitCode(), 3);
    EXPECT_TRUE(second->readAllStandardError().contains("another capture helper"));
    EXPECT_EQ(first->state(), QProcess::Running);

    // Even after a hard kill the lock is free, so a third helper can take it, and closing its
    // stdin then ends it.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(2000));
    EXPECT_FALSE(IsLockHeld(LockPath()));
    auto third = Start();
    EXPECT_TRUE(WaitForLock(true));
    third->closeWriteChannel();
    EXPECT_TRUE(third->waitForFinished(2000));
}

TEST_F(HelperControl, ABrokenControlStreamEndsTheHelper) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // One record is a style colour with a 4097-byte payload; the other uses the level-frame kind,
    // which the helper does not accept on its control stream. Each must end the helper with code 1
    // and a message.
    const std::vector<uint8_t> oversize =
        EncodeRecord(kKindStyleColour, std::vector<uint8_t>(4097));
    const std::vector<uint8_t> unknown = EncodeRecord(kKindLevelFrame, std::vector<uint8_t>(8));
    for (const Case& c : {Case{"oversize", oversize}, Case{"unknown kind", unknown}}) {
        SCOPED_TRACE(c.name);
        auto helper = Start();
        Greet(*helper);
        Send(*helper, c.bytes);
        ASSERT_TRUE(helper->waitForFinished(2000));
        EXPECT_EQ(helper->exitCode(), 1);
        EXPECT_TRUE(helper->readAllStandardError().contains("control stream broken"));
    }
}

TEST_F(HelperControl, ShortRecordsAndUnknownCommandsAreIgnored) {
    auto helper = Start();
    // Records too short for their kind, unknown command 77, colour values far out of range,
    // stop-sending and release-server commands must all leave the helper running for at least 500
    // ms; the exit command then ends it with code 0.
    Send(*helper, EncodeRecord(kKindControl, std::vector<uint8_t>(4, 1)));
    Send(*helper, EncodeRecord(kKindStyleColour, std::vector<uint8_t>(12, 1)));
    Send(*helper, EncodeControl(Command(77), 1));
    for (Command c : {Command::ExternalRed, Command::ExternalGreen, Command::ExternalBlue})
        Send(*helper, EncodeControl(c, 100000));
    Send(*helper, EncodeControl(Command::StopSending));
    Send(*helper, EncodeControl(Command::ReleaseServer));
    EXPECT_FALSE(helper->waitForFinished(500));
    Send(*helper, EncodeControl(Command::Exit));
    ASSERT_TRUE(helper->waitForFinished(2000));
    EXPECT_EQ(helper->exitCode(), 0);
}

TEST_F(HelperControl, WithoutAServerItWaitsQuietlyAndSendsNothing) {
    // Debug mode is on so the log shows the retry notice, which must appear once over two 2-second
    // retry periods, while stdout stays empty.
    auto helper = Start(/*debug=*/true);
    Greet(*helper);
    // Long enough for two reconnection attempts (every 2 s).
    EXPECT_FALSE(helper->waitForFinished(4500));
    Send(*helper, EncodeControl(Command::Exit));
    ASSERT_TRUE(helper->waitForFinished(2000));
    EXPECT_TRUE(helper->readAllStandardOutput().isEmpty());
    const QByteArray log = helper->readAllStandardError();
    EXPECT_EQ(log.count("trying again every 2 s"), 1) << log.constData();
}

TEST_F(HelperControl, SigtermEndsItCleanly) {
    auto helper = Start();
    ASSERT_TRUE(WaitForLock(true));
    ::kill(pid_t(helper->processId()), SIGTERM);
    ASSERT_TRUE(helper->waitForFinished(2000));
    EXPECT_EQ(helper->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper->exitCode(), 0);
}

}  // namespace
}  // namespace audiorecord::test
