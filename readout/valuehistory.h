#pragma once

#include "boundedring.h"

#include <QByteArray>
#include <QStringList>
#include <limits>
#include <vector>

namespace Tarvelink {

// One line that brought values: its arrival and each channel's value from
// it, NaN for a channel it did not feed.
struct ValueRow {
    qint64 ms = 0;
    std::vector<double> values;
    bool operator==(const ValueRow &) const = default;
};

// Every value since the window opened, at most limit per channel, the
// oldest dropped first; rows of the values still kept come back in order.
class ValueHistory {
public:
    static constexpr qsizetype DefaultLimit = 1'000'000;

    explicit ValueHistory(int channels = 0, qsizetype limit = DefaultLimit);
    // Empties the history for a new set of channels.
    void Reset(int channels, qsizetype limit);

    void Add(qint64 ms, const std::vector<double> &values);
    qsizetype points(int channel) const { return qsizetype(m_points[channel].size()); }
    qsizetype rows() const { return qsizetype(m_times.size()); }
    qsizetype limit() const { return m_limit; }
    // Calls visit for each row kept, oldest first; a row a channel's values
    // were all dropped from still shows that channel's other rows.
    template <typename Visit> void ForEachRow(Visit visit) const;

private:
    struct Point {
        quint64 row;
        double value;
    };
    void DropUnusedRows();
    void DropEmptyRows();

    std::vector<BoundedRing<Point>> m_points;
    BoundedRing<qint64> m_times; // of rows m_firstRow onwards
    std::size_t m_kept = 0;      // points of all channels
    quint64 m_firstRow = 0;
    quint64 m_nextRow = 0;
    qsizetype m_limit = DefaultLimit;
};

// The rows as CSV: a header "time" then the column names, then a line a row
// with its local time to the millisecond (ISO 8601) and the values in their
// shortest form, a cell left empty where the row has none. CR LF lines.
QByteArray HistoryCsv(const ValueHistory &history, const QStringList &columns);
// The header line of the same.
QByteArray CsvHeader(const QStringList &columns);

// The row lines of the same, one at a time. The local date and time of day
// are worked out once a second, not once a row: a zone's offset only ever
// changes on a whole second.
class CsvRows {
public:
    void Append(QByteArray &csv, const ValueRow &row);
    QByteArray Row(const ValueRow &row);

private:
    qint64 m_second = std::numeric_limits<qint64>::min();
    QByteArray m_secondText;
};

template <typename Visit> void ValueHistory::ForEachRow(Visit visit) const {
    std::vector<std::size_t> next(m_points.size(), 0);
    ValueRow row;
    row.values.resize(m_points.size());
    for (std::size_t i = 0; i < m_times.size(); ++i) {
        const quint64 id = m_firstRow + i;
        bool any = false;
        for (std::size_t c = 0; c < m_points.size(); ++c) {
            const BoundedRing<Point> &points = m_points[c];
            if (next[c] < points.size() && points[next[c]].row == id) {
                row.values[c] = points[next[c]++].value;
                any = true;
            } else {
                row.values[c] = std::numeric_limits<double>::quiet_NaN();
            }
        }
        if (any) {
            row.ms = m_times[i];
            visit(row);
        }
    }
}

} // namespace Tarvelink
