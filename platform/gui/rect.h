#pragma once

#include <QtGlobal>

namespace Tarvelink {

// left, top, right, bottom in surface pixels; right and bottom exclusive.
struct Rect {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

} // namespace Tarvelink
