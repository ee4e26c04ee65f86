/*
 * Probes two pixels at the middle of each side of a rectangle, one on its edge and one just
 * beyond, and lists the sides that fail.
 */
#include "framepixels.h"

namespace Tarvelink {

QStringList FrameSidesOffPlace(const QImage &image, const QRect &place, const QColor &background) {
    const QRgb bg = background.rgb();
    // The alpha is forced on because QColor::rgb() is opaque, so the comparison with bg rests on
    // colour alone.
    const auto at = [&](int x, int y) { return image.pixel(x, y) | 0xFF000000u; };
    const QPoint c = place.center();
    struct Side {
        const char *name;
        QPoint edge;
        QPoint outside;
    };
    const Side sides[] = {
        {"top", {c.x(), place.top()}, {c.x(), place.top() - 1}},
        {"bottom", {c.x(), place.bottom()}, {c.x(), place.bottom() + 1}},
        {"left", {place.left(), c.y()}, {place.left() - 1, c.y()}},
        {"right", {place.right(), c.y()}, {place.right() + 1, c.y()}},
    };
    QStringList off;
    for (const Side &side : sides) {
        if (at(side.edge.x(), side.edge.y()) == bg || at(side.outside.x(), side.outside.y()) != bg)
            off << QString::fromLatin1(side.name);
    }
    return off;
}

} // namespace Tarvelink
