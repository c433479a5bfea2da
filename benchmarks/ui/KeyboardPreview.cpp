#include "KeyboardPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "controls/CustomControls.h"
#include "controls/DeviceKeyButtonUI.h"
#include "ui/UIlib.h"

namespace bench {

namespace {

constexpr int kPageWidth = 1000;
constexpr int kPageHeight = 320;
constexpr int kColumns = 23;
constexpr int kRows = 6;
constexpr int kKeys = 126;
constexpr int kKeyWidth = 38;
constexpr int kKeyHeight = 44;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

QRect KeyRect(int key) {
    const int col = key % kColumns, row = key / kColumns;
    return QRect(12 + col * 42, 20 + row * 48, kKeyWidth, kKeyHeight);
}

// A transparent picture of `width` x `height` skin pixels at `scale`,
// drawn by `draw` in skin pixels.
QImage Picture(int width, int height, int scale, const std::function<void(QPainter&)>& draw) {
    QImage img(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p);
    return img;
}

// The keyboard drawing: a dark body with a grey key cap per key.
QImage PagePicture(int scale) {
    return Picture(kPageWidth, kPageHeight, scale, [](QPainter& p) {
        p.setPen(QPen(QColor(0x32, 0x37, 0x42), 1.5));
        p.setBrush(QColor(0x1E, 0x21, 0x28));
        p.drawRoundedRect(QRectF(4, 8, kPageWidth - 8, kPageHeight - 16), 12, 12);
        p.setBrush(QColor(0x3A, 0x3F, 0x4A));
        for (int k = 0; k < kKeys; ++k)
            p.drawRoundedRect(QRectF(KeyRect(k)).adjusted(3, 3, -3, -3), 4, 4);
    });
}

// The light of one key: a soft glow around the cap, white with alpha.
QImage KeyLightPicture(int scale) {
    return Picture(kKeyWidth, kKeyHeight, scale, [](QPainter& p) {
        QRadialGradient g(QPointF(kKeyWidth / 2.0, kKeyHeight / 2.0), kKeyHeight / 1.6);
        g.setColorAt(0.0, QColor(255, 255, 255, 230));
        g.setColorAt(0.6, QColor(255, 255, 255, 140));
        g.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0, 0, kKeyWidth, kKeyHeight), 7, 7);
    });
}

// 192 rainbow colours as light words (red | blue << 8 | green << 16), as
// the light preview hands them out.
std::array<std::uint32_t, 192> Spectrum() {
    std::array<std::uint32_t, 192> s{};
    for (int i = 0; i < 192; ++i) {
        const QColor c = QColor::fromHsv(i * 360 / 192, 255, 255);
        s[std::size_t(i)] =
            std::uint32_t(c.red()) | std::uint32_t(c.blue()) << 8 | std::uint32_t(c.green()) << 16;
    }
    return s;
}

QString PageXml() {
    // As the main window holds a device page: a root, the page (its panel
    // colour and the keyboard picture) and the key buttons over it.
    QString xml = QStringLiteral(
                      "<Window size='%1,%2'><VerticalLayout name='root' bkcolor='#FF15171C'>"
                      "<SelectPanel name='kb_page' bkcolor='#FF1E2128' "
                      "bkimage=\"file='bench/keyboard.png'\">")
                      .arg(kPageWidth)
                      .arg(kPageHeight);
    for (int k = 0; k < kKeys; ++k) {
        const QRect r = KeyRect(k);
        xml += QStringLiteral(
                   "<DeviceKeyButton name='key_%1' float='true' pos='%2,%3,%4,%5' "
                   "lightimage=\"file='bench/key_light.png'\" "
                   "keysetimage=\"file='bench/key_light.png' fade='60'\"/>")
                   .arg(k)
                   .arg(r.left())
                   .arg(r.top())
                   .arg(r.right() + 1)
                   .arg(r.bottom() + 1);
    }
    xml += QStringLiteral("</SelectPanel></VerticalLayout></Window>");
    return xml;
}

// A window of the UI library showing the page; its tags are the main
// window's (custom controls by their tag).
class PreviewWnd : public ui::WindowImplBase {
public:
    QString GetSkinFile() const override { return PageXml(); }
    QString GetWindowClassName() const override { return QStringLiteral("PreviewWnd"); }
    ui::CControlUI* CreateControl(const QString& tag) override {
        return controls::CreateCustomControl(tag);
    }
};

// Counts the frames the window paints (one update request per frame).
class FrameCounter : public QObject {
public:
    int frames = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest)
            ++frames;
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

bool WritePreviewPictures(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("/bench"));
    bool ok = true;
    for (int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@2x");
        ok = ok &&
             PagePicture(scale).save(folder + QStringLiteral("/bench/keyboard%1.png").arg(suffix));
        ok = ok && KeyLightPicture(scale).save(
                       folder + QStringLiteral("/bench/key_light%1.png").arg(suffix));
    }
    return ok;
}

PreviewFigures RunKeyboardPreview(int dpi, double seconds, int pushHz, const QString& grabFile) {
    controls::RegisterCustomControls();
    PreviewWnd host;
    host.Create(nullptr, QStringLiteral("preview"), ui::UI_WNDSTYLE_FRAME);
    host.SetDPI(dpi);
    host.show();
    ui::CPaintManagerUI& pm = host.GetPaintManager();
    pm.UpdateLayout();
    // Under an X server the window paints only once it is mapped and exposed.
    QElapsedTimer exposing;
    exposing.start();
    while ((!host.windowHandle() || !host.windowHandle()->isExposed()) && exposing.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    std::vector<controls::CDeviceKeyButtonUI*> keys;
    for (int k = 0; k < kKeys; ++k)
        keys.push_back(static_cast<controls::CDeviceKeyButtonUI*>(
            pm.FindControl(QStringLiteral("key_%1").arg(k))));
    const auto spectrum = Spectrum();
    PreviewFigures figures;

    // The paint of one frame alone, back to back (warm caches): the floor
    // the paced preview pays 30 times a second.
    {
        std::vector<double> perFrame;
        for (int f = 0; f < 300; ++f) {
            for (int k = 0; k < kKeys; ++k)
                keys[std::size_t(k)]->SetKeyLight(
                    spectrum[std::size_t((k % kColumns) * 4 + f) % 192], 255, true);
            const double before = CpuSeconds();
            pm.GetFramePacer().Flush();
            QCoreApplication::processEvents();
            if (f >= 100)
                perFrame.push_back(CpuSeconds() - before);
        }
        std::sort(perFrame.begin(), perFrame.end());
        figures.frameMicros = perFrame[perFrame.size() / 2] * 1e6;
    }

    int tick = 0;
    QTimer driver;
    driver.setTimerType(Qt::PreciseTimer);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        ++tick;
        for (int k = 0; k < kKeys; ++k) {
            // A rainbow wave running across the keys.
            const std::uint32_t colour = spectrum[std::size_t((k % kColumns) * 4 + tick) % 192];
            keys[std::size_t(k)]->SetKeyLight(colour, 255, true);
        }
    });
    FrameCounter counter;
    host.installEventFilter(&counter);
    driver.start(1000 / pushHz);
    // Warm up (first paint, picture loading), then measure.
    {
        QEventLoop warm;
        QTimer::singleShot(500, &warm, &QEventLoop::quit);
        warm.exec();
    }
    counter.frames = 0;
    QElapsedTimer wall;
    const double cpu0 = CpuSeconds();
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = CpuSeconds() - cpu0;
    const double w = wall.nsecsElapsed() / 1e9;
    driver.stop();
    host.removeEventFilter(&counter);
    if (!grabFile.isEmpty())
        host.grab().save(grabFile);
    figures.fps = counter.frames / w;
    figures.cpuPercent = cpu / w * 100.0;
    return figures;
}

}  // namespace bench
