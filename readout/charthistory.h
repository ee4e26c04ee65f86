#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <array>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace Tarvelink {

enum class ChartSpan { TenSeconds, OneMinute, TenMinutes };
constexpr std::array<ChartSpan, 3> ChartSpans{ChartSpan::TenSeconds, ChartSpan::OneMinute,
                                              ChartSpan::TenMinutes};
qint64 SpanMs(ChartSpan span);

// What one channel brought within one share of a span: enough to draw the
// share as a stroke from its first value over its lowest and highest to its
// last, and to sum it up.
struct ChartCell {
    int count = 0;
    double first = 0;
    double last = 0;
    double low = 0;
    double high = 0;
    long double sum = 0; // wide enough for any sum of doubles
    bool breakBefore = false;

    // One value more; breaks when the trace begins anew with it.
    void Take(double value, bool breaks);
    // The values of a later cell of the same share.
    void Merge(const ChartCell &later);
};

// The strip chart's memory: for each span at most RowsPerSpan shares of it,
// so memory and drawing stay bounded at any line rate (a share is 10 ms of
// 10 s, 600 ms of 10 min). All spans fill at once, so a switch to a longer
// one shows its whole past at once.
class ChartHistory {
public:
    static constexpr int RowsPerSpan = 1000;

    struct Share {
        qint64 index = 0; // ms / the span's share
        std::vector<ChartCell> cells;
    };

    // values: NaN for a channel the row did not feed; breaks: the channels
    // whose trace begins anew with this row.
    void Add(qint64 ms, const std::vector<double> &values, const std::vector<bool> &breaks);
    // The cells of rows that all arrived at ms, a cell a channel: lines of
    // one read go in at once, not one by one.
    void Add(qint64 ms, const std::vector<ChartCell> &cells);
    void Clear();
    // The shares of span no older than the span before nowMs, oldest first.
    std::vector<const Share *> Shares(ChartSpan span, qint64 nowMs) const;
    qsizetype stored(ChartSpan span) const { return qsizetype(m_shares[int(span)].size()); }

private:
    std::array<std::deque<Share>, 3> m_shares;
};

// The lowest, highest and mean value of a channel over shares.
struct SpanStats {
    int count = 0;
    double low = 0;
    double high = 0;
    double mean = 0;
};
SpanStats ChannelStats(const std::vector<const ChartHistory::Share *> &shares, int channel);

// A value range that shows low to high with a little room; a flat line
// gets room of its own; finite for any finite values. {0, 1} for none.
std::pair<double, double> AutoRange(const std::optional<std::pair<double, double>> &values);
// The values' extent over the shares for the channels shown (all when shown
// is empty); none when they hold no value.
std::optional<std::pair<double, double>>
ValueExtent(const std::vector<const ChartHistory::Share *> &shares, const std::vector<bool> &shown);

// Where value lies in rect for a range from low (bottom) to high (top),
// without overflow for values near the ends of double.
double ValueY(double value, const std::pair<double, double> &range, const QRectF &rect);

// One channel's trace in rect: the span ending at nowMs across, range up.
// A break starts a new piece; a share is drawn as a stroke over its lowest
// and highest value.
QList<QPolygonF> TracePieces(const std::vector<const ChartHistory::Share *> &shares, int channel,
                             ChartSpan span, qint64 nowMs, const std::pair<double, double> &range,
                             const QRectF &rect);

} // namespace Tarvelink
