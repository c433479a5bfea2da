// Pictures made ready for drawing: a picture's source part scaled (with
// its nine-slice corners) to the size it covers in device pixels, and such
// a scaled picture tinted with a light colour. Both are kept, so painting
// a control again only blends a ready picture: no scaling, no conversion
// and no new image per paint. Bounded by bytes, least recently used first out.
#pragma once

#include <QCache>
#include <QImage>
#include <QRect>
#include <cstdint>

#include "ui/UIRender.h"

namespace ui {

class CImageCache {
public:
    struct TScaledKey {
        const TImageInfo* image = nullptr;  // kept alive by the entry
        QRect source;                       // picture pixels
        TMargins corner;                    // picture pixels
        bool hole = false;
        QSize size;      // device pixels
        QRgb under = 0;  // an opaque colour under the picture, or 0
        bool operator==(const TScaledKey&) const = default;
    };
    // A ready picture; `serial` tells it apart from any later one.
    struct TReady {
        QImage image;
        std::uint64_t serial = 0;
    };
    struct TStats {
        std::uint64_t scaledMisses = 0;
        std::uint64_t tintMisses = 0;
        std::uint64_t hits = 0;
    };

    explicit CImageCache(qint64 maxBytes = qint64(96) << 20);

    // The picture's source part (nine slices when `corner` is set, the
    // middle left out with `hole`) at `key.size` device pixels, with the
    // device pixel ratio `deviceScale`. `cornerSize` is the corners' size
    // in device pixels. With an `under` colour the result is that colour
    // with the picture over it, an opaque picture that is copied rather
    // than blended. Null when the key is empty.
    const TReady* Scaled(const TImagePtr& picture, const TScaledKey& key,
                         const TMargins& cornerSize, qreal deviceScale);
    // `ready` filled with `colour` (its alpha kept): a light in that colour.
    const TReady* Tinted(const TReady& ready, QRgb colour);

    void Clear();
    const TStats& Stats() const { return m_stats; }
    qint64 Bytes() const { return m_scaled.totalCost() + m_tinted.totalCost(); }

private:
    struct TScaledEntry {
        TImagePtr keepAlive;
        TReady ready;
    };
    struct TTintKey {
        std::uint64_t serial = 0;
        QRgb colour = 0;
        bool operator==(const TTintKey&) const = default;
    };
    friend size_t qHash(const TScaledKey& k, size_t seed) noexcept {
        return qHashMulti(seed, k.image, k.source.x(), k.source.y(), k.source.width(),
                          k.source.height(), k.corner.left, k.corner.top, k.corner.right,
                          k.corner.bottom, k.hole, k.size.width(), k.size.height(), k.under);
    }
    friend size_t qHash(const TTintKey& k, size_t seed) noexcept {
        return qHashMulti(seed, k.serial, k.colour);
    }

    QCache<TScaledKey, TScaledEntry> m_scaled;
    QCache<TTintKey, TReady> m_tinted;
    std::uint64_t m_nextSerial = 1;
    TStats m_stats;
};

}  // namespace ui
