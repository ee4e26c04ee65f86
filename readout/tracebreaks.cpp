/*
 * Compares each new interval between a channel's values with the median of its recent ones to
 * decide where the trace breaks.
 */
#include "tracebreaks.h"

#include <algorithm>

namespace Tarvelink {

qint64 TraceBreaks::medianInterval() const {
    if (m_count == 0)
        return 0;
    std::array<qint64, Window> sorted = m_intervals;
    const auto middle = sorted.begin() + m_count / 2;
    std::nth_element(sorted.begin(), middle, sorted.begin() + m_count);
    return *middle;
}

bool TraceBreaks::Take(qint64 ms) {
    bool breaks = m_pending;
    m_pending = false;
    if (m_last >= 0 && ms > m_last) {
        const qint64 interval = ms - m_last;
        // Tested before the interval joins the window: at a median of 100 ms, 500 still bridges
        // and 501 breaks.
        if (m_count >= MinIntervals && interval > Factor * medianInterval())
            breaks = true;
        m_intervals[std::size_t(m_next)] = interval;
        m_next = (m_next + 1) % Window;
        m_count = std::min(m_count + 1, Window);
    }
    m_last = std::max(m_last, ms);
    return breaks;
}

} // namespace Tarvelink
