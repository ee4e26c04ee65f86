#include "readout.h"

#include "lineparse.h"
#include "platform/core/ansi.h"

#include <QDateTime>
#include <limits>

namespace Tarvelink {

Readout::Readout(ChannelList channels, qsizetype historyPoints, QObject *parent)
    : QObject(parent), m_history(0, historyPoints),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    setChannels(std::move(channels));
}

void Readout::setChannels(ChannelList channels) {
    m_channels = std::move(channels);
    m_keys.clear();
    m_prefixes.clear();
    for (const ChannelSpec &channel : m_channels) {
        m_keys.push_back(EncodeAnsi(channel.Key));
        m_prefixes.push_back(EncodeAnsi(channel.Prefix));
    }
    const std::size_t count = m_channels.size();
    m_values.assign(count, std::nullopt);
    m_breaks.assign(count, TraceBreaks());
    m_row.values.assign(count, 0);
    m_rowBreaks.assign(count, false);
    m_history.Reset(int(count), m_history.limit());
    m_chart.Clear();
    ++m_changes;
}

// The row of one line; false when it fed no channel.
bool Readout::TakeLine(QByteArrayView line, qint64 ms) {
    bool fed = false;
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const std::optional<double> value =
            ChannelValue(m_channels[i], m_keys[i], m_prefixes[i], line);
        m_row.values[i] = value.value_or(std::numeric_limits<double>::quiet_NaN());
        m_rowBreaks[i] = value && m_breaks[i].Take(ms);
        if (value) {
            m_values[i] = value;
            fed = true;
        }
    }
    if (!fed)
        return false;
    m_row.ms = ms;
    m_history.Add(ms, m_row.values);
    if (!m_paused)
        m_chart.Add(ms, m_row.values, m_rowBreaks);
    emit RowTaken(m_row);
    return true;
}

void Readout::TakeBlock(const QByteArray &block) {
    const qint64 ms = m_clock();
    bool changed = false;
    if (m_channels.empty()) {
        std::optional<ChannelList> found;
        QByteArray setupLine;
        m_splitter.Feed(block, [&](QByteArrayView line) {
            found = m_autoSetup.Take(line);
            if (found)
                setupLine = line.toByteArray();
            return !found;
        });
        if (!found)
            return;
        setChannels(std::move(*found));
        TakeLine(setupLine, ms);
        emit ChannelsFound();
        changed = true;
    } else {
        m_splitter.Feed(block, [&](QByteArrayView line) {
            changed = TakeLine(line, ms) || changed;
            return true;
        });
    }
    if (changed) {
        ++m_changes;
        emit Changed();
    }
}

void Readout::PortLost() {
    for (TraceBreaks &breaks : m_breaks)
        breaks.Break();
}

void Readout::setPaused(bool paused) {
    if (paused && !m_paused)
        m_pausedAt = m_clock();
    m_paused = paused;
}

} // namespace Tarvelink
