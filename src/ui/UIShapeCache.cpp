/*
 * Draws antialiased rounded rectangles by rasterising each distinct shape once into a
 * premultiplied ARGB picture and blending that picture on later paints. A shape is keyed by its
 * size in device pixels, its scale in thousandths, colour, pen width and corner size, and kept in
 * a per-thread QCache whose cost is counted in bytes. Painters that rotate, shear or mirror, and
 * shapes above the per-picture limit, skip the cache and go straight to PaintShape. Hits and
 * misses are counted for ShapeCacheStats.
 */
#include "ui/UIShapeCache.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Total cache budget in bytes (16 MiB), matched against the byte cost given to each insert.
constexpr qint64 kCacheBytes = qint64(16) << 20;
// Larger shapes (a whole window's background) are drawn directly.
constexpr qint64 kLargestShapeBytes = qint64(4) << 20;

struct TShapeKey {
    QSize size;  // device pixels
    // Scale kept as an integer in thousandths so keys compare exactly, e.g. a scale of 1.5 is
    // stored as 1500.
    qint64 scaleMilli = 1000;
    std::uint32_t colour = 0;
    int penWidth = 0;
    QSize round;
    bool operator==(const TShapeKey&) const = default;
};

// Mixes every field that operator== compares, so equal keys always hash equally.
size_t qHash(const TShapeKey& k, size_t seed) noexcept {
    return qHashMulti(seed, k.size.width(), k.size.height(), k.scaleMilli, k.colour, k.penWidth,
                      k.round.width(), k.round.height());
}

struct TShapeCache {
    QCache<TShapeKey, QImage> images{kCacheBytes};
    TShapeCacheStats stats;
};

TShapeCache& Cache() {
    // Painting happens on the thread that owns the widgets; a painter on
    // another thread (an image rendered in a test) gets a cache of its own.
    static thread_local TShapeCache cache;
    return cache;
}

// The shape with its top left corner at `origin`, in the painter's
// current coordinates.
void PaintShape(QPainter& p, const QRectF& rc, std::uint32_t colour, int penWidth,
                const QSize& round) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = QColor::fromRgba(colour);
    if (penWidth <= 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(rc, round.width() / 2.0, round.height() / 2.0);
    } else {
        QPen pen(c);
        pen.setWidth(penWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the rectangle is inset by half the pen to keep the
        // outline inside rc; corner radii shrink by the same amount, floored at 0. Example: pen 2
        // and round 8 give radius 8/2 - 1 = 3.
        const qreal half = penWidth / 2.0;
        p.drawRoundedRect(rc.adjusted(half, half, -half, -half),
                          std::max(0.0, round.width() / 2.0 - half),
                          std::max(0.0, round.height() / 2.0 - half));
    }
    p.restore();
}

}  // namespace

void DrawRoundedShape(QPainter& p, const QRect& rc, std::uint32_t colour, int penWidth,
                      const QSize& round) {
    // A fully transparent colour or an empty rectangle draws nothing.
    if ((colour >> 24) == 0 || rc.isEmpty())
        return;
    const QTransform& device = p.deviceTransform();
    // Caching only for a plain translate or scale with equal, positive x and y factors; any other
    // transform is drawn directly.
    const bool simple = device.type() <= QTransform::TxScale && device.m11() > 0 &&
                        qFuzzyCompare(device.m11(), device.m22());
    const qreal scale = simple ? device.m11() : 1.0;
    // Example: a 100x30 rect at scale 1.5 gives a 150x45 picture costing 150*45*4 = 27000 bytes.
    const QSize size(int(std::lround(rc.width() * scale)), int(std::lround(rc.height() * scale)));
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (!simple || size.isEmpty() || bytes > kLargestShapeBytes) {
        PaintShape(p, QRectF(rc), colour, penWidth, round);
        return;
    }
    TShapeCache& cache = Cache();
    const TShapeKey key{size, qint64(std::lround(scale * 1000)), colour, penWidth, round};
    const QImage* image = cache.images.object(key);
    if (image) {
        ++cache.stats.hits;
    } else {
        ++cache.stats.misses;
        auto* made = new QImage(size, QImage::Format_ARGB32_Premultiplied);
        made->fill(Qt::transparent);
        {
            QPainter q(made);
            // The shape is painted in logical units under the same scale, so its edges are
            // antialiased on the device pixel grid.
            q.scale(scale, scale);
            PaintShape(q, QRectF(QPointF(0, 0), QSizeF(rc.size())), colour, penWidth, round);
        }
        // With this ratio, drawImage places the picture at the logical size of rc, one picture
        // pixel per device pixel.
        made->setDevicePixelRatio(scale);
        image = made;
        cache.images.insert(key, made, std::max<qint64>(1, bytes));
    }
    // The picture stays valid after the insert because its cost is at most 4 MiB, below the 16 MiB
    // budget, so QCache keeps it.
    p.drawImage(QPointF(rc.topLeft()), *image);
}

TShapeCacheStats ShapeCacheStats() {
    return Cache().stats;
}

}  // namespace ui
