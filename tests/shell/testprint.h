/*
 * Lets a failed QCOMPARE print these values; the overloads share the namespace of the types so
 * that argument-dependent lookup finds them.
 */
#pragma once

#include "platform/gui/rect.h"
#include "shell/bevel.h"

#include <QtTest>

namespace Tarvelink {

// Readable failures for the geometry types.
inline char *toString(const Rect &r) {
    // The returned array is heap allocated, and Qt Test frees it.
    return QTest::toString(
        QStringLiteral("Rect(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
}

inline char *toString(const BevelPolygon &polygon) {
    QStringList points;
    for (const QPoint &p : polygon.points)
        points << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    // Pads the fill to eight hex digits: 0xff00 prints as 0000ff00.
    return QTest::toString(QStringLiteral("fill %1: %2")
                               .arg(polygon.fill, 8, 16, QLatin1Char('0'))
                               .arg(points.join(QLatin1Char(' '))));
}

} // namespace Tarvelink
