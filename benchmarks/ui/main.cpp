// UI library figures:
//  1. building a tree of 600 controls from XML and laying it out (ms);
//  2. the keyboard preview: a page picture with 126 key buttons whose tinted
//     light pictures change every frame, at 96 and 144 DPI, offscreen and
//     under Xvfb. One line per case:
//       keyboard preview <dpi> dpi <platform>: <fps> fps, <cpu> % of one core
//     and the CPU time of one frame painted alone (warm caches):
//       keyboard preview frame <dpi> dpi <platform>: <us> us per frame, <us> us per key
//
//  3. the keyboard page in the real main window (generated page, virtual
//     keyboard, its engine and light thread, effect 1 colourful at speed 4):
//       preview keyboard page: <fps> frames/s shown, N.N % of one core
//       preview keyboard page 192 dpi: ..., N.N % of one core
//       preview all pages: ..., N.N % of one core   (every device page built)
//       preview hidden: N.N % of one core            (window in the tray)
//
//   nuvaro-bench-ui [--seconds N] [--grab FOLDER] [--only-preview] [--only-page]
// --grab saves the last frame of each preview case as a PNG there.
// The Xvfb cases run in a child process under `xvfb-run -a` (skipped with a
// note when it is not installed).
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "KeyboardPagePreview.h"
#include "KeyboardPreview.h"
#include "ui/UIlib.h"

namespace {

QString TreeXml() {
    // 20 rows × (1 row layout + 1 label + 28 assorted controls) = 600 controls.
    QString xml =
        QStringLiteral("<Window size='1000,640'><VerticalLayout name='root' vscrollbar='true'>");
    for (int r = 0; r < 20; ++r) {
        xml += QStringLiteral("<HorizontalLayout height='30' childpadding='2'>");
        xml += QStringLiteral("<Label text='row %1' width='60'/>").arg(r);
        for (int c = 0; c < 28; ++c) {
            switch (c % 4) {
                case 0:
                    xml += QStringLiteral(
                               "<Button name='b%1_%2' text='B' bkcolor='#FF272B34' "
                               "hotbkcolor='#FF323742' borderround='8,8'/>")
                               .arg(r)
                               .arg(c);
                    break;
                case 1:
                    xml +=
                        QStringLiteral("<Option group='g%1' text='O' selectedbkcolor='#FF19C6E6'/>")
                            .arg(r);
                    break;
                case 2:
                    xml += QStringLiteral("<Label text='L%1' align='center'/>").arg(c);
                    break;
                default:
                    xml += QStringLiteral("<Control bkcolor='#FF1E2128' padding='1,1,1,1'/>");
            }
        }
        xml += QStringLiteral("</HorizontalLayout>");
    }
    xml += QStringLiteral("</VerticalLayout></Window>");
    return xml;
}

void BenchBuild() {
    const QString xml = TreeXml();
    std::vector<double> times;
    int controls = 0;
    for (int i = 0; i < 15; ++i) {
        QWidget host;
        host.resize(1000, 640);
        ui::CPaintManagerUI pm;
        pm.Init(&host);
        QElapsedTimer t;
        t.start();
        ui::CDialogBuilder builder;
        ui::CControlUI* root = builder.Create(xml, QString(), nullptr, &pm);
        pm.AttachDialog(root);
        pm.UpdateLayout();
        times.push_back(t.nsecsElapsed() / 1e6);
        controls = static_cast<int>(root->findChildren<ui::CControlUI*>().size()) + 1;
        delete root;
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "build+layout of %d controls: median %.2f ms, best %.2f ms, worst %.2f ms (goal < 50 ms)\n",
        controls, times[times.size() / 2], times.front(), times.back());
}

// The wired devices' light tick: new colours every 10 ms; the library
// paints them as paced frames.
constexpr int kLightTickHz = 100;

// The preview cases on this process's platform.
void BenchPreview(double seconds, const QString& grabFolder) {
    QTemporaryDir skin;
    if (!skin.isValid() || !bench::WritePreviewPictures(skin.path())) {
        std::printf("keyboard preview: cannot write the pictures\n");
        return;
    }
    ui::CPaintManagerUI::SetResourcePath(skin.path());
    const QString platform = QGuiApplication::platformName() == QLatin1String("xcb")
                                 ? QStringLiteral("Xvfb")
                                 : QGuiApplication::platformName();
    for (int dpi : {96, 144}) {
        const bench::PreviewFigures f = bench::RunKeyboardPreview(
            dpi, seconds, kLightTickHz,
            grabFolder.isEmpty() ? QString()
                                 : QStringLiteral("%1/keyboard-preview-%2-%3.png")
                                       .arg(grabFolder, platform)
                                       .arg(dpi));
        std::printf("keyboard preview %d dpi %s: %.1f fps, %.1f %% of one core\n", dpi,
                    qPrintable(platform), f.fps, f.cpuPercent);
        std::printf("keyboard preview frame %d dpi %s: %.0f us per frame, %.1f us per key\n", dpi,
                    qPrintable(platform), f.frameMicros, f.frameMicros / 126);
        std::fflush(stdout);
    }
}

// The same cases under Xvfb, in a child process.
void BenchPreviewUnderXvfb(const QString& self, double seconds, const QString& grabFolder) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        std::printf("keyboard preview under Xvfb: skipped (xvfb-run is not installed)\n");
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 1920x1080x24"), self,
                          QStringLiteral("--only-preview"), QStringLiteral("--seconds"),
                          QString::number(seconds), QStringLiteral("--grab"), grabFolder});
    if (!child.waitForFinished(int(seconds * 4000) + 30000))
        std::printf("keyboard preview under Xvfb: did not finish\n");
}

// The keyboard page cases, with user files in a home folder of their own.
void BenchPagePreview(double seconds) {
    if (!bench::PreparePagePreview()) {
        std::printf("preview keyboard page: the skin could not be loaded\n");
        return;
    }
    struct Case {
        const char* label;
        int dpi;
        bool allPages;
    } cases[] = {{"preview keyboard page", 96, false},
                 {"preview keyboard page 192 dpi", 192, false},
                 {"preview all pages", 96, true}};
    double hidden = -1;
    for (const Case& c : cases) {
        const bench::PagePreviewFigures f =
            bench::RunKeyboardPagePreview(c.dpi, c.allPages, seconds);
        if (!f.ok) {
            std::printf("%s: the keyboard did not come up\n", c.label);
            continue;
        }
        std::printf("%s: %.1f frames/s shown, %.1f %% of one core\n", c.label, f.previewFps,
                    f.shownCpuPercent);
        std::printf(
            "%s, what was done: %.1f light frames copied/s, %.0f lights repainted per "
            "frame, %.1f key panel paints/s, %.1f tinted pictures and %.1f rounded shapes made/s\n",
            c.label, f.copiesPerSecond, f.repaintsPerFrame, f.panelPaintsPerSecond,
            f.tintMissesPerSecond, f.shapeMissesPerSecond);
        std::printf(
            "%s, one frame alone: %.0f us of the UI thread; UI thread while shown: %.1f "
            "%% of one core\n",
            c.label, f.frameMicros, f.shownUiThreadPercent);
        // The same process with the window in the tray runs every device
        // and timer but no preview: the difference is what the preview costs.
        std::printf("%s, above the window in the tray (%.1f %%): %.1f %% of one core\n", c.label,
                    f.hiddenCpuPercent, std::max(0.0, f.shownCpuPercent - f.hiddenCpuPercent));
        std::fflush(stdout);
        if (hidden < 0)
            hidden = f.hiddenCpuPercent;
    }
    if (hidden >= 0)
        std::printf("preview hidden: %.1f %% of one core\n", hidden);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    bool onlyPreview = false;
    bool onlyPage = false;
    QString grabFolder;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::max(1.0, QByteArray(argv[++i]).toDouble());
        else if (a == "--grab" && i + 1 < argc)
            grabFolder = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--only-preview")
            onlyPreview = true;
        else if (a == "--only-page")
            onlyPage = true;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The page cases keep their profiles away from the user's.
    QTemporaryDir home;
    if (home.isValid()) {
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
    }
    QApplication app(argc, argv);
    if (onlyPage) {
        BenchPagePreview(seconds);
        return 0;
    }
    if (onlyPreview) {
        BenchPreview(seconds, grabFolder);
        return 0;
    }
    BenchBuild();
    BenchPreview(seconds, grabFolder);
    BenchPreviewUnderXvfb(QCoreApplication::applicationFilePath(), seconds, grabFolder);
    BenchPagePreview(seconds);
    return 0;
}
