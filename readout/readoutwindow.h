#pragma once

#include "csvrecorder.h"
#include "ledcontrol/numberled.h"
#include "readout.h"
#include "readoutsettings.h"

#include <QTimer>
#include <QWidget>
#include <vector>

class QComboBox;
class QPushButton;

namespace Tarvelink {

class Dialogs;
class HeaderBook;
class StripChart;
class Terminal;

// The Readout window: the received lines' values on one LED display per
// channel, with the minimum, maximum and mean of the span shown under each,
// in a grid that follows the window's size, over a strip chart of the last
// 10 s, 1 min or 10 min. It reads the traffic only while open, and redraws
// displays and chart once after a change, never per block and never without
// one.
class ReadoutWindow : public QWidget {
    Q_OBJECT
public:
    ReadoutWindow(Terminal &terminal, Dialogs &dialogs, const ReadoutSettings &settings,
                  const HeaderBook *headers = nullptr, QWidget *parent = nullptr);

    // The window's place, size, span, layout and channels as they are now.
    ReadoutSettings settings() const;

    Readout &readout() { return m_readout; }
    const std::vector<NumberLED *> &displays() const { return m_displays; }
    StripChart *chart() const { return m_chart; }
    const CsvRecorder &recorder() const { return m_recorder; }

    void cmbSpan_Change();
    void cmbLayout_Change();
    void cmdPause_Click();
    void cmdExport_Click();
    void cmdRecord_Click();
    void cmdChannels_Click();
    void timDisplays_Timer();
    void timChart_Timer();

    QComboBox *cmbSpan = nullptr;
    QComboBox *cmbLayout = nullptr;
    QPushButton *cmdPause = nullptr;
    QPushButton *cmdRecord = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdChannels = nullptr;

    // The displays redraw at most this often after a change; the chart at
    // most once in this many display frames.
    static constexpr int DisplayIntervalMs = 34;
    static constexpr int ChartFrames = 4;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void BuildDisplays();
    void LayoutDisplays();
    void SetUpDisplay(NumberLED &led, const ChannelSpec &channel);
    void PlaceDisplay(NumberLED &led, const ChannelSpec &channel);
    bool SetStats(std::size_t i, const std::vector<const ChartHistory::Share *> &shares);
    void ShowStats();
    void RecordingChanged();
    void Readout_Changed();
    void Recorder_Failed(const QString &path, const QString &description);
    ChartSpan Span() const;
    QStringList ColumnNames() const;

    Dialogs &m_dialogs;
    Readout m_readout;
    CsvRecorder m_recorder;
    WinColor m_alarmColor;
    QWidget *m_grid = nullptr;
    std::vector<NumberLED *> m_displays;
    std::vector<bool> m_alarms;
    StripChart *m_chart = nullptr;
    QTimer *m_timDisplays = new QTimer(this);
    QTimer *m_timChart = new QTimer(this);
    quint64 m_shownChanges = 0;
    QMetaObject::Connection m_recording;
};

} // namespace Tarvelink
