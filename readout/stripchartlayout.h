#pragma once

#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

namespace Tarvelink {

// The parts of the strip chart in a widget of size: the legend's row of
// names on top, the traces' area, the time axis's labels under it.
struct ChartFrame {
    QRect legend;
    QRectF plot;
    QRect timeAxis;
};
ChartFrame LayOutChart(QSize size, int textHeight);

// The legend's items left to right, each a swatch and a name textWidths[i]
// wide, cut off at the legend's right end.
std::vector<QRect> LegendItems(const QRect &legend, const std::vector<int> &textWidths);
// The item under point, or -1.
int LegendHit(const std::vector<QRect> &items, QPoint point);

// count lanes one above the other in plot, gap apart.
std::vector<QRectF> LaneRects(const QRectF &plot, int count, double gap);

// The time axis's marks: seconds before now ("-10 s") at fractions of the
// span from the left end; about every 100 pixels.
struct TimeMark {
    double fraction;
    QString text;
};
std::vector<TimeMark> TimeMarks(qint64 spanMs, double width);

// A value as an axis label, with the digits that tell apart the ends of a
// range width wide (1013.02 and 1013.04, not 1013 twice).
QString AxisLabel(double value, double width);
// The minimum, maximum and mean of a channel under its display.
QString StatsText(int count, double low, double high, double mean, int decimals);

} // namespace Tarvelink
