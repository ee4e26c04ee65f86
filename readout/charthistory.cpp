#include "charthistory.h"

#include "platform/core/ansi.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Tarvelink {

qint64 SpanMs(ChartSpan span) {
    switch (span) {
    case ChartSpan::TenSeconds:
        return 10'000;
    case ChartSpan::OneMinute:
        return 60'000;
    case ChartSpan::TenMinutes:
        break;
    }
    return 600'000;
}

void ChartHistory::Add(qint64 ms, const std::vector<double> &values) {
    for (ChartSpan span : ChartSpans) {
        std::deque<Kept> &rows = m_rows[int(span)];
        const qint64 share = SpanMs(span) / RowsPerSpan;
        const qint64 bucket = ms / share;
        if (!rows.empty() && rows.back().bucket == bucket) {
            rows.back().row = {ms, values};
            continue;
        }
        rows.push_back({bucket, {ms, values}});
        while (rows.size() > std::size_t(RowsPerSpan) ||
               (rows.size() > 1 && rows.front().row.ms < ms - SpanMs(span)))
            rows.pop_front();
    }
}

void ChartHistory::Clear() {
    for (std::deque<Kept> &rows : m_rows)
        rows.clear();
}

std::vector<ChartRow> ChartHistory::Rows(ChartSpan span, qint64 nowMs) const {
    std::vector<ChartRow> rows;
    for (const Kept &kept : m_rows[int(span)])
        if (kept.row.ms >= nowMs - SpanMs(span))
            rows.push_back(kept.row);
    return rows;
}

QList<QPointF> SeriesPoints(const std::vector<ChartRow> &rows, int channel, qint64 nowMs,
                            int maxPoints) {
    QList<QPointF> points;
    const std::size_t run =
        rows.size() <= std::size_t(std::max(maxPoints, 2))
            ? 1
            : (2 * rows.size() + std::size_t(maxPoints) - 1) / std::size_t(maxPoints);
    points.reserve(qsizetype(std::min<std::size_t>(rows.size(), std::size_t(maxPoints) + 2)));
    const auto point = [&](const ChartRow &row) {
        return QPointF(double(row.ms - nowMs) / 1000.0, row.values[channel]);
    };
    for (std::size_t from = 0; from < rows.size(); from += run) {
        const ChartRow *low = nullptr;
        const ChartRow *high = nullptr;
        for (std::size_t i = from; i < std::min(rows.size(), from + run); ++i) {
            const ChartRow &row = rows[i];
            if (channel >= int(row.values.size()) || std::isnan(row.values[channel]))
                continue;
            if (!low || row.values[channel] < low->values[channel])
                low = &row;
            if (!high || row.values[channel] > high->values[channel])
                high = &row;
        }
        if (!low)
            continue;
        if (low == high) {
            points.append(point(*low));
        } else if (low->ms <= high->ms) {
            points.append(point(*low));
            points.append(point(*high));
        } else {
            points.append(point(*high));
            points.append(point(*low));
        }
    }
    return points;
}

std::pair<double, double> AutoRange(const std::vector<ChartRow> &rows,
                                    const std::vector<bool> &shown) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ChartRow &row : rows)
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            const double value = row.values[i];
            if (std::isnan(value) || (i < shown.size() && !shown[i]))
                continue;
            low = std::min(low, value);
            high = std::max(high, value);
        }
    if (low > high)
        return {0, 1};
    const double room = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(low) * 0.05);
    return {low - room, high + room};
}

namespace {

QByteArray CsvCell(const QString &text) {
    QByteArray bytes = EncodeAnsi(text);
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

} // namespace

QByteArray ChartCsv(const std::vector<ChartRow> &rows, const QStringList &columns) {
    QByteArray csv = "time";
    for (const QString &column : columns)
        csv += ',' + CsvCell(column);
    csv += "\r\n";
    for (const ChartRow &row : rows) {
        csv += QDateTime::fromMSecsSinceEpoch(row.ms)
                   .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                   .toLatin1();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            csv += ',';
            if (std::size_t(i) < row.values.size() && !std::isnan(row.values[i]))
                csv += QByteArray::number(row.values[i], 'g', QLocale::FloatingPointShortest);
        }
        csv += "\r\n";
    }
    return csv;
}

} // namespace Tarvelink
