// The program from start to end, in this process and as real processes.
#include "MainWndFixture.h"

#include "app/Application.h"
#include "app/MainLanguage.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using namespace app;

namespace {
// Both the instance key and the bus service name carry the tag and this test process's id, so each
// test and each concurrent test run gets its own single-instance key and bus name. Power watching
// is off.
Application::Config TestConfig(const QString& tag) {
    Application::Config c;
    c.instanceKey =
        QStringLiteral("nuvaro-zr7-test-%1-%2").arg(tag).arg(QCoreApplication::applicationPid());
    c.serviceName =
        QStringLiteral("org.nuvaro.Zr7.App%1%2").arg(tag).arg(QCoreApplication::applicationPid());
    c.watchPower = false;
    return c;
}

QString ProgramPath() {
    // The program binary is looked up in the same folder as the test binary.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/nuvaro-zr7");
}

// An environment of its own for a real process: runtime, config and data
// folders in a temporary folder, offscreen, debug lines on.
QProcessEnvironment ProcessEnvironment(const QTemporaryDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each variable gets a subfolder named after itself, for example XDG_CONFIG_HOME becomes
    // <tmp>/XDG_CONFIG_HOME. The language test builds its settings.ini path on that naming.
    // Owner-only permissions suit the XDG rule that the runtime folder belongs to its user alone.
    for (const char* var : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"}) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(var);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(var), path);
    }
    // Offscreen rendering lets the child run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("NUVARO_DEBUG"), QStringLiteral("1"));
    return env;
}
}  // namespace

// The test passes only if the program ends through its own exit path before the 8 s guard fires.
// No worker may still be running when quit starts. The recorded start and shutdown steps must
// match the list exactly, so any reordering fails.
TEST(Application, StartsAndShutsDownInOrder) {
    Application program(TestConfig("order"));
    ASSERT_EQ(program.Start(), Application::StartResult::Running);
    CMainWnd* window = program.MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->SkinLoaded());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("NUVARO ZR7"));
    // Stays -1 unless aboutToQuit sees a destroyed window, so the later check for 0 also fails
    // when the window was never torn down.
    int runningAtQuit = -1;
    // Once shown by the first discovery pass, leave through the tray menu.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window->isVisible())
            return;
        // Stopped before posting, so the exit command is sent once even if the timer has ticked
        // again.
        poll.stop();
        platform::Post(window->GetHWND(), WM_MENU_COMMAND, StoreMenuRecord(QStringLiteral("exit")),
                       0);
    });
    // A context object for the connection, so it is dropped when this test ends. The lambda
    // captures locals by reference and must not run after they are gone.
    QObject scope;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &scope, [&] {
        if (program.MainWindow() && program.MainWindow()->Destroyed())
            runningAtQuit = program.MainWindow()->Workers().RunningCount();
    });
    poll.start(10);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::quit(); });
    guard.start(8000);
    EXPECT_EQ(program.Exec(), 0);
    // The single-shot guard is still active only if it has not fired, that is, the loop ended
    // before 8000 ms.
    EXPECT_TRUE(guard.isActive()) << "the program did not end by itself";
    EXPECT_EQ(runningAtQuit, 0);
    EXPECT_EQ(program.MainWindow(), nullptr);
    const QStringList expected = {"fonts",           "message",
                                  "single-instance", "resources",
                                  "guid-messages",   "bus",
                                  "window",          "loop",
                                  "window-deleted",  "resources-released",
                                  "bus-stopped",     "single-instance-closed",
                                  "fonts-unloaded"};
    EXPECT_EQ(program.Steps(), expected);
}

TEST(Application, SecondStartInTheSameSessionBringsTheFirstForward) {
    Application first(TestConfig("second"));
    ASSERT_EQ(first.Start(), Application::StartResult::Running);
    // Let the first window finish its start and hide.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return first.MainWindow()->WindowInitDone(); }));
    // Hidden first, so its becoming visible again shows that the second start brought it forward.
    first.MainWindow()->hide();
    // The tag stays the same, so the instance key is the same and the second start meets the
    // first. Only the bus service name gets a suffix.
    Application::Config c = TestConfig("second");
    c.serviceName += QStringLiteral("b");
    Application second(c);
    EXPECT_EQ(second.Start(), Application::StartResult::SecondInstance);
    EXPECT_EQ(second.MainWindow(), nullptr);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return first.MainWindow()->isVisible(); }));
    // Called directly, because no Exec loop ran to shut the program down.
    first.Shutdown();
}

TEST(ApplicationProcess, SecondProcessExitsZeroAndTheFirstComesForward) {
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QProcessEnvironment env = ProcessEnvironment(dir);
    QProcess first;
    first.setProcessEnvironment(env);
    // Merged channels put stdout and stderr in one stream, so waitFor sees every debug line.
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(ProgramPath(), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    QByteArray out;
    // Reads in 20 ms slices for up to 8000 ms. The text is appended to `out`, and each call
    // searches everything read so far.
    auto waitFor = [&](const QByteArray& text) {
        return testsupport::SpinUntil(
            [&] {
                first.waitForReadyRead(20);
                out += first.readAll();
                return out.contains(text);
            },
            std::chrono::milliseconds(8000));
    };
    // Up and shown by its first discovery pass (lParam 0).
    ASSERT_TRUE(waitFor(QStringLiteral("0d0d").toUtf8())) << out.toStdString();

    QProcess second;
    // It shares the first one's environment, so both use the same temporary runtime, config and
    // data folders.
    second.setProcessEnvironment(env);
    // An option that is not the program's own still leads to exit code 0. A malformed own option
    // such as --dpi=100 gives 2 instead.
    second.start(ProgramPath(), {QStringLiteral("--some-launcher-option")});
    ASSERT_TRUE(second.waitForFinished(8000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The first one got the request of the second (lParam 1).
    EXPECT_TRUE(waitFor(QStringLiteral("0d1d").toUtf8())) << out.toStdString();
    first.terminate();
    first.waitForFinished(5000);
}

// Where the skin puts the title text and the no-device picture, in the
// window's pixels at `dpi`: from the same skin laid out in this process.
struct Landmarks {
    QRect title, picture;
};
// Lays the skin out in this process with discovery and power watching off and the DPI forced. It
// waits until the init is done and no DPI timer is pending, so the positions reflect the forced
// DPI. The rectangles are copied out before the stack window is destroyed on return.
Landmarks LandmarksAt(int dpi) {
    ui::CPaintManagerUI::SetInstance(platform::InstanceFolder());
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    ui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
    app::RegisterCustomControls();
    CMainWnd::Options o;
    o.startDiscovery = false;
    o.watchPower = false;
    o.forcedDpi = dpi;
    o.quit = [] {};
    CMainWnd window(o);
    window.Create(nullptr, QStringLiteral("NUVARO ZR7"), ui::UI_WNDSTYLE_FRAME, 0, 0, 800, 572);
    EXPECT_TRUE(testsupport::SpinUntil(
        [&] { return window.WindowInitDone() && !window.HasTimer(kTimerApplyDpi); }));
    // Lays the page out once more so that GetPos returns the final rectangles.
    window.GetPaintManager().UpdateLayout();
    return {window.FindControl(QStringLiteral("title_text"))->GetPos(),
            window.FindControl(QStringLiteral("nodevice_picture"))->GetPos()};
}

// Pixels of `rect` (window coordinates, scaled to the image) unlike `bg`.
int PixelsUnlike(const QImage& image, const QRect& rect, qreal scale, QRgb bg, int minDistance) {
    // Position and size are both multiplied by the scale. At scale 2, a rect at (10,20) of 30x40
    // becomes (20,40) of 60x80 in image pixels.
    const QRect r(QPointF(rect.topLeft()) .toPoint() * scale, rect.size() * scale);
    int count = 0;
    // The bounds are inclusive, because QRect's bottom() and right() are the last row and column.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The sum of absolute channel differences, from 0 to 765. White against the title
            // background (0x1A,0x1D,0x23) gives 229+226+220 = 675.
            const int d = std::abs(qRed(p) - qRed(bg)) + std::abs(qGreen(p) - qGreen(bg)) +
                          std::abs(qBlue(p) - qBlue(bg));
            if (d >= minDistance)
                ++count;
        }
    return count;
}

TEST(ApplicationProcess, ScreenshotsShowTheTitleAndTheNoDevicePicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outDir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(outDir);
    struct Case {
        const char* dpi;
        const char* language;
        int scaleFactor;  // QT_SCALE_FACTOR: a 200 % desktop
        QSize size;
    } cases[] = {{"96", "en_US", 1, {1000, 640}},  {"144", "en_US", 1, {1500, 960}},
                 {"96", "zh_CN", 1, {1000, 640}},  {"144", "zh_CN", 1, {1500, 960}},
                 {"96", "en_US", 2, {2000, 1280}}, {"144", "zh_CN", 2, {3000, 1920}}};
    // Reference positions are computed once per DPI in this process and compared against the
    // child's screenshot.
    const Landmarks at96 = LandmarksAt(96), at144 = LandmarksAt(144);
    for (const Case& c : cases) {
        // For example, main-en_US-96-x2.png for the case at 96 DPI with scale 2.
        const QString file = QStringLiteral("%1/main-%2-%3%4.png")
                                 .arg(outDir, c.language, c.dpi,
                                      c.scaleFactor > 1 ? QStringLiteral("-x2") : QString());
        // Removed first, so a screenshot left from an earlier run cannot pass.
        QFile::remove(file);
        QProcess p;
        QProcessEnvironment env = ProcessEnvironment(dir);
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(c.scaleFactor));
        p.setProcessEnvironment(env);
        p.start(ProgramPath(), {QStringLiteral("--screenshot"), file, QStringLiteral("--dpi"),
                                c.dpi, QStringLiteral("--language"), c.language});
        ASSERT_TRUE(p.waitForFinished(15000)) << file.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        EXPECT_EQ(image.size(), c.size) << file.toStdString();
        // Only 96 and 144 occur, and any DPI other than "96" uses the 144 positions.
        const Landmarks& at = QByteArray(c.dpi) == "96" ? at96 : at144;
        // The product name in light text on the title bar...
        const int title = PixelsUnlike(image, at.title, c.scaleFactor, qRgb(0x1A, 0x1D, 0x23), 300);
        // More than four bright pixels per image row of the title. A 20-pixel-high title at scale
        // 2 needs over 160.
        EXPECT_GT(title, at.title.height() * c.scaleFactor * 4) << file.toStdString();
        // ...and the no-device picture drawn where the skin puts it.
        const int picture =
            PixelsUnlike(image, at.picture, c.scaleFactor, qRgb(0x15, 0x17, 0x1C), 24);
        const int area = at.picture.width() * at.picture.height() * c.scaleFactor * c.scaleFactor;
        // The count must lie strictly between a fifth of the area and the whole area. For a 100x80
        // picture at scale 1, that is over 1600 and under 8000, so some of it must still match the
        // background.
        EXPECT_GT(picture, area / 5) << file.toStdString();
        EXPECT_LT(picture, area) << file.toStdString();
    }
}

// A fresh user gets the desktop's language and nothing is stored until the
// user picks one; a stored choice wins over the desktop's.
TEST(ApplicationProcess, FirstStartSpeaksTheDesktopsLanguageAndStoresNothing) {
    const auto list = ReadLanguageList(LanguageListPath());
    // The stored value is the zh_CN entry's id from the language list, not its index.
    const int zh = FindLanguageIndex(QStringLiteral("zh_CN"));
    ASSERT_GE(zh, 0);
    struct Case {
        const char* lang;
        int stored;  // a stored "LANGUAGE" value, 0: none
        const char* shown;
    } cases[] = {{"en_US.UTF-8", 0, "en_US"},
                 {"zh_CN.UTF-8", 0, "zh_CN"},
                 {"de_DE.UTF-8", 0, "en_US"},
                 {"en_US.UTF-8", list[std::size_t(zh)].id, "zh_CN"}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment env = ProcessEnvironment(dir);
        // These variables take precedence over LANG in POSIX locale lookup, so they are removed to
        // let LANG alone decide. An unsupported de_DE falls back to en_US.
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(var));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        // The path follows the XDG_CONFIG_HOME subfolder made by ProcessEnvironment.
        const QString settings =
            dir.path() + QStringLiteral("/XDG_CONFIG_HOME/NUVARO ZR7/settings.ini");
        if (c.stored) {
            QDir().mkpath(QFileInfo(settings).absolutePath());
            QFile f(settings);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[General]\nLANGUAGE=%1\n").arg(c.stored).toUtf8());
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Screenshot mode lets the process end by itself once the picture is written.
        p.start(ProgramPath(), {QStringLiteral("--screenshot"), dir.path() + QStringLiteral("/s.png")});
        ASSERT_TRUE(p.waitForFinished(15000)) << c.lang;
        const QByteArray out = p.readAll();
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("language " + QByteArray(c.shown)))
            << c.lang << " " << c.stored << ": " << out.toStdString();
        QFile f(settings);
        // A missing file reads as empty, which satisfies the check that nothing was stored.
        const QByteArray stored = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (c.stored)
            EXPECT_TRUE(stored.contains(QByteArray::number(c.stored))) << c.lang;
        else
            EXPECT_FALSE(stored.contains("LANGUAGE")) << c.lang;
    }
}

TEST(ApplicationProcess, BadOwnOptionGivesAnErrorAndHelpExitsZero) {
    QProcess p;
    // No display needed for either.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(ProgramPath(), {QStringLiteral("--dpi=100")});
    ASSERT_TRUE(p.waitForFinished(5000));
    // Exit code 2 means a rejected option, and the message names it.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("--dpi"));
    // An unknown language is an error that lists the known ones.
    p.start(ProgramPath(), {QStringLiteral("--language"), QStringLiteral("xx_XX")});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 2);
    const QByteArray error = p.readAllStandardError();
    EXPECT_TRUE(error.contains("en_US") && error.contains("zh_CN")) << error.toStdString();
    p.start(ProgramPath(), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("--simulate"));
}
