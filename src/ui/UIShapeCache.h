// Rounded rectangles (filled or outlined, antialiased) drawn from ready
// pictures. Rasterising such a shape flattens and scans its whole path on
// every paint, even when only a corner of it is repainted, and a device
// page repaints the same key caps and cards many times a second; a ready
// picture is only blended where the paint reaches.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>

class QPainter;

namespace ui {

// Draws the rounded rectangle `rc` (logical pixels, corner diameters
// `round`) in `colour` (ARGB): filled when `penWidth` is 0, otherwise its
// outline of that width inside `rc`. The picture is made once per size in
// device pixels, colour, pen, corners and scale and kept (bounded by
// bytes); a painter that rotates or shears, or a shape too large to keep,
// is drawn directly.
void DrawRoundedShape(QPainter& p, const QRect& rc, std::uint32_t colour, int penWidth,
                      const QSize& round);

// Pictures made so far (misses) and drawn from the cache (hits) on this
// thread, for tests and benchmarks.
struct TShapeCacheStats {
    std::uint64_t misses = 0;
    std::uint64_t hits = 0;
};
TShapeCacheStats ShapeCacheStats();

}  // namespace ui
