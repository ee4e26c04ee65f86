/*
 * Turns a bevel's widths and styles into coloured polygons, without drawing them. Three nested
 * bands run inwards from the rectangle, outer bevel, gap and inner bevel, each split into a
 * top-left and a bottom-right half, so that light and dark halves look raised or sunken.
 */
#include "bevel.h"

namespace Tarvelink {

namespace {

constexpr WinColor White = RGBColor(255, 255, 255);
const WinColor Shadow = SystemColor(COLOR_BTNSHADOW);
const WinColor Face = SystemColor(COLOR_BTNFACE);

// Light and dark colour of a band's top-left and bottom-right halves.
struct BandColors {
    WinColor topLeft;
    WinColor bottomRight;
};

BandColors ColorsOf(int style) {
    // Any style but raised gets the sunken colours, so callers ask IsDrawn first.
    if (style == BevelRaised)
        return {White, Shadow};
    return {Shadow, White};
}

bool IsDrawn(int style) {
    return style == BevelRaised || style == BevelSunken;
}

} // namespace

BevelBand BandPolygons(const Rect &r, int p, int q) {
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    BevelBand band;
    // p is the inset of the band's outer edge, q that of its inner one; the halves meet along the
    // diagonals at top right and bottom left.
    band.topLeft = {{L + p, T + p}, {R - p, T + p}, {R - q, T + q},
                    {L + q, T + q}, {L + q, B - q}, {L + p, B - p}};
    band.bottomRight = {{L + p, B - p}, {R - p, B - p}, {R - p, T + p},
                        {R - q, T + q}, {R - q, B - q}, {L + q, B - q}};
    return band;
}

std::vector<BevelPolygon> BevelPolygons(const Rect &rect, int innerWidth, int outerWidth,
                                        int gapWidth, int innerStyle, int outerStyle) {
    const int c = innerWidth, d = outerWidth, e = gapWidth;
    std::vector<BevelPolygon> polygons;

    // Outer 1, gap 2 and inner 1 give insets 0 to 1, 1 to 3 and 3 to 4.
    const BevelBand flat = BandPolygons(rect, d, d + e);
    polygons.push_back({Face, flat.topLeft});
    polygons.push_back({Face, flat.bottomRight});

    if (IsDrawn(outerStyle)) {
        const BevelBand outer = BandPolygons(rect, 0, d);
        const BandColors colors = ColorsOf(outerStyle);
        polygons.push_back({colors.topLeft, outer.topLeft});
        polygons.push_back({colors.bottomRight, outer.bottomRight});
    }
    if (IsDrawn(innerStyle)) {
        const BevelBand inner = BandPolygons(rect, d + e, d + e + c);
        const BandColors colors = ColorsOf(innerStyle);
        polygons.push_back({colors.bottomRight, inner.bottomRight});
        polygons.push_back({colors.topLeft, inner.topLeft});
    }
    return polygons;
}

} // namespace Tarvelink
