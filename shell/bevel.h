#pragma once

#include "platform/gui/rect.h"
#include "platform/gui/wincolor.h"

#include <QPoint>
#include <QVector>
#include <vector>

namespace Tarvelink {

constexpr int BevelRaised = 1;
constexpr int BevelSunken = 2;

// The two halves of a band between inset p and inset q (p <= q) of a
// rectangle. Each is a six-point polygon; they meet on the diagonals at the
// top-right and bottom-left corners.
struct BevelBand {
    QVector<QPoint> topLeft;
    QVector<QPoint> bottomRight;
};
BevelBand BandPolygons(const Rect &rect, int p, int q);

// One filled polygon of a bevel, in the order it is drawn.
struct BevelPolygon {
    WinColor fill = 0;
    QVector<QPoint> points;
    friend bool operator==(const BevelPolygon &, const BevelPolygon &) = default;
};

// Every polygon of a bevel in drawing order: the flat band (always), the
// outer band top-left half first, the inner band bottom-right half first.
// The half drawn second wins the diagonal pixels the two halves share, so the
// order is part of the look. A style other than raised or sunken leaves its
// band out.
std::vector<BevelPolygon> BevelPolygons(const Rect &rect, int innerWidth, int outerWidth,
                                        int gapWidth, int innerStyle, int outerStyle);

} // namespace Tarvelink
