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
    qint32 localDay = 0; // days since 1970-01-01 in local time
};

constexpr qint64 MsPerDay = 24 * 60 * 60 * 1000;

// The local date and time of an arrival in one number: milliseconds since
// local midnight of 1970-01-01.
constexpr qint64 LocalMs(const ArrivalTime &arrival) {
    return qint64(arrival.localDay) * MsPerDay + arrival.localMs;
}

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

// What a timestamped line shows before its prefix: the time of day as
// above, the date and time ("yyyy-MM-dd hh:mm:ss.zzz "), or the seconds
// since the line before ("+s.mmm "; the first line shows +0.000).
enum class TimeFormat { Time, DateTime, Delta };
constexpr qsizetype MaxStampSize = 32;
// The stamp written at out, its length returned; localMs and previousMs as
// LocalMs() gives them, previousMs the line before's or localMs itself.
qsizetype WriteStamp(char *out, TimeFormat format, qint64 localMs, qint64 previousMs);
QString StampText(TimeFormat format, qint64 localMs, qint64 previousMs);

} // namespace Tarvelink
