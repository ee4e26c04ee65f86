/*
 * Paints the strip chart and turns clicks on its legend into hidden or shown channels. Setters and
 * clicks only store state and call update(); the drawing happens in paintEvent, which takes its
 * rectangles from the layout functions and its values from the readout. Painting also stores the
 * legend's rectangles, which the next mouse press is tested against. The shown flags are indexed
 * by channel number, so ChannelsChanged has to run after the readout's channels change and before
 * the next paint.
 */
#include "stripchart.h"

#include "readout.h"
#include "stripchartlayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>

namespace Tarvelink {

namespace {

constexpr double LaneGap = 6;
const QColor Background(255, 255, 255);
const QColor LaneFrame(200, 200, 200);
const QColor LabelColor(90, 90, 90);

} // namespace

StripChart::StripChart(const Readout &readout, QWidget *parent)
    : QWidget(parent), m_readout(readout) {
    // Qt does not clear the background of such a widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ChannelsChanged();
}

QColor StripChart::TraceColor(int channel) {
    static const std::array<QColor, 8> Colors{
        QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44), QColor(148, 103, 189),
        QColor(255, 127, 14), QColor(23, 190, 207), QColor(140, 86, 75), QColor(227, 119, 194)};
    // Colours repeat after eight channels: channel 8 gets channel 0's again.
    return Colors[std::size_t(channel) % Colors.size()];
}

void StripChart::setChartLayout(ChartLayout layout) {
    m_layout = layout;
    update();
}

void StripChart::setSpan(ChartSpan span) {
    m_span = span;
    update();
}

void StripChart::ChannelsChanged() {
    m_shown.assign(m_readout.channels().size(), true);
    update();
}

bool StripChart::shown(int channel) const {
    return channel >= 0 && std::size_t(channel) < m_shown.size() && m_shown[std::size_t(channel)];
}

void StripChart::Toggle(int channel) {
    // LegendHit gives -1 for a click beside the names, which ends here without a repaint.
    if (channel < 0 || std::size_t(channel) >= m_shown.size())
        return;
    m_shown[std::size_t(channel)] = !m_shown[std::size_t(channel)];
    update();
}

void StripChart::mousePressEvent(QMouseEvent *event) {
    Toggle(LegendHit(m_legend, event->position().toPoint()));
    event->accept();
}

void StripChart::PaintLegend(QPainter &painter) {
    const ChannelList &channels = m_readout.channels();
    std::vector<int> widths;
    for (const ChannelSpec &channel : channels)
        widths.push_back(painter.fontMetrics().horizontalAdvance(channel.Name));
    const ChartFrame frame = LayOutChart(size(), painter.fontMetrics().height());
    m_legend = LegendItems(frame.legend, widths);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const QRect item = m_legend[i];
        if (item.width() <= 0)
            continue;
        QColor color = TraceColor(int(i));
        QColor text = LabelColor;
        // A hidden channel keeps its legend item, only fainter, so that a click can bring it back.
        if (!m_shown[i]) {
            color.setAlpha(70);
            text.setAlpha(110);
        }
        const int swatchTop = item.center().y() - 5;
        // The 12 pixel swatch and the text offset of 16 match Swatch and Swatch + 4 in
        // LegendItems; change them together or names no longer fit their items.
        painter.fillRect(QRect(item.left(), swatchTop, 12, 10), color);
        painter.setPen(text);
        painter.drawText(item.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         channels[i].Name);
    }
}

void StripChart::PaintTimeAxis(QPainter &painter, const QRect &axis, const QRectF &plot) {
    painter.setPen(LabelColor);
    for (const TimeMark &mark : TimeMarks(SpanMs(m_span), plot.width())) {
        const double x = plot.left() + mark.fraction * plot.width();
        const int width = painter.fontMetrics().horizontalAdvance(mark.text);
        // Centred under its mark but kept inside the axis: a 30 pixel label at x = 6 would start
        // at -9 and is moved to 6.
        const int left = std::clamp(int(x) - width / 2, axis.left(), axis.right() - width);
        painter.drawText(QRect(left, axis.top(), width + 1, axis.height()), Qt::AlignCenter,
                         mark.text);
        painter.setPen(LaneFrame);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        painter.setPen(LabelColor);
    }
}

void StripChart::paintEvent(QPaintEvent *) {
    ++m_paints;
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    const ChartFrame frame = LayOutChart(size(), painter.fontMetrics().height());
    PaintLegend(painter);
    PaintTimeAxis(painter, frame.timeAxis, frame.plot);

    const qint64 now = m_readout.chartTime();
    const std::vector<const ChartHistory::Share *> shares = m_readout.chart().Shares(m_span, now);
    std::vector<int> drawn;
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        if (m_shown[i])
            drawn.push_back(int(i));
    const int laneCount = m_layout == ChartLayout::Lanes ? int(drawn.size()) : 1;
    const std::vector<QRectF> lanes = LaneRects(frame.plot, std::max(laneCount, 1), LaneGap);
    m_lanes.clear();
    const auto shared = AutoRange(ValueExtent(shares, m_shown));
    for (std::size_t n = 0; n < drawn.size(); ++n) {
        const int channel = drawn[n];
        const QRectF lane = lanes[m_layout == ChartLayout::Lanes ? n : 0];
        std::vector<bool> only(m_shown.size(), false);
        only[std::size_t(channel)] = true;
        const auto range =
            m_layout == ChartLayout::Lanes ? AutoRange(ValueExtent(shares, only)) : shared;
        // Indexed by order of drawing, not by channel: with channels 0 and 2 shown, m_lanes[1] is
        // channel 2's. The shared layout stores the same rectangle for each.
        m_lanes.push_back(lane);
        if (m_layout == ChartLayout::Lanes || n == 0) {
            painter.setPen(LaneFrame);
            painter.drawRect(lane);
            painter.setPen(LabelColor);
            const QRectF label = lane.adjusted(3, 1, -3, -1);
            // Half the range is passed, taken as a difference of halves, since second - first
            // could overflow to infinity for ends near the limits of double.
            painter.drawText(label, Qt::AlignLeft | Qt::AlignTop,
                             AxisLabel(range.second, range.second / 2 - range.first / 2));
            painter.drawText(label, Qt::AlignLeft | Qt::AlignBottom,
                             AxisLabel(range.first, range.second / 2 - range.first / 2));
        }
        painter.save();
        // Confines the trace to its lane; without the restore below, the next lane's frame and
        // labels would be clipped to this one.
        painter.setClipRect(lane);
        painter.setPen(QPen(TraceColor(channel), 1));
        for (const QPolygonF &piece :
             TracePieces(shares, channel, m_span, now, range, lane.adjusted(0, 2, 0, -2)))
            painter.drawPolyline(piece);
        painter.restore();
    }
}

} // namespace Tarvelink
