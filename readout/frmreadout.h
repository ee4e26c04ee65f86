#pragma once

#include "ledcontrol/numberled.h"
#include "readout.h"
#include "readoutsettings.h"

#include <QTimer>
#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLegendMarker;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace Tarvelink {

class Dialogs;
class Terminal;

// The Readout window: the received lines' values on one LED display per
// channel, in a grid that follows the window's size, over a strip chart of
// the last 10 s, 1 min or 10 min. It reads the traffic only while open, and
// redraws displays and chart from timers, never per block.
class frmReadout : public QWidget {
    Q_OBJECT
public:
    frmReadout(Terminal &terminal, Dialogs &dialogs, const ReadoutSettings &settings,
               QWidget *parent = nullptr);

    // The window's place, size, span and channels as they are now.
    ReadoutSettings settings() const;

    // Whether the window took its place from the settings.
    bool placeKept() const { return m_placeKept; }
    Readout &readout() { return m_readout; }
    const std::vector<NumberLED *> &displays() const { return m_displays; }
    QChart *chart() const { return m_chart; }
    const std::vector<QLineSeries *> &series() const { return m_series; }

    void cmbSpan_Change();
    void cmdPause_Click();
    void cmdExport_Click();
    void cmdChannels_Click();
    void timDisplays_Timer();
    void timChart_Timer();

    QComboBox *cmbSpan = nullptr;
    QPushButton *cmdPause = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdChannels = nullptr;

    // Redraws at most this often; the chart, dearer, less often.
    static constexpr int DisplayIntervalMs = 34;
    static constexpr int ChartIntervalMs = 200;
    // Points a series draws: about one a pixel column of the chart.
    static constexpr int ChartPoints = 400;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void BuildDisplays();
    void LayoutDisplays();
    void SetUpDisplay(NumberLED &led, const ChannelSpec &channel);
    void PlaceDisplay(NumberLED &led, const ChannelSpec &channel);
    void BuildSeries();
    void ToggleSeries(QLineSeries &series, QLegendMarker &marker);
    ChartSpan Span() const;
    QStringList ColumnNames() const;

    Dialogs &m_dialogs;
    Readout m_readout;
    WinColor m_alarmColor;
    bool m_placeKept = false;
    QWidget *m_grid = nullptr;
    std::vector<NumberLED *> m_displays;
    std::vector<bool> m_alarms;
    QChart *m_chart = nullptr;
    QChartView *m_chartView = nullptr;
    QValueAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    std::vector<QLineSeries *> m_series;
    QTimer m_timDisplays;
    QTimer m_timChart;
    quint64 m_shownChanges = 0;
};

} // namespace Tarvelink
