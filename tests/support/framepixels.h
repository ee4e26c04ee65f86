#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

namespace Tarvelink {

// The sides of a frame that do not stand where it was placed: in the middle
// of each side, the outermost pixel of place must differ from background and
// the pixel just outside it must be background. Empty when all four stand.
QStringList FrameSidesOffPlace(const QImage &image, const QRect &place, const QColor &background);

} // namespace Tarvelink
