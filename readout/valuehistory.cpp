#include "valuehistory.h"

#include "platform/core/ansi.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Tarvelink {

ValueHistory::ValueHistory(int channels, qsizetype limit) {
    Reset(channels, limit);
}

void ValueHistory::Reset(int channels, qsizetype limit) {
    m_points.assign(std::size_t(std::max(channels, 0)), {});
    m_times.clear();
    m_firstRow = m_nextRow;
    m_limit = std::max<qsizetype>(limit, 1);
}

void ValueHistory::Add(qint64 ms, const std::vector<double> &values) {
    const quint64 row = m_nextRow++;
    bool dropped = false;
    bool any = false;
    for (std::size_t c = 0; c < m_points.size() && c < values.size(); ++c) {
        if (std::isnan(values[c]))
            continue;
        any = true;
        std::deque<Point> &points = m_points[c];
        points.push_back({row, values[c]});
        if (qsizetype(points.size()) > m_limit) {
            points.pop_front();
            dropped = true;
        }
    }
    if (!any) {
        --m_nextRow;
        return;
    }
    if (m_times.empty())
        m_firstRow = row;
    m_times.push_back(ms);
    if (dropped)
        DropUnusedRows();
}

// Rows before every channel's oldest point hold nothing any more.
void ValueHistory::DropUnusedRows() {
    quint64 oldest = m_nextRow;
    for (const std::deque<Point> &points : m_points)
        if (!points.empty())
            oldest = std::min(oldest, points.front().row);
    while (m_firstRow < oldest && !m_times.empty()) {
        m_times.pop_front();
        ++m_firstRow;
    }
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

QByteArray CsvHeader(const QStringList &columns) {
    QByteArray csv = "time";
    for (const QString &column : columns)
        csv += ',' + CsvCell(column);
    csv += "\r\n";
    return csv;
}

QByteArray CsvRow(const ValueRow &row) {
    QByteArray csv = QDateTime::fromMSecsSinceEpoch(row.ms)
                         .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                         .toLatin1();
    for (double value : row.values) {
        csv += ',';
        if (!std::isnan(value))
            csv += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }
    csv += "\r\n";
    return csv;
}

QByteArray HistoryCsv(const ValueHistory &history, const QStringList &columns) {
    QByteArray csv = CsvHeader(columns);
    history.ForEachRow([&](const ValueRow &row) { csv += CsvRow(row); });
    return csv;
}

} // namespace Tarvelink
