// Animated looks: repaints paced into frames (at most 30 a second, none
// while the window or the control cannot be seen), and pictures drawn from
// ready copies (scaled, tinted, composed with an opaque colour) that a
// repaint only blends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include "TestSupport.h"
#include "UiTestSupport.h"

using namespace ui;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Installs itself as the widget's event filter, so each event the widget gets passes through
    // eventFilter first.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    // Counts paint events and passes every event on. The base QObject::eventFilter returns false,
    // so the widget still paints as usual.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(o, e);
    }
};

// Builds a dark page of `count` floating controls named l0, l1, … Each is 18 pixels wide and 20
// high, and they are spaced 20 pixels apart. For example, i = 2 gives pos 50,10,68,30.
QString Lights(int count) {
    QString xml = QStringLiteral("<Container name='page' bkcolor='#FF202020'>");
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<Control name='l%1' float='true' pos='%2,10,%3,30'/>")
                   .arg(i)
                   .arg(10 + i * 20)
                   .arg(28 + i * 20);
    return xml + QStringLiteral("</Container>");
}

// Five passes of the event loop let layout and paint work queued by earlier steps run before a
// test starts measuring.
void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Three rounds of requests for all twelve controls, made before the event loop runs, must merge
// into one pending entry per control. They must then produce a single frame in which each control
// paints exactly once.
TEST(UiFramePacer, RequestsOfOneTickBecomeOneFrameWithOnePaintEach) {
    uitest::Host host(Lights(12), QSize(300, 60));
    Settle();
    CFramePacer& pacer = host.pm->GetFramePacer();
    // The counters are installed after Settle, so paints from the first show are not counted.
    std::vector<std::unique_ptr<PaintCounter>> counters;
    for (int i = 0; i < 12; ++i)
        counters.push_back(std::make_unique<PaintCounter>(host.Find(QStringLiteral("l%1").arg(i))));
    const auto frames = pacer.Frames();
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 12; ++i)
            host.Find(QStringLiteral("l%1").arg(i))->InvalidatePaced();
    EXPECT_EQ(pacer.Pending(), 12);  // one entry per control, however often asked
    // Waits until the pacer has produced exactly one more frame than before the requests.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return pacer.Frames() == frames + 1; }));
    Settle();
    EXPECT_EQ(pacer.Pending(), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(counters[std::size_t(i)]->paints, 1) << i;
}

// A timer asks for a repaint every 2 ms for about a second. The measured rate must stay within
// kMaxFramesPerSecond plus half a frame of timing slack. It must also reach at least 10, which
// shows that paced frames still run under constant pressure.
TEST(UiFramePacer, NeverMoreThanThirtyFramesASecond) {
    uitest::Host host(Lights(2), QSize(100, 40));
    Settle();
    CFramePacer& pacer = host.pm->GetFramePacer();
    CControlUI* light = host.Find(QStringLiteral("l0"));
    QTimer push;
    QObject::connect(&push, &QTimer::timeout, [&] { light->InvalidatePaced(); });
    push.start(2);  // a light tick far faster than the frame rate
    const auto before = pacer.Frames();
    QElapsedTimer t;
    t.start();
    // The condition never holds, so this is a one-second wait that keeps the event loop running,
    // and the timer and the pacer both fire during it.
    testsupport::SpinUntil([] { return false; }, std::chrono::milliseconds(1000));
    push.stop();
    const double seconds = t.elapsed() / 1000.0;
    // The rate uses the measured time rather than a nominal second. For example, 31 frames over
    // 1.03 s gives about 30.1.
    const double rate = double(pacer.Frames() - before) / seconds;
    EXPECT_LE(rate, CFramePacer::kMaxFramesPerSecond + 0.5);
    EXPECT_GE(rate, 10.0) << "the animation still runs";
}

// Each case hides the window one way and then asks for a repaint. The request must stay pending
// with no frame while the window is concealed. Revealing the window must then yield exactly one
// frame and an empty queue.
TEST(UiFramePacer, NothingIsPaintedWhileTheWindowIsHiddenOrMinimised) {
    uitest::Host host(Lights(1), QSize(60, 40));
    Settle();
    CFramePacer& pacer = host.pm->GetFramePacer();
    CControlUI* light = host.Find(QStringLiteral("l0"));
    struct Case {
        const char* name;
        std::function<void()> conceal, reveal;
    } cases[] = {
        {"hidden", [&] { host.widget->hide(); }, [&] { host.widget->show(); }},
        {"minimised", [&] { host.widget->showMinimized(); }, [&] { host.widget->showNormal(); }},
    };
    for (const Case& c : cases) {
        c.conceal();
        Settle();
        const auto frames = pacer.Frames();
        light->InvalidatePaced();
        // 150 ms spans several frame intervals at 30 frames a second (about 33 ms each), so a
        // frame would have appeared if the pacer had not held it back.
        testsupport::SpinUntil([] { return false; }, std::chrono::milliseconds(150));
        EXPECT_EQ(pacer.Frames(), frames) << c.name;
        EXPECT_EQ(pacer.Pending(), 1) << c.name;
        c.reveal();
        EXPECT_TRUE(testsupport::SpinUntil([&] { return pacer.Frames() == frames + 1; })) << c.name;
        EXPECT_EQ(pacer.Pending(), 0) << c.name;
    }
}

// `other` sits on the second tab page, which is not selected. Its request must leave the repaint
// count and its paint count unchanged, even after Flush and a settled event loop.
TEST(UiFramePacer, AControlOnAPageThatIsNotShownIsNotRepainted) {
    uitest::Host host(QStringLiteral("<TabLayout name='tabs'>"
                                     "<Container><Control name='shown' width='10'/></Container>"
                                     "<Container><Control name='other' width='10'/></Container>"
                                     "</TabLayout>"),
                      QSize(60, 40));
    Settle();
    CFramePacer& pacer = host.pm->GetFramePacer();
    CControlUI* other = host.Find(QStringLiteral("other"));
    PaintCounter counter(other);
    const auto repaints = pacer.Repaints();
    other->InvalidatePaced();
    pacer.Flush();
    Settle();
    EXPECT_EQ(pacer.Repaints(), repaints);
    EXPECT_EQ(counter.paints, 0);
    // Shown, the page paints (its latest look) as any shown widget does.
    host.Find<CTabLayoutUI>(QStringLiteral("tabs"))->SelectItem(1);
    Settle();
    EXPECT_GE(counter.paints, 1);
}

// l1 is removed from the page while its request waits. That must drop it from the queue and leave
// only l0's entry, which Flush then clears.
TEST(UiFramePacer, AControlThatGoesAwayWhileWaitingIsDropped) {
    uitest::Host host(Lights(3), QSize(100, 40));
    Settle();
    CFramePacer& pacer = host.pm->GetFramePacer();
    host.Find(QStringLiteral("l0"))->InvalidatePaced();
    host.Find(QStringLiteral("l1"))->InvalidatePaced();
    auto* page = host.Find<CContainerUI>(QStringLiteral("page"));
    page->Remove(host.Find(QStringLiteral("l1")));
    EXPECT_EQ(pacer.Pending(), 1);
    pacer.Flush();
    EXPECT_EQ(pacer.Pending(), 0);
}

// A picture with a transparent left half and an opaque blue right half.
QImage HalfPicture(QSize size) {
    // Columns from width/2 on are blue, and the rest stay transparent. An odd width gives the blue
    // half the extra column: width 21 puts blue at x 10..20.
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
               QColor(0, 0, 255));
    return img;
}

// Draws the image string onto a black canvas, ends the painter so drawing is finished, and
// converts to plain ARGB32. After that, pixel() can be compared directly with qRgb values.
QImage Paint(CPaintManagerUI& pm, const QRect& rc, const QString& image, const TImageTint* tint) {
    QImage out(rc.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    CRenderEngine::DrawImageString(p, &pm, rc, image, tint);
    p.end();
    return out.convertToFormat(QImage::Format_ARGB32);
}

// At 144 DPI the 20×10 picture is drawn into 30×15 (150 %), so it needs a scaled copy. The plain
// and tinted paints together must create one scaled copy and one tinted copy. Repeating them, with
// a new tint level, must create nothing new and only count hits.
TEST(UiImageCache, SecondPaintOfScaledAndTintedPicturesMakesNothingNew) {
    uitest::Host host(QStringLiteral("<Container/>"), QSize(100, 100), 144);
    CPaintManagerUI& pm = *host.pm;
    pm.AddImage(QStringLiteral("half.png"), HalfPicture(QSize(20, 10)));
    const CImageCache::TStats start = pm.GetImageCache().Stats();
    const QRect rc(0, 0, 30, 15);  // 150 %: scaled
    TImageTint tint;
    tint.color = 0xFFFF0000;
    tint.level = 255;
    tint.enabled = true;
    const QImage plain = Paint(pm, rc, QStringLiteral("half.png"), nullptr);
    const QImage tinted = Paint(pm, rc, QStringLiteral("half.png"), &tint);
    const CImageCache::TStats first = pm.GetImageCache().Stats();
    EXPECT_EQ(first.scaledMisses - start.scaledMisses, 1u);
    EXPECT_EQ(first.tintMisses - start.tintMisses, 1u);
    // The looks: left half shows what is under it, the right half the
    // picture, or the light colour with the picture's shape.
    EXPECT_EQ(plain.pixel(3, 7), qRgb(0, 0, 0));
    EXPECT_EQ(plain.pixel(26, 7), qRgb(0, 0, 255));
    EXPECT_EQ(tinted.pixel(3, 7), qRgb(0, 0, 0));
    EXPECT_EQ(tinted.pixel(26, 7), qRgb(255, 0, 0));
    // Again, and a new level of the same light: blends of ready pictures.
    tint.level = 128;
    Paint(pm, rc, QStringLiteral("half.png"), nullptr);
    const QImage dimmer = Paint(pm, rc, QStringLiteral("half.png"), &tint);
    const CImageCache::TStats second = pm.GetImageCache().Stats();
    EXPECT_EQ(second.scaledMisses, first.scaledMisses);
    EXPECT_EQ(second.tintMisses, first.tintMisses);
    EXPECT_GT(second.hits, first.hits);
    // A level of 128 out of 255 over black gives red of about 128. The tolerance of 2 allows for
    // rounding in the blend.
    EXPECT_NEAR(qRed(dimmer.pixel(26, 7)), 128, 2);
    // A new DPI makes the pictures anew.
    pm.SetDPI(96);
    EXPECT_EQ(pm.GetImageCache().Bytes(), 0);
}

// The loop scales and tints 73 sizes, from 8×8 to 80×80. An 80×80 copy alone is 25 600 bytes at 4
// bytes a pixel, so keeping every copy would far exceed the limit. The cache must evict older
// copies to stay within it.
TEST(UiImageCache, StaysWithinItsBytes) {
    // 64 << 10 is 65 536 bytes.
    CImageCache cache(qint64(64) << 10);  // 64 KB
    auto picture = std::make_shared<TImageInfo>();
    picture->image =
        HalfPicture(QSize(64, 64)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int size = 8; size <= 80; ++size) {
        CImageCache::TScaledKey key;
        key.image = picture.get();
        key.source = QRect(0, 0, 64, 64);
        key.size = QSize(size, size);
        const CImageCache::TReady* ready = cache.Scaled(picture, key, {}, 1.0);
        ASSERT_NE(ready, nullptr);
        EXPECT_EQ(ready->image.size(), QSize(size, size));
        cache.Tinted(*ready, qRgb(size, 0, 0));
    }
    EXPECT_LE(cache.Bytes(), qint64(64) << 10);
}

// Three backgrounds are compared: an opaque square colour with a picture, an opaque colour with
// rounded corners, and a half-transparent colour. Only the first may claim WA_OpaquePaintEvent.
// The grab then checks that the picture is still composed correctly over its colour.
TEST(UiImageCache, OpaqueColourUnderAPictureLooksTheSameAndHidesWhatIsBelow) {
    uitest::Host host(QStringLiteral("<VerticalLayout bkcolor='#FF000000'>"
                                     "<Container name='solid' height='20' bkcolor='#FF00FF00' "
                                     "bkimage='half.png'/>"
                                     "<Container name='round' height='20' bkcolor='#FF00FF00' "
                                     "borderround='6,6'/>"
                                     "<Container name='clear' height='20' bkcolor='#8000FF00'/>"
                                     "</VerticalLayout>"),
                      QSize(40, 60));
    host.pm->AddImage(QStringLiteral("half.png"), HalfPicture(QSize(40, 20)));
    Settle();
    // Only an opaque, square background covers what lies under it.
    EXPECT_TRUE(host.Find(QStringLiteral("solid"))->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(host.Find(QStringLiteral("round"))->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(host.Find(QStringLiteral("clear"))->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage img = host.widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // x = 5 falls in the picture's transparent left half, so the green background shows through.
    EXPECT_EQ(img.pixel(5, 10), qRgb(0, 255, 0));   // the colour through the picture
    EXPECT_EQ(img.pixel(35, 10), qRgb(0, 0, 255));  // the picture over it
}

}  // namespace
