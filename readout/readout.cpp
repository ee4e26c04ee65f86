#include "readout.h"

#include "lineparse.h"
#include "platform/core/ansi.h"

#include <QDateTime>
#include <limits>

namespace Tarvelink {

Readout::Readout(ChannelList channels, QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    setChannels(std::move(channels));
}

void Readout::setChannels(ChannelList channels) {
    m_channels = std::move(channels);
    m_keys.clear();
    for (const ChannelSpec &channel : m_channels)
        m_keys.push_back(EncodeAnsi(channel.Key));
    m_values.assign(m_channels.size(), std::nullopt);
    m_found.assign(m_channels.size(), false);
    m_history.Clear();
    ++m_changes;
}

// Fills the values the line has for channels still without one in this
// block; false once every channel has its value.
bool Readout::TakeLine(QByteArrayView line) {
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (m_found[i])
            continue;
        if (const std::optional<double> value = ChannelValue(m_channels[i], m_keys[i], line)) {
            m_values[i] = value;
            m_found[i] = true;
            --m_missing;
        }
    }
    return m_missing > 0;
}

void Readout::TakeBlock(const QByteArray &block) {
    const qint64 ms = m_clock();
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
        m_missing = int(m_channels.size());
        TakeLine(setupLine);
        Record(ms);
        emit ChannelsFound();
        return;
    }
    m_found.assign(m_channels.size(), false);
    m_missing = int(m_channels.size());
    m_splitter.FeedNewestFirst(block, [this](QByteArrayView line) { return TakeLine(line); });
    if (m_missing < int(m_channels.size()))
        Record(ms);
}

void Readout::setPaused(bool paused) {
    if (paused && !m_paused)
        m_pausedAt = m_clock();
    m_paused = paused;
}

void Readout::Record(qint64 ms) {
    ++m_changes;
    if (m_paused)
        return;
    m_row.resize(m_values.size());
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_row[i] = m_values[i].value_or(std::numeric_limits<double>::quiet_NaN());
    m_history.Add(ms, m_row);
}

} // namespace Tarvelink
