#pragma once

#include "autosetup.h"
#include "channel.h"
#include "channelreader.h"
#include "charthistory.h"
#include "linesplitter.h"
#include "tracebreaks.h"
#include "valuehistory.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace Tarvelink {

// The values behind the Readout window: received blocks are cut into lines,
// and each line that feeds a channel is a row: each channel keeps its newest
// value, the history keeps every row, the chart its shares of them.
class Readout : public QObject {
    Q_OBJECT
public:
    // Milliseconds since the epoch by default; tests pass their own.
    using Clock = std::function<qint64()>;

    explicit Readout(ChannelList channels, qsizetype historyPoints = ValueHistory::DefaultLimit,
                     QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    qint64 now() const { return m_clock(); }
    // Headers seen by someone who reads every line, for the set-up.
    void setHeaders(const HeaderBook *headers) { m_autoSetup.setHeaders(headers); }

    void TakeBlock(const QByteArray &block);
    // The port went away or was closed: every trace breaks there.
    void PortLost();

    const ChannelList &channels() const { return m_channels; }
    // New channels start without values, history and chart.
    void setChannels(ChannelList channels);
    const std::vector<std::optional<double>> &values() const { return m_values; }

    const ValueHistory &history() const { return m_history; }
    const ChartHistory &chart() const { return m_chart; }
    // While paused the chart takes nothing; the values and the history
    // still follow.
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // The moment the chart shows: now, or that of the last pause.
    qint64 chartTime() const { return m_paused ? m_pausedAt : now(); }

    // Counts the blocks that changed a value, for redraws that skip when
    // nothing did.
    quint64 changes() const { return m_changes; }

signals:
    // The channels were set up from the lines by themselves.
    void ChannelsFound();
    // A block changed a value.
    void Changed();
    // A line fed at least one channel: its row, NaN for the others.
    void RowTaken(const ValueRow &row);

private:
    bool TakeLine(QByteArrayView line, qint64 ms, bool tellRows);
    void EndBlock(qint64 ms);

    ChannelList m_channels;
    ChannelReader m_reader;
    std::vector<std::optional<double>> m_values;
    std::vector<std::optional<double>> m_lineValues;
    std::vector<TraceBreaks> m_breaks;
    ValueRow m_row;
    // What the block's lines bring to the chart: they all arrived at once.
    std::vector<ChartCell> m_blockCells;
    LineSplitter m_splitter;
    AutoSetup m_autoSetup;
    ValueHistory m_history;
    ChartHistory m_chart;
    Clock m_clock;
    bool m_paused = false;
    qint64 m_pausedAt = 0;
    quint64 m_changes = 0;
};

} // namespace Tarvelink
