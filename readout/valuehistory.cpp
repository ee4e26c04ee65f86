/*
 * Keeps each channel's values in a bounded ring of its own and the arrival times in another,
 * joined by row numbers, and writes the rows as CSV. Add gives a line one row number, shared by
 * the points it brings. m_times holds the times of consecutive rows from m_firstRow up to, but not
 * including, m_nextRow, so dropping or renumbering rows has to keep times, points and both
 * counters in step.
 */
#include "valuehistory.h"

#include "platform/core/ansi.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Tarvelink {

ValueHistory::ValueHistory(int channels, qsizetype limit) {
    Reset(channels, limit);
}

void ValueHistory::Reset(int channels, qsizetype limit) {
    m_limit = std::max<qsizetype>(limit, 1);
    m_points.clear();
    for (int c = 0; c < channels; ++c)
        m_points.emplace_back(std::size_t(m_limit));
    m_times = BoundedRing<qint64>();
    m_kept = 0;
    // Numbering goes on from the old rows; with no times kept, first and next have to be equal.
    m_firstRow = m_nextRow;
}

void ValueHistory::Add(qint64 ms, const std::vector<double> &values) {
    const quint64 row = m_nextRow;
    bool dropped = false;
    bool any = false;
    for (std::size_t c = 0; c < m_points.size() && c < values.size(); ++c) {
        if (std::isnan(values[c]))
            continue;
        any = true;
        // push_back returns true when the full ring gave up its oldest point; the total is then
        // unchanged.
        if (m_points[c].push_back({row, values[c]}))
            dropped = true;
        else
            ++m_kept;
    }
    if (!any)
        return;
    ++m_nextRow;
    if (m_times.empty())
        m_firstRow = row;
    m_times.push_back(ms);
    if (dropped)
        DropUnusedRows();
}

// Rows before every channel's oldest point hold nothing any more. Rows
// after it may hold nothing either: a channel fed once keeps its row while
// another drops its points past it; they go once they are as many as the
// points, so the rows stay within twice the points.
void ValueHistory::DropUnusedRows() {
    quint64 oldest = m_nextRow;
    for (const BoundedRing<Point> &points : m_points)
        if (!points.empty())
            oldest = std::min(oldest, points.front().row);
    while (m_firstRow < oldest && !m_times.empty()) {
        m_times.pop_front();
        ++m_firstRow;
    }
    // With limit 3, a channel fed once and another fed eight times after it keep 4 points; the
    // ninth row makes 9 > 8, and 4 rows remain.
    if (m_times.size() > 2 * m_kept)
        DropEmptyRows();
}

// Numbers the rows that hold a point anew, in order, dropping the others.
void ValueHistory::DropEmptyRows() {
    BoundedRing<qint64> times;
    std::vector<std::size_t> next(m_points.size(), 0);
    quint64 kept = m_firstRow;
    for (std::size_t i = 0; i < m_times.size(); ++i) {
        const quint64 id = m_firstRow + i;
        bool any = false;
        for (std::size_t c = 0; c < m_points.size(); ++c) {
            BoundedRing<Point> &points = m_points[c];
            // Points lie in row order, so one cursor per channel finds them in a single pass. kept
            // never exceeds id, so the new numbers stay ascending.
            if (next[c] < points.size() && points[next[c]].row == id) {
                points[next[c]++].row = kept;
                any = true;
            }
        }
        if (any) {
            times.push_back(m_times[i]);
            ++kept;
        }
    }
    m_times = std::move(times);
    m_nextRow = kept;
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

void CsvRows::Append(QByteArray &csv, const ValueRow &row) {
    // Rounds down before 1970 too: -1 ms gives second -1 and 999 milliseconds, where plain
    // division would give 0 and -1.
    const qint64 second = row.ms / 1000 - (row.ms % 1000 < 0 ? 1 : 0);
    if (second != m_second) {
        m_second = second;
        m_secondText = QDateTime::fromMSecsSinceEpoch(second * 1000)
                           .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss."))
                           .toLatin1();
    }
    const int milliseconds = int(row.ms - second * 1000);
    csv += m_secondText;
    // Written digit by digit to keep leading zeros: 7 becomes 007.
    csv += char('0' + milliseconds / 100);
    csv += char('0' + milliseconds / 10 % 10);
    csv += char('0' + milliseconds % 10);
    for (double value : row.values) {
        csv += ',';
        if (!std::isnan(value))
            csv += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }
    csv += "\r\n";
}

QByteArray CsvRows::Row(const ValueRow &row) {
    QByteArray csv;
    Append(csv, row);
    return csv;
}

QByteArray HistoryCsv(const ValueHistory &history, const QStringList &columns) {
    QByteArray csv = CsvHeader(columns);
    // One CsvRows serves the whole export, so that its text for the second carries over from row
    // to row.
    CsvRows rows;
    history.ForEachRow([&](const ValueRow &row) { rows.Append(csv, row); });
    return csv;
}

} // namespace Tarvelink
