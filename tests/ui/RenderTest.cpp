// Image strings: parsing (a table of strings, malformed ones included) and
// drawing (source, dest, nine-slice corners, mask, fade, @2x pictures).
#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include "UiTestSupport.h"
#include "ui/UIShapeCache.h"

using namespace ui;

namespace {

// One row of the parse table: the input text, whether it must parse, and the expected fields. The
// expected fields are checked only for valid rows. Absent attributes default to null rectangles,
// no corners, mask 0 and fade 255.
struct ParseCase {
    const char* text;
    bool valid;
    const char* file;
    QRect dest;
    QRect source;
    TMargins corner;
    DWORD mask;
    int fade;
    bool hole, xtiled, ytiled;
};

TEST(UiImageString, ParsesTableOfStrings) {
    // A default QRect is null, which stands for a rectangle the string does not give.
    const QRect none;
    // dest and source are written as left,top,right,bottom, so '1,2,11,22' becomes QRect(1, 2, 10,
    // 20). A bare name is taken as the file, with surrounding spaces trimmed. A fade of 900 is out
    // of range and leaves 255. Unknown attributes are ignored, and a value of '1' counts as true.
    const ParseCase cases[] = {
        {"common/btn.png", true, "common/btn.png", none, none, {}, 0, 255, false, false, false},
        {"  common/btn.png  ", true, "common/btn.png", none, none, {}, 0, 255, false, false, false},
        {"file='a.png'", true, "a.png", none, none, {}, 0, 255, false, false, false},
        {"res='a.png' restype='PNG'", true, "a.png", none, none, {}, 0, 255, false, false, false},
        {"file='a b.png' dest='1,2,11,22' source='0,0,16,8'",
         true,
         "a b.png",
         QRect(1, 2, 10, 20),
         QRect(0, 0, 16, 8),
         {},
         0,
         255,
         false,
         false,
         false},
        {"file=\"a.png\" corner='4,5,6,7' hole='true'",
         true,
         "a.png",
         none,
         none,
         {4, 5, 6, 7},
         0,
         255,
         true,
         false,
         false},
        {"file='a.png' mask='#FF00FF' fade='128'",
         true,
         "a.png",
         none,
         none,
         {},
         0xFF00FF,
         128,
         false,
         false,
         false},
        {"file='a.png' mask='0xff00ff00'",
         true,
         "a.png",
         none,
         none,
         {},
         0xFF00FF00,
         255,
         false,
         false,
         false},
        {"file='a.png' fade='900' xtiled='true' ytiled='1'",
         true,
         "a.png",
         none,
         none,
         {},
         0,
         255,
         false,
         true,
         true},
        {"file = 'a.png'   unknown='x' hsl='true'",
         true,
         "a.png",
         none,
         none,
         {},
         0,
         255,
         false,
         false,
         false},
        // Malformed: no file, unclosed quote, bad numbers, missing '=', stray quote.
        {"", false, "", none, none, {}, 0, 255, false, false, false},
        {"   ", false, "", none, none, {}, 0, 255, false, false, false},
        {"dest='0,0,10,10'", false, "", none, none, {}, 0, 255, false, false, false},
        {"file='a.png", false, "", none, none, {}, 0, 255, false, false, false},
        {"file='a.png' dest='1,x,3,4'", false, "", none, none, {}, 0, 255, false, false, false},
        {"file='a.png' dest='1,2,3,4,5'", false, "", none, none, {}, 0, 255, false, false, false},
        {"file='a.png' fade='lots'", false, "", none, none, {}, 0, 255, false, false, false},
        {"file='a.png' mask='#zz'", false, "", none, none, {}, 0, 255, false, false, false},
        {"file 'a.png'", false, "", none, none, {}, 0, 255, false, false, false},
        {"file=a.png", false, "", none, none, {}, 0, 255, false, false, false},
        {"a'b.png", false, "", none, none, {}, 0, 255, false, false, false},
    };
    for (const ParseCase& c : cases) {
        // Labels every failure inside this iteration with the input text.
        SCOPED_TRACE(c.text);
        const TDrawInfo info = ParseImageString(QString::fromUtf8(c.text));
        EXPECT_EQ(info.bValid, c.valid);
        // For a malformed string only bValid is checked; the other fields are not.
        if (!c.valid)
            continue;
        EXPECT_EQ(info.sImageName, QString::fromUtf8(c.file));
        EXPECT_EQ(info.rcDest, c.dest);
        EXPECT_EQ(info.rcSource, c.source);
        EXPECT_EQ(info.rcCorner, c.corner);
        EXPECT_EQ(info.dwMask, c.mask);
        EXPECT_EQ(info.uFade, c.fade);
        EXPECT_EQ(info.bHole, c.hole);
        EXPECT_EQ(info.bTiledX, c.xtiled);
        EXPECT_EQ(info.bTiledY, c.ytiled);
    }
}

// Six hex digits get an alpha of FF, eight digits keep the alpha as written, and a 0x prefix is
// accepted. On any failure the output is left untouched: c stays 7 after all five bad inputs.
TEST(UiImageString, ParsesColours) {
    DWORD c = 0;
    EXPECT_TRUE(ParseColor(QStringLiteral("#19C6E6"), &c));
    EXPECT_EQ(c, 0xFF19C6E6u);
    EXPECT_TRUE(ParseColor(QStringLiteral("#8019C6E6"), &c));
    EXPECT_EQ(c, 0x8019C6E6u);
    EXPECT_TRUE(ParseColor(QStringLiteral("0xFF000000"), &c));
    EXPECT_EQ(c, 0xFF000000u);
    c = 7;
    for (const char* bad : {"", "#", "#GGGGGG", "#123456789", "red"})
        EXPECT_FALSE(ParseColor(QString::fromLatin1(bad), &c)) << bad;
    EXPECT_EQ(c, 7u);
}

// Writes three test pictures into a temporary directory and points the resource path there.
// TearDown clears the path so later tests do not look in the deleted directory.
class DrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CPaintManagerUI::SetResourcePath(dir.path());
        // 16×16: a red 4-pixel frame around a blue centre.
        QImage frame(16, 16, QImage::Format_ARGB32);
        frame.fill(QColor(255, 0, 0));
        // Pixels 4..11 are blue in both directions, which leaves a red border 4 pixels wide on
        // every side.
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                frame.setPixelColor(x, y, QColor(0, 0, 255));
        ASSERT_TRUE(frame.save(dir.filePath(QStringLiteral("frame.png"))));
        // 8×8 magenta with a green pixel at (0,0).
        QImage mask(8, 8, QImage::Format_ARGB32);
        mask.fill(QColor(255, 0, 255));
        // After masking magenta, only the green pixel at (0,0) is left.
        mask.setPixelColor(0, 0, QColor(0, 255, 0));
        ASSERT_TRUE(mask.save(dir.filePath(QStringLiteral("mask.png"))));
        // A 1× picture in grey and its @2x variant in white.
        QImage one(10, 10, QImage::Format_ARGB32);
        one.fill(QColor(128, 128, 128));
        ASSERT_TRUE(one.save(dir.filePath(QStringLiteral("pic.png"))));
        QImage two(20, 20, QImage::Format_ARGB32);
        two.fill(QColor(255, 255, 255));
        ASSERT_TRUE(two.save(dir.filePath(QStringLiteral("pic@2x.png"))));
    }
    void TearDown() override { CPaintManagerUI::SetResourcePath(QString()); }

    // Draws the image string over the whole black canvas. Any pixel still black means nothing was
    // drawn there.
    QImage Draw(CPaintManagerUI& pm, const QString& image, QSize size) {
        QImage out(size, QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        CRenderEngine::DrawImageString(p, &pm, QRect(QPoint(0, 0), size), image);
        p.end();
        return out;
    }
    QTemporaryDir dir;
};

// In 64×40 with 4-pixel corners, the left band is x 0..3 and the right band is x 60..63. The
// bottom band is y 36..39, and the blue centre spans x 4..59, y 4..35. So (60,38) is in a corner
// and (58,34) is in the centre.
TEST_F(DrawFixture, NineSliceKeepsCornersAndStretchesCentre) {
    CPaintManagerUI pm;
    const QImage img = Draw(pm, QStringLiteral("file='frame.png' corner='4,4,4,4'"), QSize(64, 40));
    EXPECT_EQ(img.pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(3, 20), QColor(255, 0, 0));   // left edge stays 4 wide
    EXPECT_EQ(img.pixelColor(60, 38), QColor(255, 0, 0));  // corner
    EXPECT_EQ(img.pixelColor(5, 20), QColor(0, 0, 255));   // centre starts right after
    EXPECT_EQ(img.pixelColor(58, 34), QColor(0, 0, 255));
    const QImage holed =
        Draw(pm, QStringLiteral("file='frame.png' corner='4,4,4,4' hole='true'"), QSize(64, 40));
    // With hole='true' the centre is skipped, so the black canvas shows through at (30,20).
    EXPECT_EQ(holed.pixelColor(30, 20), QColor(0, 0, 0));  // centre left out
    EXPECT_EQ(holed.pixelColor(30, 1), QColor(255, 0, 0));
    // Without corners the frame stretches: the border grows with it.
    const QImage stretched = Draw(pm, QStringLiteral("frame.png"), QSize(64, 64));
    EXPECT_EQ(stretched.pixelColor(12, 32), QColor(255, 0, 0));
}

// source 4,4,12,12 is the 8×8 blue centre. dest 5,5,15,15 stretches it over x and y 5..14, so
// (2,2) and (16,16) stay black.
TEST_F(DrawFixture, SourceDestMaskFadeAndMissingPicture) {
    CPaintManagerUI pm;
    // Only the blue centre, into a 10×10 destination at (5,5).
    const QImage part = Draw(
        pm, QStringLiteral("file='frame.png' source='4,4,12,12' dest='5,5,15,15'"), QSize(30, 30));
    EXPECT_EQ(part.pixelColor(2, 2), QColor(0, 0, 0));
    EXPECT_EQ(part.pixelColor(6, 6), QColor(0, 0, 255));
    EXPECT_EQ(part.pixelColor(14, 14), QColor(0, 0, 255));
    EXPECT_EQ(part.pixelColor(16, 16), QColor(0, 0, 0));
    // Mask colour becomes transparent.
    const QImage masked = Draw(pm, QStringLiteral("file='mask.png' mask='#FF00FF'"), QSize(8, 8));
    EXPECT_EQ(masked.pixelColor(4, 4), QColor(0, 0, 0));
    EXPECT_EQ(masked.pixelColor(0, 0), QColor(0, 255, 0));
    // Fade 128 mixes half of the picture into the background.
    const QImage faded = Draw(pm, QStringLiteral("file='frame.png' fade='128'"), QSize(16, 16));
    // Full red at fade 128 over black gives a red of about 128.
    EXPECT_NEAR(faded.pixelColor(0, 0).red(), 128, 2);
    // A missing picture draws nothing and reports it once.
    uitest::DebugCapture dbg;
    const QImage missing = Draw(pm, QStringLiteral("file='nope.png'"), QSize(8, 8));
    (void)Draw(pm, QStringLiteral("file='nope.png'"), QSize(8, 8));
    EXPECT_EQ(missing.pixelColor(4, 4), QColor(0, 0, 0));
    EXPECT_EQ(dbg.lines.size(), 1);
}

// At 96 DPI pic.png loads with scale 1. At 144 DPI the @2x file loads with scale 2, but its
// logical size stays 10×10.
TEST_F(DrawFixture, HighDpiUsesDoubleSizePicture) {
    CPaintManagerUI pm96;
    EXPECT_EQ(pm96.GetImageEx(QStringLiteral("pic.png"))->scale, 1);
    CPaintManagerUI pm144;
    pm144.SetDPI(144);
    TImagePtr hi = pm144.GetImageEx(QStringLiteral("pic.png"));
    ASSERT_TRUE(hi);
    EXPECT_EQ(hi->scale, 2);
    EXPECT_EQ(hi->logicalSize(), QSize(10, 10));
    // dest is scaled with the DPI: 10 units → 15 pixels at 144 DPI.
    const QImage img =
        Draw(pm144, QStringLiteral("file='pic.png' dest='0,0,10,10'"), QSize(20, 20));
    EXPECT_EQ(img.pixelColor(14, 14), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(16, 16), QColor(0, 0, 0));
}

}  // namespace

// Rounded fills and outlines drawn from ready pictures look as Qt draws them
// directly (position, device scale, pen inside the rectangle), and the
// second paint of the same shape makes no new picture.
TEST(UiRoundedShape, ReadyPictureMatchesDirectDrawing) {
    // Each case draws one shape twice through DrawRoundedShape and once directly through Qt, and
    // all three images must be identical. The two cached paints must add one cache miss and at
    // least one hit.
    struct Case {
        const char* what;
        qreal scale;
        QRect rc;
        int pen;
        QSize round;
    } cases[] = {
        {"fill at 1x", 1.0, QRect(7, 5, 40, 24), 0, QSize(8, 8)},
        {"fill at 2x", 2.0, QRect(3, 9, 41, 23), 0, QSize(12, 6)},
        {"outline at 1x", 1.0, QRect(4, 4, 50, 30), 1, QSize(12, 12)},
        {"outline at 2x", 2.0, QRect(2, 6, 50, 30), 2, QSize(10, 10)},
    };
    for (const Case& c : cases) {
        auto paint = [&](bool cached) {
            // The canvas is the logical 64×48 times the device scale (128×96 at 2x). The painter
            // is scaled to match, so the rectangles stay in logical units.
            QImage img(QSize(64, 48) * c.scale, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::black);
            QPainter p(&img);
            p.scale(c.scale, c.scale);
            if (cached) {
                ui::DrawRoundedShape(p, c.rc, 0xC0FF8020u, c.pen, c.round);
            } else {
                // The shape as Qt draws it directly.
                p.setRenderHint(QPainter::Antialiasing, true);
                const QColor colour = QColor::fromRgba(0xC0FF8020u);
                if (c.pen == 0) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(colour);
                    // Each corner radius is half the round size, so round 8,8 gives a radius of 4.
                    p.drawRoundedRect(QRectF(c.rc), c.round.width() / 2.0, c.round.height() / 2.0);
                } else {
                    QPen pen(colour);
                    pen.setWidth(c.pen);
                    pen.setJoinStyle(Qt::MiterJoin);
                    p.setPen(pen);
                    // The pen is kept inside the rectangle by insetting it half a pen width and
                    // shrinking the radii by the same amount. For pen 2 and round 10,10, the inset
                    // is 1 and the radius is 4.
                    const qreal half = c.pen / 2.0;
                    p.drawRoundedRect(QRectF(c.rc).adjusted(half, half, -half, -half),
                                      c.round.width() / 2.0 - half, c.round.height() / 2.0 - half);
                }
            }
            return img;
        };
        const QImage direct = paint(false);
        // The direct drawing does not touch the shape cache, so only the two cached paints change
        // the counts.
        const ui::TShapeCacheStats before = ui::ShapeCacheStats();
        const QImage first = paint(true);
        const QImage second = paint(true);
        const ui::TShapeCacheStats after = ui::ShapeCacheStats();
        EXPECT_EQ(first, direct) << c.what;
        EXPECT_EQ(second, direct) << c.what;
        EXPECT_EQ(after.misses - before.misses, 1u) << c.what;
        EXPECT_GE(after.hits - before.hits, 1u) << c.what;
    }
}
