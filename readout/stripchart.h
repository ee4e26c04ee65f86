#pragma once

#include "readoutsettings.h"

#include <QColor>
#include <QWidget>
#include <vector>

namespace Tarvelink {

class Readout;

// The strip chart under the displays: the span before the chart's moment,
// a lane per shown channel, each scaled to its own values, or one shared
// axis. A click on a name in the legend hides or shows its channel.
class StripChart : public QWidget {
    Q_OBJECT
public:
    explicit StripChart(const Readout &readout, QWidget *parent = nullptr);

    void setChartLayout(ChartLayout layout);
    ChartLayout chartLayout() const { return m_layout; }
    void setSpan(ChartSpan span);
    ChartSpan span() const { return m_span; }
    // The channels changed: all are shown again.
    void ChannelsChanged();

    bool shown(int channel) const;
    void Toggle(int channel);

    // Where each shown channel was drawn the last time, and the legend's
    // items; for the tests.
    const std::vector<QRectF> &lanes() const { return m_lanes; }
    const std::vector<QRect> &legendItems() const { return m_legend; }
    quint64 paints() const { return m_paints; }

    static QColor TraceColor(int channel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void PaintLegend(QPainter &painter);
    void PaintTimeAxis(QPainter &painter, const QRect &axis, const QRectF &plot);

    const Readout &m_readout;
    ChartLayout m_layout = ChartLayout::Lanes;
    ChartSpan m_span = ChartSpan::TenSeconds;
    std::vector<bool> m_shown;
    std::vector<QRectF> m_lanes;
    std::vector<QRect> m_legend;
    quint64 m_paints = 0;
};

} // namespace Tarvelink
