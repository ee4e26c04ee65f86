/*
 * Turns each received block into rows of channel values and one chart entry, all stamped with a
 * single clock reading taken as the block arrives. The splitter cuts the block into lines; a line
 * that feeds a channel updates the newest values, the history and the block's chart cells. While
 * there are no channels, lines go to the automatic set-up instead, until it returns a channel
 * list. The vectors indexed by channel must match m_channels in size, so setChannels refills them
 * together.
 */
#include "readout.h"

#include <QDateTime>
#include <QMetaMethod>
#include <limits>

namespace Tarvelink {

Readout::Readout(ChannelList channels, qsizetype historyPoints, QObject *parent)
    : QObject(parent), m_history(0, historyPoints),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    setChannels(std::move(channels));
}

void Readout::setChannels(ChannelList channels) {
    m_channels = std::move(channels);
    m_reader = ChannelReader(m_channels);
    const std::size_t count = m_channels.size();
    m_values.assign(count, std::nullopt);
    m_lineValues.assign(count, std::nullopt);
    m_breaks.assign(count, TraceBreaks());
    m_row.values.assign(count, 0);
    m_blockCells.assign(count, ChartCell());
    m_history.Reset(int(count), m_history.limit());
    m_chart.Clear();
    ++m_changes;
}

// The row of one line; false when it fed no channel. A trace breaks only
// before the first value of a block: the others arrived with it.
bool Readout::TakeLine(QByteArrayView line, qint64 ms, bool tellRows) {
    if (!m_reader.Read(line, m_lineValues))
        return false;
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const std::optional<double> &value = m_lineValues[i];
        m_row.values[i] = value.value_or(std::numeric_limits<double>::quiet_NaN());
        if (!value)
            continue;
        m_values[i] = value;
        ChartCell &cell = m_blockCells[i];
        // The && asks for a break only at the channel's first value in the block: of the values 1,
        // 2, 3 from three lines, only the 1 can carry it.
        cell.Take(*value, cell.count == 0 && m_breaks[i].Take(ms));
    }
    m_row.ms = ms;
    m_history.Add(ms, m_row.values);
    if (tellRows)
        emit RowTaken(m_row);
    return true;
}

void Readout::EndBlock(qint64 ms) {
    if (!m_paused)
        m_chart.Add(ms, m_blockCells);
    // Emptied while paused too, or values from the pause would reach the chart with the first
    // block after it.
    m_blockCells.assign(m_channels.size(), ChartCell());
}

void Readout::TakeBlock(const QByteArray &block) {
    const qint64 ms = m_clock();
    // Rows are made for a recording only while one listens.
    static const QMetaMethod rowTaken = QMetaMethod::fromSignal(&Readout::RowTaken);
    const bool tellRows = isSignalConnected(rowTaken);
    bool changed = false;
    if (m_channels.empty()) {
        std::optional<ChannelList> found;
        QByteArray setupLine;
        m_splitter.Feed(block, [&](QByteArrayView line) {
            found = m_autoSetup.Take(line);
            // Copied because the line is read again as a row after the walk, once the channels
            // exist.
            if (found)
                setupLine = line.toByteArray();
            return !found;
        });
        if (!found)
            return;
        setChannels(std::move(*found));
        TakeLine(setupLine, ms, tellRows);
        emit ChannelsFound();
        changed = true;
    } else {
        m_splitter.Feed(block, [&](QByteArrayView line) {
            // TakeLine stands left of the || so that it runs for each line, even once changed is
            // true.
            changed = TakeLine(line, ms, tellRows) || changed;
            return true;
        });
    }
    if (changed) {
        EndBlock(ms);
        ++m_changes;
        emit Changed();
    }
}

void Readout::PortLost() {
    for (TraceBreaks &breaks : m_breaks)
        breaks.Break();
}

void Readout::setPaused(bool paused) {
    // A second pause in a row keeps the first moment.
    if (paused && !m_paused)
        m_pausedAt = m_clock();
    m_paused = paused;
}

} // namespace Tarvelink
