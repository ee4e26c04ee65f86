#include "timestamp.h"

#include <QDateTime>
#include <chrono>

namespace Tarvelink {

namespace {

constexpr qint64 MsPerDay = 24 * 60 * 60 * 1000;

void WriteTwo(char *out, quint32 value) {
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}

} // namespace

quint32 LocalMsOfDay(qint64 utcMs, int offsetSeconds) {
    const qint64 local = utcMs + qint64(offsetSeconds) * 1000;
    return quint32(((local % MsPerDay) + MsPerDay) % MsPerDay);
}

ArrivalTime ArrivalClock::Now() {
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 minute = utcMs / 60000;
    if (minute != m_minute) {
        m_minute = minute;
        m_offsetSeconds = QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc();
    }
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(steady).count(),
            LocalMsOfDay(utcMs, m_offsetSeconds)};
}

void WriteTimestamp(char *out, quint32 localMs) {
    localMs %= quint32(MsPerDay);
    const quint32 ms = localMs % 1000;
    const quint32 seconds = localMs / 1000;
    WriteTwo(out, seconds / 3600);
    out[2] = ':';
    WriteTwo(out + 3, seconds / 60 % 60);
    out[5] = ':';
    WriteTwo(out + 6, seconds % 60);
    out[8] = '.';
    out[9] = char('0' + ms / 100);
    WriteTwo(out + 10, ms % 100);
    out[12] = ' ';
}

QString TimestampText(quint32 localMs) {
    char text[TimestampSize];
    WriteTimestamp(text, localMs);
    return QString::fromLatin1(text, TimestampSize);
}

} // namespace Tarvelink
