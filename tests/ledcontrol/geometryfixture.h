#pragma once

#include "ledcontrol/digitcell.h"
#include "ledcontrol/segments.h"
#include "platform/gui/drawingsurface.h"

#include <QList>
#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace Tarvelink {

// Cells as the default layout builds them: 35 x 60 at a pitch of 49 from (10, 10).
inline std::vector<DigitCell> DefaultCells(int count) {
    std::vector<DigitCell> cells(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        cells[size_t(i)] = DigitCell{10 + 49 * i, 10, 35, 60, {}};
    return cells;
}

// "(12, 11), (20, 19), ..." as written in the point tables.
inline QList<QPoint> ParsePoints(const QString &text) {
    static const QRegularExpression pair(QStringLiteral("\\((-?\\d+),\\s*(-?\\d+)\\)"));
    QList<QPoint> points;
    for (const QRegularExpressionMatch &m : pair.globalMatch(text))
        points.append(QPoint(m.captured(1).toInt(), m.captured(2).toInt()));
    return points;
}

inline QList<QPoint> ToList(const SegmentPolygon &polygon) {
    return QList<QPoint>(polygon.begin(), polygon.end());
}

} // namespace Tarvelink
