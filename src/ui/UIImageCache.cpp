/*
 * Builds and keeps ready pictures. Scaled paints a picture's source part into a new premultiplied
 * image of the key's size and stores it under that key, together with a reference that keeps the
 * picture alive. Tinted makes a one-colour copy of a ready picture, keyed by that picture's serial
 * and the opaque colour. Each QCache charges an entry its size in bytes, which bounds memory.
 * Every new ready picture takes the next serial, so a tint made from a replaced scaled picture
 * never matches the picture that replaces it.
 */
#include "ui/UIImageCache.h"

#include <QPainter>

namespace ui {

namespace {
// The cost is at least 1, so even a null image counts against the cache's limit.
qint64 CostOf(const QImage& img) {
    return std::max<qint64>(1, img.sizeInBytes());
}
}  // namespace

// With the default 96 MiB this gives 64 MiB to scaled pictures and 32 MiB to tints.
CImageCache::CImageCache(qint64 maxBytes) {
    // Two thirds for scaled pictures, one third for tinted lights.
    m_scaled.setMaxCost(maxBytes * 2 / 3);
    m_tinted.setMaxCost(maxBytes / 3);
}

const CImageCache::TReady* CImageCache::Scaled(const TImagePtr& picture, const TScaledKey& key,
                                               const TMargins& cornerSize, qreal deviceScale) {
    if (!picture || key.size.isEmpty() || key.source.isEmpty())
        return nullptr;
    // A hit hands out the stored entry's picture; QCache deletes entries it evicts, so the pointer
    // lasts only until a later insert pushes that entry out.
    if (TScaledEntry* hit = m_scaled.object(key)) {
        ++m_stats.hits;
        return &hit->ready;
    }
    ++m_stats.scaledMisses;
    auto* entry = new TScaledEntry;
    entry->keepAlive = picture;
    QImage& out = entry->ready.image;
    out = QImage(key.size, QImage::Format_ARGB32_Premultiplied);
    // The under colour is forced opaque, e.g. 0x336699 is filled as 0xFF336699; without one the
    // image starts fully transparent.
    out.fill(key.under ? QColor::fromRgba(key.under | 0xFF000000u) : QColor(Qt::transparent));
    {
        // The painter must end, which the closing brace does, before the image is converted below.
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        DrawImageSlices(p, picture->image, key.source, key.corner, QRect(QPoint(0, 0), key.size),
                        cornerSize, key.hole, false, false);
    }
    if (key.under)
        out.convertTo(QImage::Format_RGB32);  // opaque: drawn as a plain copy
    out.setDevicePixelRatio(deviceScale);
    entry->ready.serial = m_nextSerial++;
    const TReady* ready = &entry->ready;
    const qint64 cost = CostOf(out);
    if (cost > m_scaled.maxCost()) {
        // Larger than the whole cache: used once and replaced by the next one.
        static thread_local std::unique_ptr<TScaledEntry> oversize;
        oversize.reset(entry);
        return ready;
    }
    m_scaled.insert(key, entry, cost);
    return ready;
}

const CImageCache::TReady* CImageCache::Tinted(const TReady& ready, QRgb colour) {
    // Alpha is forced to 255, so the same colour given with any alpha shares one tint entry.
    colour |= 0xFF000000u;
    const TTintKey key{ready.serial, colour};
    if (TReady* hit = m_tinted.object(key)) {
        ++m_stats.hits;
        return hit;
    }
    ++m_stats.tintMisses;
    auto* tinted = new TReady;
    const QImage& src = ready.image;
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    const uint r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const uint a = qAlpha(in[x]);
            // Premultiplied: every channel scaled by the picture's alpha.
            o[x] = qRgba(int((r * a + 127) / 255), int((g * a + 127) / 255),
                         int((b * a + 127) / 255), int(a));
        }
    }
    out.setDevicePixelRatio(src.devicePixelRatio());
    tinted->image = std::move(out);
    tinted->serial = m_nextSerial++;
    const qint64 cost = CostOf(tinted->image);
    // An oversize tint lives only until the next oversize tint on the same thread replaces it.
    if (cost > m_tinted.maxCost()) {
        static thread_local std::unique_ptr<TReady> oversize;
        oversize.reset(tinted);
        return oversize.get();
    }
    m_tinted.insert(key, tinted, cost);
    return tinted;
}

void CImageCache::Clear() {
    m_scaled.clear();
    m_tinted.clear();
}

}  // namespace ui
