/*
 * Computes the strip chart's rectangles, time marks and texts from the sizes and numbers handed
 * in. No function draws or keeps state, so equal input gives equal layout, and StripChart can lay
 * out the frame twice in one paint.
 */
#include "stripchartlayout.h"

#include <QLocale>
#include <QSize>
#include <algorithm>
#include <cmath>

namespace Tarvelink {

namespace {

constexpr int Margin = 6;
constexpr int Swatch = 12;
constexpr int ItemGap = 14;

} // namespace

ChartFrame LayOutChart(QSize size, int textHeight) {
    ChartFrame frame;
    const int width = std::max(size.width() - 2 * Margin, 1);
    frame.legend = QRect(Margin, Margin / 2, width, textHeight + 4);
    // QRect::bottom() is the last row inside, hence the + 1. For 400 x 200 and text 14 high the
    // legend covers rows 3 to 20, the plot runs from 24 to 179 and the axis takes the 18 rows from
    // 179.
    const int top = frame.legend.bottom() + 1 + Margin / 2;
    const int axis = textHeight + 4;
    const int height = std::max(size.height() - top - axis - Margin / 2, 1);
    frame.plot = QRectF(Margin, top, width, height);
    frame.timeAxis = QRect(Margin, top + height, width, axis);
    return frame;
}

std::vector<QRect> LegendItems(const QRect &legend, const std::vector<int> &textWidths) {
    std::vector<QRect> items;
    int left = legend.left();
    for (int width : textWidths) {
        const int itemWidth = Swatch + 4 + width;
        // A name past the right end still gets an item, of width 0, so indexes stay channel
        // numbers and LegendHit cannot match it.
        const int shown = std::max(0, std::min(itemWidth, legend.right() + 1 - left));
        items.emplace_back(left, legend.top(), shown, legend.height());
        left = std::min(left + itemWidth + ItemGap, legend.right() + 1);
    }
    return items;
}

int LegendHit(const std::vector<QRect> &items, QPoint point) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].contains(point))
            return int(i);
    return -1;
}

std::vector<QRectF> LaneRects(const QRectF &plot, int count, double gap) {
    std::vector<QRectF> lanes;
    if (count <= 0)
        return lanes;
    const double height = std::max((plot.height() - gap * (count - 1)) / count, 1.0);
    for (int i = 0; i < count; ++i)
        lanes.emplace_back(plot.left(), plot.top() + i * (height + gap), plot.width(), height);
    return lanes;
}

std::vector<TimeMark> TimeMarks(qint64 spanMs, double width) {
    // Steps in seconds that divide each span evenly.
    constexpr int Steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
    const double seconds = double(spanMs) / 1000.0;
    const double wanted = std::max(1.0, width / 100.0);
    int step = Steps[std::size(Steps) - 1];
    // Takes the smallest step that leaves no more intervals than wanted: 10 s on 400 pixels allows
    // 4, 2 s gives 5, so 5 s is chosen.
    for (int candidate : Steps)
        if (seconds / candidate <= wanted) {
            step = candidate;
            break;
        }
    std::vector<TimeMark> marks;
    for (int s = int(seconds); s >= 0; s -= step) {
        const QString text = s == 0                   ? QStringLiteral("0")
                             : s % 60 == 0 && s >= 60 ? QStringLiteral("-%1 min").arg(s / 60)
                                                      : QStringLiteral("-%1 s").arg(s);
        marks.push_back({1.0 - s / seconds, text});
    }
    return marks;
}

QString AxisLabel(double value, double width) {
    int digits = 4;
    // 1013.04 with width 0.01 needs ceil(5.006) + 2 = 8 digits; 'g' drops trailing zeros. A value
    // of 0 skips this, having no logarithm.
    if (width > 0 && std::isfinite(width) && value != 0)
        digits = int(std::ceil(std::log10(std::abs(value) / width))) + 2;
    return QString::number(value, 'g', std::clamp(digits, 3, 15));
}

QString StatsText(int count, double low, double high, double mean, int decimals) {
    if (count == 0)
        return QString();
    // From 1e9 up, six significant digits replace fixed decimals, which would make the text very
    // long.
    const auto number = [decimals](double value) {
        return std::abs(value) < 1e9 ? QString::number(value, 'f', std::clamp(decimals, 0, 9))
                                     : QString::number(value, 'g', 6);
    };
    return QStringLiteral("min %1  max %2  mean %3").arg(number(low), number(high), number(mean));
}

} // namespace Tarvelink
