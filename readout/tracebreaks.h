#pragma once

#include <QtGlobal>
#include <array>

namespace Tarvelink {

// When one channel's trace breaks instead of bridging a silence: a value
// after a pause of more than Factor times the channel's median interval
// between arrivals, or the first after the port was lost. Values that
// arrive together (lines of one read) are one arrival.
class TraceBreaks {
public:
    static constexpr int Factor = 5;
    // The intervals the median is taken over, the newest kept.
    static constexpr int Window = 31;
    // Fewer intervals than this tell no cadence yet.
    static constexpr int MinIntervals = 3;

    // Whether the trace breaks before a value arriving at ms.
    bool Take(qint64 ms);
    // The next value begins a new trace.
    void Break() { m_pending = true; }
    qint64 medianInterval() const;

private:
    std::array<qint64, Window> m_intervals{};
    int m_count = 0;
    int m_next = 0;
    qint64 m_last = -1;
    bool m_pending = false;
};

} // namespace Tarvelink
