#pragma once

#include <QString>
#include <QtGlobal>
#include <limits>

namespace Tarvelink {

// When a block arrived: the steady clock for the silences between blocks, and
// the local time of day that its log lines show.
struct ArrivalTime {
    qint64 steadyNs = 0;
    quint32 localMs = 0; // milliseconds since local midnight
};

// The local time of day for a moment given in UTC milliseconds and the zone's
// offset from UTC at that moment.
quint32 LocalMsOfDay(qint64 utcMs, int offsetSeconds);

// The clock of the line builder. The zone's offset is looked up once a
// minute (changes of summer time fall on whole minutes): a lookup costs
// microseconds, and a busy port stamps hundreds of thousands of blocks a
// second.
class ArrivalClock {
public:
    ArrivalTime Now();

private:
    qint64 m_minute = std::numeric_limits<qint64>::min();
    int m_offsetSeconds = 0;
};

// "hh:mm:ss.zzz " and its length: what a timestamped line shows before its
// prefix. Times past a day wrap.
constexpr qsizetype TimestampSize = 13;
void WriteTimestamp(char *out, quint32 localMs);
QString TimestampText(quint32 localMs);

} // namespace Tarvelink
