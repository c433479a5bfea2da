/*
 * Runs the zr7ctl program built beside the tests as a child process and checks its record command.
 * A named pipe in a temporary input directory is read as the device node event0. Raw kernel input
 * events written into it must come out on stdout as one JSON step per line, after a backend line.
 * Bad arguments or an unusable backend must give an exit code and a reason on stderr, with nothing
 * on stdout.
 */
#include "HookTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using hooktest::KernelEvent;

namespace {

QString Zr7ctl() {
    return QCoreApplication::applicationDirPath() + "/zr7ctl";
}

}  // namespace

TEST(Zr7ctlRecordTest, PrintsTheBackendThenTheRecordedSteps) {
    QTemporaryDir dir;
    const QByteArray node = (dir.path() + "/event0").toLocal8Bit();
    // With a FIFO as event0, the test decides the moment the events are handed over.
    ASSERT_EQ(::mkfifo(node.constData(), 0600), 0);
    QProcess p;
    p.start(Zr7ctl(),
            {"record", "--backend", "evdev", "--input-dir", dir.path(), "--seconds", "1"});
    ASSERT_TRUE(p.waitForStarted());
    // The backend line comes first. The pipe is opened only after it, because opening a FIFO for
    // writing without blocking fails while no reader holds it open.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return p.canReadLine(); }));
    EXPECT_EQ(p.readLine(), "backend: evdev\n");
    const int fd = ::open(node.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const input_event events[] = {
        KernelEvent(EV_KEY, KEY_LEFTCTRL, 1, 10, 0),
        KernelEvent(EV_SYN, SYN_REPORT, 0, 10, 0),
        KernelEvent(EV_KEY, KEY_C, 1, 10, 80000),
        KernelEvent(EV_SYN, SYN_REPORT, 0, 10, 80000),
        KernelEvent(EV_KEY, KEY_C, 2, 10, 300000),
        KernelEvent(EV_SYN, SYN_REPORT, 0, 10, 300000),
        KernelEvent(EV_KEY, KEY_C, 0, 10, 400000),
        KernelEvent(EV_SYN, SYN_REPORT, 0, 10, 400000),
        KernelEvent(EV_KEY, KEY_LEFTCTRL, 0, 10, 450000),
        KernelEvent(EV_SYN, SYN_REPORT, 0, 10, 450000),
        KernelEvent(EV_KEY, BTN_RIGHT, 1, 80, 0),
        KernelEvent(EV_SYN, SYN_REPORT, 0, 80, 0),
        KernelEvent(EV_KEY, BTN_RIGHT, 0, 80, 30000),
        KernelEvent(EV_SYN, SYN_REPORT, 0, 80, 30000),
    };
    ASSERT_EQ(::write(fd, events, sizeof events), static_cast<ssize_t>(sizeof events));
    ASSERT_TRUE(p.waitForFinished(10000));
    ::close(fd);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Reading the last two KernelEvent arguments as seconds and microseconds, each Delay is the
    // gap to the next step. C down at 10.08 s to C up at 10.40 s gives 320, and the auto-repeat
    // (value 2) makes no step. Ctrl up at 10.45 s to the right button at 80 s is 69550 ms, which
    // shows as 65535, and the last step gets 0.
    EXPECT_EQ(p.readAllStandardOutput(),
              "{\"Action\":\"down\",\"Button\":1,\"Delay\":\"80\",\"Type\":9}\n"
              "{\"Action\":\"down\",\"Button\":6,\"Delay\":\"320\",\"Type\":10}\n"
              "{\"Action\":\"up\",\"Button\":6,\"Delay\":\"50\",\"Type\":10}\n"
              "{\"Action\":\"up\",\"Button\":1,\"Delay\":\"65535\",\"Type\":9}\n"
              "{\"Action\":\"down\",\"Button\":2,\"Delay\":\"30\",\"Type\":1}\n"
              "{\"Action\":\"up\",\"Button\":2,\"Delay\":\"0\",\"Type\":1}\n");
}

TEST(Zr7ctlRecordTest, ARefusalSaysWhyAndExitsOne) {
    QTemporaryDir dir;
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    // Refusals at run time exit 1: no readable node in the empty directory, or an unknown backend.
    // Malformed arguments exit 2.
    const Case kCases[] = {
        {{"record", "--backend", "evdev", "--input-dir", dir.path()}, 1, "can be read"},
        {{"record", "--backend", "joystick"}, 1, "no input backend \"joystick\""},
        {{"record", "--seconds", "0"}, 2, "bad --seconds"},
        {{"record", "--input-dir"}, 2, "needs a value"},
    };
    for (const Case& c : kCases) {
        QProcess p;
        p.start(Zr7ctl(), c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
        // A refusal writes nothing to stdout.
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}
