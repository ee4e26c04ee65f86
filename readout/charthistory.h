#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <array>
#include <deque>
#include <utility>
#include <vector>

namespace Tarvelink {

enum class ChartSpan { TenSeconds, OneMinute, TenMinutes };
constexpr std::array<ChartSpan, 3> ChartSpans{ChartSpan::TenSeconds, ChartSpan::OneMinute,
                                              ChartSpan::TenMinutes};
qint64 SpanMs(ChartSpan span);

// One moment of the chart: every channel's value then, NaN for a channel
// that has had none yet.
struct ChartRow {
    qint64 ms = 0;
    std::vector<double> values;
};

// What the strip chart holds: for each span at most RowsPerSpan rows over
// it, so memory and drawing stay bounded at any line rate. Lines closer
// together than a span's share (10 ms over 10 s, 600 ms over 10 min) fall
// into one row, which keeps the latest values. All spans fill at once, so a
// switch to a longer one shows its whole past at once.
class ChartHistory {
public:
    static constexpr int RowsPerSpan = 1000;

    void Add(qint64 ms, const std::vector<double> &values);
    void Clear();
    // The rows of span no older than the span before nowMs, oldest first.
    std::vector<ChartRow> Rows(ChartSpan span, qint64 nowMs) const;
    qsizetype stored(ChartSpan span) const { return m_rows[int(span)].size(); }

private:
    struct Kept {
        qint64 bucket;
        ChartRow row;
    };
    std::array<std::deque<Kept>, 3> m_rows;
};

// One channel's points: x the seconds before nowMs (negative), y its value.
// Beyond maxPoints, runs of rows give their lowest and highest point each,
// in the order they came, so a spike still shows.
QList<QPointF> SeriesPoints(const std::vector<ChartRow> &rows, int channel, qint64 nowMs,
                            int maxPoints = ChartHistory::RowsPerSpan);

// A value range that shows every point of the shown channels (all when
// shown is empty) with a little room; a flat line gets room of its own.
// {0, 1} when there is nothing to show.
std::pair<double, double> AutoRange(const std::vector<ChartRow> &rows,
                                    const std::vector<bool> &shown = {});

// Rows as CSV: a header "time" and one column per channel, then one line a
// row with its local time (milliseconds) and the values in their shortest
// form; a channel without a value yet leaves its cell empty. CR LF lines.
QByteArray ChartCsv(const std::vector<ChartRow> &rows, const QStringList &columns);

} // namespace Tarvelink
