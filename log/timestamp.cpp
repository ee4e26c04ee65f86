/*
 * Reads the arrival clocks and writes log stamps as plain characters into buffers the caller
 * provides. ArrivalClock::Now() shifts UTC by a cached zone offset and splits the result into day
 * and time of day; WriteStamp() takes the two joined in one number and picks the form. Divisions
 * here round toward the earlier day, so moments before 1970 still get a time of day from 0 up. The
 * QString functions wrap the buffer writers.
 */
#include "timestamp.h"

#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace Tarvelink {

namespace {

void WriteTwo(char *out, quint32 value) {
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}

} // namespace

quint32 LocalMsOfDay(qint64 utcMs, int offsetSeconds) {
    const qint64 local = utcMs + qint64(offsetSeconds) * 1000;
    // The remainder of a negative number is negative in C++, hence the second step: UTC 0 at
    // offset -3600 gives -3600000, then 82800000, which is 23:00 of the day before.
    return quint32(((local % MsPerDay) + MsPerDay) % MsPerDay);
}

ArrivalTime ArrivalClock::Now() {
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 minute = utcMs / 60000;
    // m_minute starts at the lowest qint64, so the first call looks the offset up.
    if (minute != m_minute) {
        m_minute = minute;
        m_offsetSeconds = QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc();
    }
    const qint64 local = utcMs + qint64(m_offsetSeconds) * 1000;
    // Rounds down for negative values: -1 gives day -1, where plain division would give 0.
    const qint64 day = local >= 0 ? local / MsPerDay : (local - MsPerDay + 1) / MsPerDay;
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(steady).count(),
            LocalMsOfDay(utcMs, m_offsetSeconds), qint32(day)};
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

namespace Tarvelink {

namespace {

// Division rounding down, for b above zero: -1 by MsPerDay gives -1, not 0.
qint64 FloorDiv(qint64 a, qint64 b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

qsizetype WriteDate(char *out, qint64 localMs) {
    const QDate date = QDate(1970, 1, 1).addDays(FloorDiv(localMs, MsPerDay));
    const QByteArray text = date.toString(Qt::ISODate).toLatin1();
    std::memcpy(out, text.constData(), size_t(text.size()));
    out[text.size()] = ' ';
    return text.size() + 1;
}

qsizetype WriteDelta(char *out, qint64 deltaMs) {
    // The sign is written apart because -500 / 1000 is 0 and would lose it; -500 shows as "-0.500
    // ".
    const char sign = deltaMs < 0 ? '-' : '+';
    const qint64 magnitude = deltaMs < 0 ? -deltaMs : deltaMs;
    const int n = std::snprintf(out, size_t(MaxStampSize), "%c%lld.%03lld ", sign,
                                static_cast<long long>(magnitude / 1000),
                                static_cast<long long>(magnitude % 1000));
    // snprintf() returns the length the full text would have had, so it is capped to what fits
    // before the NUL.
    return qBound(0, n, int(MaxStampSize) - 1);
}

} // namespace

qsizetype WriteStamp(char *out, TimeFormat format, qint64 localMs, qint64 previousMs) {
    switch (format) {
    case TimeFormat::Delta:
        return WriteDelta(out, localMs - previousMs);
    case TimeFormat::DateTime: {
        const qsizetype date = WriteDate(out, localMs);
        // What is left after taking off whole days lies between 0 and MsPerDay - 1, so it fits
        // quint32.
        WriteTimestamp(out + date, quint32(localMs - FloorDiv(localMs, MsPerDay) * MsPerDay));
        return date + TimestampSize;
    }
    case TimeFormat::Time:
        break;
    }
    WriteTimestamp(out, quint32(localMs - FloorDiv(localMs, MsPerDay) * MsPerDay));
    return TimestampSize;
}

QString StampText(TimeFormat format, qint64 localMs, qint64 previousMs) {
    char text[MaxStampSize];
    return QString::fromLatin1(text, WriteStamp(text, format, localMs, previousMs));
}

} // namespace Tarvelink
