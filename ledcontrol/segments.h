#pragma once

#include "ledstyle.h"
#include "platform/gui/drawingsurface.h"
#include "platform/gui/rect.h"

#include <QPoint>
#include <array>

namespace Tarvelink {

// Six points handed to the polygon call; a four-cornered bar repeats a corner.
using SegmentPolygon = std::array<QPoint, 6>;

// Turns points 1 to 5 about point 0 by angle degrees, by the arctangent of
// the ratio (so points left of the pivot come out turned by angle + 180).
SegmentPolygon RotatePoints(const SegmentPolygon &points, double angle);
SegmentPolygon OffsetPoints(const SegmentPolygon &points, int dx, int dy);

// Outline of segment name ('a'..'g' or '+') in the cell rectangle.
SegmentPolygon BevelSegment(const Rect &cell, char name, const LedStyle &style);
SegmentPolygon HexSegment(const Rect &cell, char name, const LedStyle &style);

// Pen and fill colour set to color, the polygon painted.
void DrawBevelSegment(DrawingSurface &surface, const Rect &cell, char name, WinColor color,
                      const LedStyle &style);
void DrawHexSegment(DrawingSurface &surface, const Rect &cell, char name, WinColor color,
                    const LedStyle &style);

} // namespace Tarvelink
