/*
 * Parses skin text (colours, integer lists, bool flags and key='value' image strings) and draws
 * colours, borders, pictures and text with QPainter. An image string parsed into TDrawInfo goes to
 * DrawPicture, which locates the image through the paint manager, works out destination and source
 * rectangles in logical units, and then either blits a ready picture from the manager's image
 * cache when the painter only moves and scales, or draws nine slices piece by piece for tiles and
 * rotated or sheared painters. Corner sizes at the destination come from DestCorners, which scales
 * them and shrinks them to fit. Opacity is set from fade and tint and restored after drawing.
 */
#include "ui/UIRender.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/UIImageCache.h"
#include "ui/UIManager.h"
#include "ui/UIShapeCache.h"

namespace ui {

bool ParseColor(const QString& text, DWORD* out) {
    // Accepts "#", "0x" or no prefix and one to eight hex digits; on failure *out is left
    // untouched.
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('#')))
        s = s.mid(1);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s = s.mid(2);
    if (s.isEmpty() || s.size() > 8)
        return false;
    bool ok = false;
    const uint v = s.toUInt(&ok, 16);
    if (!ok)
        return false;
    *out = s.size() <= 6 ? (0xFF000000u | v) : v;
    return true;
}

DWORD ParseColorOr(const QString& text, DWORD fallback) {
    DWORD c = fallback;
    return ParseColor(text, &c) ? c : fallback;
}

// Fills exactly count integers from comma-separated text: more parts than count fails, missing or
// blank parts become 0, and any non-integer part fails; e.g. "1,2" with count 4 gives 1,2,0,0, and
// empty text gives all zeros.
static bool parseInts(const QString& text, int* values, int count) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() > count)
        return false;
    for (int i = 0; i < count; ++i)
        values[i] = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (p.isEmpty())
            continue;
        bool ok = false;
        values[i] = p.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

bool ParseRect(const QString& text, QRect* out) {
    int v[4];
    if (!parseInts(text, v, 4))
        return false;
    *out = QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
    return true;
}

bool ParseMargins(const QString& text, TMargins* out) {
    int v[4];
    if (!parseInts(text, v, 4))
        return false;
    *out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseSize(const QString& text, QSize* out) {
    int v[2];
    if (!parseInts(text, v, 2))
        return false;
    // A single number makes a square, e.g. "14" gives 14x14; "14," contains a comma and so gives
    // 14x0.
    if (!text.contains(QLatin1Char(',')))
        v[1] = v[0];
    *out = QSize(v[0], v[1]);
    return true;
}

bool ParseBool(const QString& text) {
    const QString t = text.trimmed();
    // Only "true" in any case, or "1", is true; everything else, including "yes", is false.
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}

TDrawInfo ParseImageString(const QString& text) {
    TDrawInfo info;
    // The original string is always kept, even when the result is invalid.
    info.sDrawString = text;
    const QString s = text.trimmed();
    if (s.isEmpty())
        return info;
    if (!s.contains(QLatin1Char('='))) {
        // A plain file name.
        if (s.contains(QLatin1Char('\'')))
            return info;
        info.sImageName = s;
        info.bValid = true;
        return info;
    }
    bool ok = true;
    int i = 0;
    const int n = s.size();
    // Each pass reads key = 'value' or key = "value", allowing whitespace around '='; any syntax
    // error stops the loop with ok false and so invalidates the whole string.
    while (i < n && ok) {
        while (i < n && s[i].isSpace())
            ++i;
        if (i >= n)
            break;
        const int keyStart = i;
        while (i < n && s[i] != QLatin1Char('=') && !s[i].isSpace())
            ++i;
        // Keys are matched without regard to case; values are kept as written.
        const QString key = s.mid(keyStart, i - keyStart).toLower();
        while (i < n && s[i].isSpace())
            ++i;
        if (key.isEmpty() || i >= n || s[i] != QLatin1Char('=')) {
            ok = false;
            break;
        }
        ++i;
        while (i < n && s[i].isSpace())
            ++i;
        if (i >= n || (s[i] != QLatin1Char('\'') && s[i] != QLatin1Char('"'))) {
            ok = false;
            break;
        }
        const QChar quote = s[i++];
        const int valueStart = i;
        while (i < n && s[i] != quote)
            ++i;
        if (i >= n) {
            ok = false;  // unterminated value
            break;
        }
        const QString value = s.mid(valueStart, i - valueStart);
        ++i;
        // "file" and "res" both set the image name; if repeated, the last one wins.
        if (key == QLatin1String("file") || key == QLatin1String("res")) {
            info.sImageName = value;
        } else if (key == QLatin1String("restype")) {
            info.sResType = value;
        } else if (key == QLatin1String("dest")) {
            // A malformed rectangle, margin list, mask or fade also invalidates the whole string.
            ok = ParseRect(value, &info.rcDest);
        } else if (key == QLatin1String("source")) {
            ok = ParseRect(value, &info.rcSource);
        } else if (key == QLatin1String("corner")) {
            ok = ParseMargins(value, &info.rcCorner);
        } else if (key == QLatin1String("mask")) {
            QString m = value.trimmed();
            if (m.startsWith(QLatin1Char('#')))
                m = m.mid(1);
            else if (m.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                m = m.mid(2);
            info.dwMask = m.toUInt(&ok, 16);
        } else if (key == QLatin1String("fade")) {
            // Non-numeric fade text yields 0 and sets ok false; numbers outside 0..255 are clamped
            // rather than rejected.
            info.uFade = value.trimmed().toInt(&ok);
            info.uFade = std::clamp(info.uFade, 0, 255);
        } else if (key == QLatin1String("hole")) {
            info.bHole = ParseBool(value);
        } else if (key == QLatin1String("xtiled")) {
            info.bTiledX = ParseBool(value);
        } else if (key == QLatin1String("ytiled")) {
            info.bTiledY = ParseBool(value);
        } else if (key == QLatin1String("hsl")) {
            info.bHSL = ParseBool(value);
        }
        // Other keys are ignored.
    }
    // Example: "file='a.png' dest='0,0,16,16'" gives name a.png, a 16x16 dest and bValid true; a
    // string with only a dest stays invalid.
    info.bValid = ok && !info.sImageName.isEmpty();
    return info;
}

void CRenderEngine::DrawColor(QPainter& p, const QRect& rc, DWORD color, const QSize& round) {
    // A fully transparent colour or an empty rectangle draws nothing.
    if ((color >> 24) == 0 || rc.isEmpty())
        return;
    if (round.width() > 0 || round.height() > 0)
        DrawRoundedShape(p, rc, color, 0, round);
    else
        p.fillRect(rc, ToQColor(color));
}

void CRenderEngine::DrawBorder(QPainter& p, const QRect& rc, int size, DWORD color,
                               const QSize& round) {
    if (size <= 0 || (color >> 24) == 0 || rc.isEmpty())
        return;
    if (round.width() > 0 || round.height() > 0) {
        DrawRoundedShape(p, rc, color, size, round);
        return;
    }
    p.save();
    QPen pen(ToQColor(color));
    pen.setWidth(size);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen strokes centred on the path, so insetting by half the width keeps the whole stroke
    // inside rc: size 2 insets by 1.
    const qreal half = size / 2.0;
    p.drawRect(QRectF(rc).adjusted(half, half, -half, -half));
    p.restore();
}

static void drawPiece(QPainter& p, const QImage& img, const QRect& dst, const QRect& src,
                      bool tiledX, bool tiledY) {
    if (dst.isEmpty() || src.isEmpty())
        return;
    if (!tiledX && !tiledY) {
        p.drawImage(dst, img, src);
        return;
    }
    // Along a tiled axis each copy keeps the source size; along an untiled axis the single copy is
    // stretched to the destination.
    const int stepX = tiledX ? src.width() : dst.width();
    const int stepY = tiledY ? src.height() : dst.height();
    p.save();
    // The clip trims the last partial tile: a 50-wide destination with a 16-wide source draws at
    // 0, 16, 32 and 48, the last showing only 2 columns.
    p.setClipRect(dst, Qt::IntersectClip);
    for (int y = dst.top(); y <= dst.bottom(); y += stepY) {
        for (int x = dst.left(); x <= dst.right(); x += stepX) {
            p.drawImage(QRect(x, y, stepX, stepY), img, src);
        }
    }
    p.restore();
}

void DrawImageSlices(QPainter& p, const QImage& img, const QRect& srcRect,
                     const TMargins& srcCorner, const QRect& dest, const TMargins& destCorner,
                     bool hole, bool tiledX, bool tiledY) {
    // Without corners the image is one piece, which "hole" removes entirely.
    if (srcCorner == TMargins{}) {
        if (!hole)
            drawPiece(p, img, dest, srcRect, tiledX, tiledY);
        return;
    }
    // Nine slices: corners keep their size, edges stretch (or tile) along
    // one axis, the centre both (left out with "hole").
    const TMargins& sc = srcCorner;
    const TMargins& dc = destCorner;
    // Each array holds four exclusive slice edges; e.g. a 30-wide source with 10-pixel side
    // corners gives 0, 10, 20, 30.
    const int sx[4] = {srcRect.left(), srcRect.left() + sc.left, srcRect.right() + 1 - sc.right,
                       srcRect.right() + 1};
    const int sy[4] = {srcRect.top(), srcRect.top() + sc.top, srcRect.bottom() + 1 - sc.bottom,
                       srcRect.bottom() + 1};
    const int dx[4] = {dest.left(), dest.left() + dc.left, dest.right() + 1 - dc.right,
                       dest.right() + 1};
    const int dy[4] = {dest.top(), dest.top() + dc.top, dest.bottom() + 1 - dc.bottom,
                       dest.bottom() + 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && hole)
                continue;
            const QRect sr(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            const QRect dr(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
            // Only the middle column tiles horizontally and only the middle row vertically, so
            // corners are never tiled.
            drawPiece(p, img, dr, sr, tiledX && col == 1, tiledY && row == 1);
        }
    }
}

namespace {
// Corner sizes at the destination: the skin's corners scaled, shrunk in
// proportion when the destination is smaller than two corners.
TMargins DestCorners(const TMargins& c, const QSize& dest, double factor) {
    // Example: 10/10 corners at factor 1.5 become 15/15; in a 20-wide destination they exceed it
    // and are split 10/10 in the skin's own ratio.
    TMargins d{int(std::lround(c.left * factor)), int(std::lround(c.top * factor)),
               int(std::lround(c.right * factor)), int(std::lround(c.bottom * factor))};
    if (d.left + d.right > dest.width()) {
        // The max(1, ...) only guards the division; this branch is reached only when the skin
        // corners are non-zero.
        d.left = dest.width() * c.left / std::max(1, c.left + c.right);
        d.right = dest.width() - d.left;
    }
    if (d.top + d.bottom > dest.height()) {
        d.top = dest.height() * c.top / std::max(1, c.top + c.bottom);
        d.bottom = dest.height() - d.top;
    }
    return d;
}
}  // namespace

bool CRenderEngine::DrawImage(QPainter& p, CPaintManagerUI* manager, const QRect& rcItem,
                              const TDrawInfo& info, const TImageTint* tint) {
    return DrawPicture(p, manager, rcItem, info, tint, 0);
}

bool CRenderEngine::DrawBackground(QPainter& p, CPaintManagerUI* manager, const QRect& rcItem,
                                   const QString& imageString, DWORD colour) {
    // Taken only for a fully opaque colour with a non-empty string and a manager; false tells the
    // caller nothing was drawn here.
    if (imageString.isEmpty() || manager == nullptr || (colour >> 24) != 0xFF)
        return false;
    const TDrawInfo& info = manager->GetDrawInfo(imageString);
    // Pictures with a dest, or tiled on either axis, are refused here.
    if (!info.bValid || info.hasDest() || info.bTiledX || info.bTiledY)
        return false;
    const QTransform& device = p.deviceTransform();
    // Refused for rotated, sheared or non-uniformly scaled painters.
    if (device.type() > QTransform::TxScale || !qFuzzyCompare(device.m11(), device.m22()))
        return false;
    // The colour goes in as "under", which becomes part of the cache key for the ready picture.
    return DrawPicture(p, manager, rcItem, info, nullptr, colour);
}

bool CRenderEngine::DrawPicture(QPainter& p, CPaintManagerUI* manager, const QRect& rcItem,
                                const TDrawInfo& info, const TImageTint* tint, DWORD under) {
    if (!info.bValid || manager == nullptr)
        return false;
    const TImagePtr img = manager->GetImageEx(info.sImageName, info.dwMask);
    if (!img || img->image.isNull())
        return false;
    const CDPI* dpi = manager->GetDPIObj();
    // The image's scale turns logical coordinates into its pixels; it is kept at least 1.
    const int s = std::max(1, img->scale);
    QRect dest = rcItem;
    if (info.hasDest()) {
        const QRect d = dpi->Scale(info.rcDest);
        // dest is DPI-scaled and offset from the item's top-left rather than taken as absolute.
        dest = QRect(rcItem.topLeft() + d.topLeft(), d.size());
    }
    // Returns true on an empty destination, source or hole-only picture: nothing to draw counts as
    // success.
    if (dest.isEmpty())
        return true;
    QRect source(QPoint(0, 0), img->logicalSize());
    if (info.hasSource())
        source = info.rcSource.intersected(source);
    if (source.isEmpty())
        return true;
    const bool corners = info.rcCorner != TMargins{};
    if (!corners && info.bHole)
        return true;  // only a middle, and that is left out
    // Logical source and corners become image pixels, e.g. a logical 10x10 source at scale 2 reads
    // 20x20 pixels.
    const QRect src(source.topLeft() * s, source.size() * s);
    const TMargins srcCorner{info.rcCorner.left * s, info.rcCorner.top * s, info.rcCorner.right * s,
                             info.rcCorner.bottom * s};
    const bool tinted = tint && tint->enabled;
    QRgb colour = 0;
    if (tinted)
        colour = tint->color;

    // Fade and tint level multiply, e.g. fade 255 with level 128 gives about half opacity; zero
    // draws nothing.
    double opacity = info.uFade / 255.0;
    if (tinted)
        opacity *= std::clamp(tint->level, 0, 255) / 255.0;
    if (opacity <= 0.0)
        return true;
    const qreal oldOpacity = p.opacity();
    if (opacity < 1.0)
        p.setOpacity(oldOpacity * opacity);

    // A painter that only moves and scales (every control's) draws ready
    // pictures from the cache: a plain blend, nothing scaled per paint.
    const QTransform& device = p.deviceTransform();
    const bool simple = device.type() <= QTransform::TxScale && device.m11() > 0 &&
                        qFuzzyCompare(device.m11(), device.m22());
    if (simple && !info.bTiledX && !info.bTiledY) {
        const qreal scale = device.m11();
        // The target size is in device pixels, so the cached picture matches the screen 1:1.
        const QSize size(int(std::lround(dest.width() * scale)),
                         int(std::lround(dest.height() * scale)));
        // The image is drawn directly only when no tint, slicing or under colour is needed and the
        // size already matches.
        if (!tinted && !corners && !under && size == src.size()) {
            p.drawImage(QRectF(dest), img->image, QRectF(src));  // already 1:1
        } else {
            CImageCache::TScaledKey key;
            key.image = img.get();
            key.source = src;
            key.corner = srcCorner;
            key.hole = info.bHole;
            key.size = size;
            key.under = under;
            CImageCache& cache = manager->GetImageCache();
            const TMargins cornerSize = DestCorners(info.rcCorner, size, dpi->Factor() * scale);
            // If the cache returns nothing, nothing is drawn, yet the method still returns true.
            const CImageCache::TReady* ready = cache.Scaled(img, key, cornerSize, scale);
            if (ready && tinted)
                ready = cache.Tinted(*ready, colour);
            if (ready)
                p.drawImage(QPointF(dest.topLeft()), ready->image);
        }
    } else {
        // Tiles, or a rotated or sheared painter: drawn piece by piece.
        const QImage* im = &img->image;
        QRect from = src;
        TMargins fromCorner = srcCorner;
        const CImageCache::TReady* ready = nullptr;
        if (tinted) {
            CImageCache& cache = manager->GetImageCache();
            // The tinted copy is made at the source's own size; the slices below then scale it.
            CImageCache::TScaledKey key{img.get(), src, {}, false, src.size()};
            ready = cache.Scaled(img, key, {}, 1.0);
            if (ready)
                ready = cache.Tinted(*ready, colour);
            if (ready) {
                im = &ready->image;
                // The tinted copy starts at the origin, so the source rectangle moves there while
                // the pixel corners stay the same.
                from = QRect(QPoint(0, 0), src.size());
            }
        }
        const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
        // Smoothing is forced for the scaled slices and restored afterwards, so the caller's hint
        // is unchanged.
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        DrawImageSlices(p, *im, from, fromCorner, dest,
                        DestCorners(info.rcCorner, dest.size(), dpi->Factor()), info.bHole,
                        info.bTiledX, info.bTiledY);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }
    // Restores the opacity saved above on every path that got past the fade check.
    p.setOpacity(oldOpacity);
    return true;
}

bool CRenderEngine::DrawImageString(QPainter& p, CPaintManagerUI* manager, const QRect& rcItem,
                                    const QString& imageString, const TImageTint* tint) {
    if (imageString.isEmpty() || manager == nullptr)
        return false;
    // The manager turns the string into draw info; a parse failure leaves bValid false and
    // DrawPicture returns false.
    return DrawImage(p, manager, rcItem, manager->GetDrawInfo(imageString), tint);
}

void CRenderEngine::DrawText(QPainter& p, const QRect& rc, const QString& text, DWORD color,
                             const QFont& font, int flags, bool endEllipsis) {
    if (text.isEmpty() || rc.isEmpty())
        return;
    p.save();
    p.setFont(font);
    p.setPen(ToQColor(color));
    QString shown = text;
    // Eliding applies only to single-line text: wrapped text is drawn whole.
    if (endEllipsis && !(flags & Qt::TextWordWrap)) {
        QFontMetrics fm(font);
        shown = fm.elidedText(text, Qt::ElideRight, rc.width());
    }
    p.drawText(rc, flags, shown);
    p.restore();
}

QSize CRenderEngine::MeasureText(const QString& text, const QFont& font, int flags, int maxWidth) {
    QFontMetrics fm(font);
    if (flags & Qt::TextWordWrap) {
        // Wrapped text is measured in a box of the given width (at least 1) and effectively
        // unlimited height.
        return fm.boundingRect(QRect(0, 0, std::max(1, maxWidth), 100000), flags, text).size();
    }
    // Single-line text is its advance width by the font's line height.
    return QSize(fm.horizontalAdvance(text), fm.height());
}

}  // namespace ui
