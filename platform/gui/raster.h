#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace Tarvelink {

// Aliased drawing straight into an RGB32 image, in logical coordinates that
// are scaled by the image's device pixel ratio. QPainter's rasteriser and
// cosmetic stroker cost about a microsecond each per small polygon, which is
// most of an LED frame; these loops cost a fraction of that.

// Fills every pixel whose point lies inside the closed polygon (odd-even
// rule; left and top edges inside, right and bottom edges outside).
void FillPolygon(QImage &image, const QPoint *points, int count, QRgb color);

// Draws the closed outline with a square pen of penWidth logical pixels;
// every vertex pixel is covered. Returns false, drawing nothing of it, for
// an edge too long to walk pixel by pixel; the caller then strokes it.
bool StrokeClosedOutline(QImage &image, const QPoint *points, int count, int penWidth, QRgb color);

// Fills the logical rectangle, clipped to the image.
void FillRect(QImage &image, const QRect &rect, QRgb color);

} // namespace Tarvelink
