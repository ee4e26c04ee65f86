#pragma once

#include "autosetup.h"
#include "channel.h"
#include "charthistory.h"
#include "linesplitter.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace Tarvelink {

// The values behind the Readout window: received blocks are cut into lines,
// each channel keeps the value of the newest line it matched, and the chart
// history takes the values of every block that brought one. A block costs
// little more than finding its line ends: the lines are read newest first
// and only until every channel has its value.
class Readout : public QObject {
    Q_OBJECT
public:
    // Milliseconds since the epoch by default; tests pass their own.
    using Clock = std::function<qint64()>;

    explicit Readout(ChannelList channels, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    qint64 now() const { return m_clock(); }

    void TakeBlock(const QByteArray &block);

    const ChannelList &channels() const { return m_channels; }
    // New channels start without values and with an empty chart.
    void setChannels(ChannelList channels);
    const std::vector<std::optional<double>> &values() const { return m_values; }

    const ChartHistory &history() const { return m_history; }
    // While paused the chart takes nothing; the values still follow.
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // The moment of the last pause.
    qint64 pausedAt() const { return m_pausedAt; }

    // Counts the blocks that changed a value, for redraws that skip when
    // nothing did.
    quint64 changes() const { return m_changes; }

signals:
    // The channels were set up from the lines by themselves.
    void ChannelsFound();
    // A block changed a value.
    void Changed();

private:
    bool TakeLine(QByteArrayView line);
    void Record(qint64 ms);

    ChannelList m_channels;
    std::vector<QByteArray> m_keys;
    std::vector<std::optional<double>> m_values;
    std::vector<bool> m_found;
    std::vector<double> m_row;
    int m_missing = 0;
    LineSplitter m_splitter;
    AutoSetup m_autoSetup;
    ChartHistory m_history;
    Clock m_clock;
    bool m_paused = false;
    qint64 m_pausedAt = 0;
    quint64 m_changes = 0;
};

} // namespace Tarvelink
