/*
 * Works out the six-point outline of one display segment from its cell and style, and paints it.
 * Both shapes build the top bar 'a' first and get most of the others by turning it about its first
 * point and moving the copy. The letters run counter-clockwise: a top, b upper left, c lower left,
 * d bottom, e lower right, f upper right, then g in the middle and '+' for the upright across it.
 * Sizes follow from the cell's height; its right edge is never read.
 */
#include "segments.h"

#include "platform/core/numeric.h"

#include <algorithm>
#include <cmath>

namespace Tarvelink {

namespace {

// Coordinates are worked out in 64 bits and pinned to the 32-bit range only
// when they become points, so absurd sizes draw distorted bars, never wrap.
QPoint Pt(qint64 x, qint64 y) {
    return QPoint(Saturate(x), Saturate(y));
}

SegmentPolygon Move(const SegmentPolygon &points, qint64 dx, qint64 dy) {
    SegmentPolygon moved;
    for (size_t i = 0; i < points.size(); ++i)
        moved[i] = Pt(qint64(points[i].x()) + dx, qint64(points[i].y()) + dy);
    return moved;
}

// RotatePoints pivots on point 0, so reversing a bar makes its far end the pivot.
SegmentPolygon Reversed(const SegmentPolygon &points) {
    SegmentPolygon reversed = points;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

// Horizontal bar with its left tip at (x, y), half thickness h, length d.
SegmentPolygon Hx(qint64 x, qint64 y, qint64 h, qint64 d) {
    // The left tip comes first, and while d exceeds h the others lie to its right, where
    // RotatePoints turns them by the plain angle.
    return {Pt(x, y),     Pt(x + h, y - h),     Pt(x + d - h, y - h),
            Pt(x + d, y), Pt(x + d - h, y + h), Pt(x + h, y + h)};
}

// Vertical bar with its top tip at (x, y).
SegmentPolygon Vx(qint64 x, qint64 y, qint64 h, qint64 d) {
    return {Pt(x, y),     Pt(x + h, y + h),     Pt(x + h, y + d - h),
            Pt(x, y + d), Pt(x - h, y + d - h), Pt(x - h, y + h)};
}

// Both outline functions test this first, so the default case of each switch stands for '+' alone.
bool IsSegmentName(char name) {
    return (name >= 'a' && name <= 'g') || name == '+';
}

SegmentPolygon Unknown(const Rect &cell) {
    SegmentPolygon corner;
    corner.fill(QPoint(cell.left, cell.top));
    return corner;
}

// Each edge becomes a double before the subtraction, so edges far apart cannot overflow an
// integer.
double CellHeight(const Rect &cell) {
    return double(cell.bottom) - double(cell.top);
}

// y0 is the height of bar a's axis, d a bar's length, h its half thickness and s the offset that
// keeps neighbouring tips apart.
struct HexMetrics {
    qint64 y0 = 0;
    qint64 d = 0;
    qint64 h = 0;
    qint64 s = 0;
};

HexMetrics HexMeasure(const Rect &cell, const LedStyle &style) {
    const double height = CellHeight(cell);
    HexMetrics m;
    m.y0 = Nearest(cell.top + height / 15);
    m.d = Nearest(height / 35 * 13 - 1);
    if (style.AdjustMode != 0) {
        m.h = Nearest(style.SegmentWidth / 2.0);
        if (m.h <= 0)
            m.h = 1;
        m.s = style.SegmentSeparation;
    } else {
        // For a cell 70 high d is 25, k is 4, and s and h are both 2. The lower limits keep at
        // least one pixel of each in tiny cells.
        const qint64 k = std::max<qint64>(Nearest(m.d / 6.0), 2);
        m.s = std::max<qint64>(Nearest(k / 2.0), 1);
        m.h = m.s;
    }
    return m;
}

SegmentPolygon UprightHex(const Rect &cell, char name, const LedStyle &style) {
    const HexMetrics m = HexMeasure(cell, style);
    const qint64 x0 = Nearest(cell.left + CellHeight(cell) / 12);
    // One row down is a bar and a gap at either end: with m.d 25 and m.s 2 it is 29, so g lies 29
    // below a and the bottom bar 58.
    const qint64 step = m.d + 2 * m.s;
    const SegmentPolygon a = Hx(x0, m.y0, m.h, m.d);
    const auto b = [&] { return Move(RotatePoints(a, 270), -m.s, m.s); };
    switch (name) {
    case 'a':
        return a;
    case 'b':
        return b();
    case 'c':
        return Move(b(), 0, step);
    case 'd':
        return Move(a, 0, 2 * step);
    case 'e':
        return Move(b(), step, step);
    case 'f':
        return Move(b(), step, 0);
    case 'g':
        return Move(a, 0, step);
    default:
        // Starting half a bar and two gaps below a puts the upright's middle level with g.
        return Move(RotatePoints(a, 270), Floor(m.d / 2.0), Floor(m.d / 2.0 + 2.0 * m.s));
    }
}

SegmentPolygon SlantedHex(const Rect &cell, char name, const LedStyle &style) {
    const HexMetrics m = HexMeasure(cell, style);
    // Degrees from the horizontal; at 86 the digit leans slightly to the right.
    const double angle = style.AdjustMode != 0 ? style.ItalicAngle : 86;
    const double radians = angle / 180 * 3.14159265;
    const double step = double(m.d + 2 * m.s);
    const qint64 dx = Nearest(-step * std::cos(radians));
    const qint64 dy = Nearest(step * std::sin(radians));
    // Below 90 degrees dx is negative, so the top row starts further right and the lower rows have
    // room to step left: the bottom bar begins at cell.left - 2 * dx.
    const qint64 x0 = qint64(cell.left) - 4 * dx;
    const SegmentPolygon a = Hx(x0, m.y0, m.h, m.d);
    const auto b = [&] { return Move(RotatePoints(a, angle + 180), -m.s, m.s); };
    switch (name) {
    case 'a':
        return a;
    case 'b':
        return b();
    case 'c':
        return Move(b(), dx, dy);
    case 'd':
        return Move(a, 2 * dx, 2 * dy);
    case 'e':
        // dy also serves as the distance across to the right-hand bars; at 86 degrees it is almost
        // step.
        return Move(b(), dy + dx, dy);
    case 'f':
        return Move(b(), dy, 0);
    case 'g':
        return Move(a, dx, dy);
    default:
        // The plus keeps a vertical stroke even when the digit leans.
        return Vx(x0 + Floor(m.d / 2.0), m.y0 + Floor(m.d / 2.0 + 2.0 * m.s), m.h, m.d);
    }
}

void Paint(DrawingSurface &surface, const SegmentPolygon &points, WinColor color) {
    // Both colours are set so that the outline matches the fill, and neither is put back
    // afterwards.
    surface.setForeColor(color);
    surface.setFillColor(color);
    surface.Polygon(points.data(), int(points.size()));
}

} // namespace

SegmentPolygon RotatePoints(const SegmentPolygon &points, double angle) {
    SegmentPolygon turned = points;
    const qint64 px = points[0].x();
    const qint64 py = points[0].y();
    for (size_t i = 1; i < points.size(); ++i) {
        const double dx = double(points[i].x() - px);
        // Screen y grows downwards, so the difference is flipped and a positive angle turns
        // counter-clockwise: 270 makes a bar that points right point down.
        const double dyUp = double(py - points[i].y());
        const double r = std::sqrt(dx * dx + dyUp * dyUp);
        // An offset of 0 across cannot be divided by, so it takes 90 degrees directly; a point on
        // the pivot has r 0 and stays there.
        double theta = dx != 0 ? std::atan(dyUp / dx) : 1.570796325;
        theta = theta + angle / 180 * 3.14159265;
        turned[i] = Pt(px + Nearest(r * std::cos(theta)), py - Nearest(r * std::sin(theta)));
    }
    return turned;
}

SegmentPolygon OffsetPoints(const SegmentPolygon &points, int dx, int dy) {
    return Move(points, dx, dy);
}

SegmentPolygon BevelSegment(const Rect &cell, char name, const LedStyle &style) {
    if (!IsSegmentName(name))
        return Unknown(cell);
    const double height = CellHeight(cell);
    const qint64 x = Floor(cell.left + height / 30);
    const qint64 y = Floor(cell.top + height / 40);
    const qint64 l = Floor(16 * height / 35 - 2);
    qint64 t, h, s;
    if (style.AdjustMode != 0) {
        t = style.SegmentWidth;
        h = Floor(style.SegmentWidth / 2.0);
        if (h <= 0)
            h = 1;
        s = style.SegmentSeparation;
    } else {
        // For a cell 70 high l is 30, which gives t 5, h 2 and s 1.
        t = std::max<qint64>(Floor(l / 6.0), 2);
        h = std::max<qint64>(Floor(t / 2.0), 1);
        s = std::max<qint64>(Floor(h / 3.0), 1);
    }
    const qint64 ym = y + l + 2 * s;
    // The long edge is the outer one and the short edge lies t further in, so each copy must be
    // turned with its short edge towards the middle of the digit.
    const SegmentPolygon a = {Pt(x, y),     Pt(x + t, y + t), Pt(x + l - t, y + t),
                              Pt(x + l, y), Pt(x + l, y),     Pt(x + l, y)};
    // The pivot is a's right end, with the other points to its left, so 270 acts as 90 and the
    // short edge faces right. Moving by -l then brings the bar to the left side.
    const auto b = [&] { return Move(Move(RotatePoints(Reversed(a), 270), -l, 0), -s, s); };
    const auto f = [&] { return Move(Move(RotatePoints(a, 270), l, 0), s, s); };
    const auto g = [&] { return Hx(x, ym, h, l); };
    switch (name) {
    case 'a':
        return a;
    case 'b':
        return b();
    case 'c':
        return Move(b(), 0, l + 2 * s);
    case 'd':
        return Move(RotatePoints(a, 180), l, 2 * l + 4 * s);
    case 'e':
        return Move(f(), 0, l + 2 * s);
    case 'f':
        return f();
    case 'g':
        return g();
    default:
        // The upright hangs from g's left tip; half a length right and up centres it on g.
        return Move(RotatePoints(g(), 270), Nearest(l / 2.0), Nearest(-l / 2.0));
    }
}

SegmentPolygon HexSegment(const Rect &cell, char name, const LedStyle &style) {
    if (!IsSegmentName(name))
        return Unknown(cell);
    // Italic matters only to this shape; BevelSegment does not read it.
    return style.Italic ? SlantedHex(cell, name, style) : UprightHex(cell, name, style);
}

void DrawBevelSegment(DrawingSurface &surface, const Rect &cell, char name, WinColor color,
                      const LedStyle &style) {
    if (IsSegmentName(name))
        Paint(surface, BevelSegment(cell, name, style), color);
}

void DrawHexSegment(DrawingSurface &surface, const Rect &cell, char name, WinColor color,
                    const LedStyle &style) {
    if (IsSegmentName(name))
        Paint(surface, HexSegment(cell, name, style), color);
}

} // namespace Tarvelink
