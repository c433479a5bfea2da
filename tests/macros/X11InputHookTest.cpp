// The X11 backend against a real X server (Xvfb) that the test starts:
// keys through XTEST by exact key code, keys and buttons through xdotool,
// input during another client's grab, a refused key code set and a server
// that dies mid-capture.
#include "HookTestSupport.h"
#include "TestSupport.h"
#include "macros/X11InputHook.h"
#include "profiles/KeyCodeTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <mutex>

// Xlib last: its macros (Status, Bool) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

using macros::InputEvent;
using testsupport::SpinUntil;

namespace {

// A private X server on a free display number.
class XServer {
public:
    // Tries up to 50 display numbers in a row, starting at 100 plus the process id modulo 300 so
    // that parallel test processes tend to pick different ones; a pid of 12345 starts at :145.
    // Returns false without Xvfb, when a start times out or after all 50 numbers fail; extraArgs
    // go after the fixed server arguments.
    bool Start(const QStringList& extraArgs = {}) {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return false;
        for (int n = 100 + getpid() % 300, tries = 0; tries < 50; ++n, ++tries) {
            // A lock file means some server already holds that number, so it is skipped without
            // starting anything.
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            name = QStringLiteral(":%1").arg(n);
            // The server ends with the test, also when the test crashes.
            process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
            process.start("Xvfb", QStringList{name, "-noreset", "-nolisten", "tcp", "-screen", "0",
                                              "1280x800x24"} +
                                      extraArgs);
            if (!process.waitForStarted(3000))
                return false;
            const QByteArray display = name.toLocal8Bit();
            // The wait ends either when a client can connect or when Xvfb has exited, for instance
            // because the number was taken after the lock check. The Running test afterwards tells
            // the two apart, and a server that exited or never became ready is killed before the
            // next number is tried.
            if (SpinUntil(
                    [&] {
                        if (process.state() != QProcess::Running)
                            return true;
                        if (Display* d = XOpenDisplay(display.constData())) {
                            XCloseDisplay(d);
                            return true;
                        }
                        return false;
                    },
                    std::chrono::milliseconds(5000)) &&
                process.state() == QProcess::Running)
                return true;
            process.kill();
            process.waitForFinished();
        }
        return false;
    }
    // Ends the server as a crash would.
    void Kill() {
        process.kill();
        process.waitForFinished(3000);
    }
    ~XServer() {
        // The server is asked to end first and is killed only if it is still running after three
        // seconds.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                Kill();
        }
        // A killed server leaves its lock and socket behind.
        if (!name.isEmpty()) {
            // name.mid(1) drops the leading colon, so ":145" removes /tmp/.X145-lock and
            // /tmp/.X11-unix/X145.
            QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(name.mid(1)));
            QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(name.mid(1)));
        }
    }
    // Runs a program against this server; true when it exits 0.
    bool Run(const QString& program, const QStringList& args) const {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name);
        p.setProcessEnvironment(env);
        p.start(program, args);
        // A run that outlasts ten seconds, crashes or exits nonzero counts as a failure.
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    QString name;
    QProcess process;
};

// Renders events as one string such as "key 30 down; button 272 up at 100,200; ". Tests compare it
// exactly and print it on failure, and times are left out.
std::string Describe(const std::vector<InputEvent>& events) {
    std::string s;
    for (const InputEvent& e : events) {
        s += e.kind == InputEvent::Kind::Key ? "key " : "button ";
        s += std::to_string(e.code) + (e.down ? " down" : " up");
        if (e.hasPosition)
            s += " at " + std::to_string(e.x) + "," + std::to_string(e.y);
        s += "; ";
    }
    return s;
}

class X11InputHookTest : public ::testing::Test {
protected:
    // One server serves every test of the fixture; if it cannot start, server stays null and SetUp
    // skips each test.
    static void SetUpTestSuite() {
        server = new XServer;
        if (!server->Start()) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server)
            GTEST_SKIP() << "Xvfb could not be started";
        // Each test gets its own hook and event sink on the shared display, plus a client
        // connection that injects input through XTEST.
        hook = std::make_unique<macros::X11InputHook>(server->name);
        const macros::HookStartResult started = hook->Start(sink.Callback());
        ASSERT_TRUE(started.ok()) << started.reason.toStdString();
        client = XOpenDisplay(server->name.toLocal8Bit().constData());
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        // Both are checked because SetUp may have skipped or failed before creating them.
        if (hook)
            hook->Stop();
        if (client)
            XCloseDisplay(client);
    }
    bool Xdotool(const QStringList& args) { return server->Run("xdotool", args); }

    static XServer* server;
    hooktest::EventSink sink;
    std::unique_ptr<macros::X11InputHook> hook;
    Display* client = nullptr;
};
XServer* X11InputHookTest::server = nullptr;

}  // namespace

TEST_F(X11InputHookTest, EveryRecordableKeyArrivesByItsExactKeyCode) {
    const auto& table = profiles::KeyCodeTable();
    std::vector<InputEvent> expected;
    for (int row = 0; row < profiles::kRecordableKeyRowCount; ++row) {
        // X key codes here are the Linux code plus 8, so a row with Linux code 30 is sent as X key
        // code 38 and must arrive as 30.
        const unsigned keycode = table[row].linuxCode + 8u;
        XTestFakeKeyEvent(client, keycode, True, CurrentTime);
        XTestFakeKeyEvent(client, keycode, False, CurrentTime);
        for (bool down : {true, false}) {
            InputEvent e;
            e.code = table[row].linuxCode;
            e.down = down;
            expected.push_back(e);
        }
    }
    // XSync sends the queued fake events and waits until the server has handled them.
    XSync(client, False);
    ASSERT_TRUE(
        SpinUntil([&] { return sink.Size() >= expected.size(); }, std::chrono::milliseconds(5000)))
        << sink.Size();
    std::vector<InputEvent> got = sink.Take();
    // The subtraction is unsigned, so a time that goes backwards wraps to a huge value and fails
    // the check. The times are then zeroed so that the comparison with expected does not depend on
    // when the events happened.
    std::uint32_t previous = got.front().timeMs;
    for (InputEvent& e : got) {
        EXPECT_LE(e.timeMs - previous, 5000u);  // times move forward on one clock
        previous = e.timeMs;
        e.timeMs = 0;
    }
    EXPECT_EQ(got, expected) << Describe(got);
}

TEST_F(X11InputHookTest, XdotoolKeysAndButtonsWithPositions) {
    // Plain keys only: xdotool adds modifiers of its own to some keys.
    ASSERT_TRUE(Xdotool({"key", "a", "z", "Return", "F1", "F12"}));
    ASSERT_TRUE(Xdotool({"mousemove", "100", "200", "click", "1", "click", "3"}));
    // 1279,5 is the last column of the 1280-pixel-wide screen, so this checks that a position at
    // the right edge is reported as it is.
    ASSERT_TRUE(Xdotool({"mousemove", "1279", "5", "click", "8", "click", "9"}));
    // 18 is 5 keys and 4 clicks, each a press and a release.
    ASSERT_TRUE(SpinUntil([&] { return sink.Size() >= 18; }, std::chrono::milliseconds(5000)));
    // The predicate is always false, so this is a plain 100 ms pause: any events beyond the 18,
    // such as added modifiers, end up in Take and fail the exact comparison.
    SpinUntil([] { return false; }, std::chrono::milliseconds(100));
    const std::vector<InputEvent> got = sink.Take();
    // The expected codes are Linux input codes: "a" is 30 (KEY_A), Return 28 and F12 88, X buttons
    // 1 and 3 are 272 and 273 (BTN_LEFT, BTN_RIGHT), and X buttons 8 and 9 arrive as 275 and 276.
    EXPECT_EQ(Describe(got),
              "key 30 down; key 30 up; key 44 down; key 44 up; key 28 down; key 28 up; "
              "key 59 down; key 59 up; key 88 down; key 88 up; "
              "button 272 down at 100,200; button 272 up at 100,200; "
              "button 273 down at 100,200; button 273 up at 100,200; "
              "button 275 down at 1279,5; button 275 up at 1279,5; "
              "button 276 down at 1279,5; button 276 up at 1279,5; ");
}

TEST_F(X11InputHookTest, InputArrivesWhileAnotherClientHoldsAGrab) {
    Display* grabber = XOpenDisplay(server->name.toLocal8Bit().constData());
    ASSERT_NE(grabber, nullptr);
    const Window root = DefaultRootWindow(grabber);
    // The grabber takes both the pointer and the keyboard on the root window, which sends their
    // events to it alone; the hook must still see the input.
    ASSERT_EQ(XGrabPointer(grabber, root, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    ASSERT_EQ(XGrabKeyboard(grabber, root, False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    // XSync makes sure both grabs are in force before xdotool sends anything.
    XSync(grabber, False);
    ASSERT_TRUE(Xdotool({"mousemove", "10", "20", "click", "1"}));
    ASSERT_TRUE(Xdotool({"key", "b"}));
    ASSERT_TRUE(SpinUntil([&] { return sink.Size() >= 4; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(Describe(sink.Take()),
              "button 272 down at 10,20; button 272 up at 10,20; key 48 down; key 48 up; ");
    XCloseDisplay(grabber);
}

TEST(X11InputHookRefusals, UnknownDisplayForeignKeyCodesAndALostServer) {
    // The test expects no server on :9999, so the start is refused as having no display and the
    // hook does not run.
    macros::X11InputHook nowhere(":9999");
    EXPECT_EQ(nowhere.Start([](const InputEvent&) {}).textId, macros::kTextNoDisplay);
    EXPECT_FALSE(nowhere.IsRunning());

    // A server whose key codes are not the Linux ones plus 8: its XKB rules
    // pick the "xfree86" key codes.
    QTemporaryDir xkb;
    // The shipped XKB parts are linked into a private XKB directory whose only own file is
    // rules/evdev, written below, which makes every model use the xfree86 key codes.
    for (const char* part : {"keycodes", "types", "compat", "symbols", "geometry"})
        ASSERT_TRUE(
            QFile::link(QStringLiteral("/usr/share/X11/xkb/") + part, xkb.path() + "/" + part));
    ASSERT_TRUE(QDir(xkb.path()).mkdir("rules"));
    QFile rules(xkb.path() + "/rules/evdev");
    ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
    rules.write(
        "! model = keycodes\n  * = xfree86\n! model = geometry\n  * = pc(pc105)\n"
        "! model layout = symbols\n  * * = pc+%l\n! model = types\n  * = complete\n"
        "! model = compat\n  * = complete\n");
    rules.close();
    {
        // The block ends the foreign server before the next one starts.
        XServer foreignServer;
        // GTEST_SKIP here returns from the whole test, so the part about a lost server below is
        // skipped as well.
        if (!foreignServer.Start({"-xkbdir", xkb.path()}))
            GTEST_SKIP() << "Xvfb could not be started";
        macros::X11InputHook foreign(foreignServer.name);
        const macros::HookStartResult r = foreign.Start([](const InputEvent&) {});
        EXPECT_EQ(r.textId, macros::kTextKeycodes);
        EXPECT_TRUE(r.reason.contains("xfree86")) << r.reason.toStdString();
        EXPECT_FALSE(foreign.IsRunning());
    }

    XServer server;
    ASSERT_TRUE(server.Start());
    // The server goes away during a capture: the capture ends, the
    // program does not.
    macros::X11InputHook hook(server.name);
    const macros::HookStartResult started = hook.Start([](const InputEvent&) {});
    ASSERT_TRUE(started.ok()) << started.reason.toStdString();
    EXPECT_TRUE(hook.IsRunning());
    // Kill ends the server abruptly; the hook must notice this on its own and stop running within
    // five seconds, before Stop is called.
    server.Kill();
    EXPECT_TRUE(SpinUntil([&] { return !hook.IsRunning(); }, std::chrono::milliseconds(5000)));
    hook.Stop();
    // And a new start on the dead display is a plain refusal.
    EXPECT_EQ(hook.Start([](const InputEvent&) {}).textId, macros::kTextNoDisplay);
}

TEST_F(X11InputHookTest, StopDuringAFloodReturnsAndNothingFollows) {
    // Tens of thousands of key events queued at the server, then a stop.
    for (int i = 0; i < 20000; ++i)
        XTestFakeKeyEvent(client, 38 + (i / 2) % 10, i % 2 == 0, CurrentTime);
    // The loop above presses on even i and releases on odd i, cycling X key codes 38 to 47: i=0
    // presses 38, i=1 releases it, i=2 presses 39. XFlush only sends the requests without waiting,
    // so the flood is still being delivered as the test goes on.
    XFlush(client);
    // Waiting for more than 100 events makes sure the stop happens while events are still
    // arriving.
    ASSERT_TRUE(SpinUntil([&] { return sink.Size() > 100; }, std::chrono::milliseconds(5000)));
    QElapsedTimer timer;
    timer.start();
    hook->Stop();
    std::printf("x11 stop during a flood: %lld ms after %zu events\n",
                static_cast<long long>(timer.elapsed()), sink.Size());
    EXPECT_FALSE(hook->IsRunning());
    const std::size_t atStop = sink.Size();
    // After the stop, XSync lets the server finish any fakes still queued and the 100 ms pause
    // leaves time for late deliveries; the count must not grow.
    XSync(client, False);
    SpinUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(sink.Size(), atStop);
}
