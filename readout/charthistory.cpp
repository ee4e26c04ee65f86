/*
 * Keeps a strip chart's values in shares of fixed length and turns them into statistics, a value
 * range and polygons to draw. Each Add folds its cells into the newest share of all three spans,
 * so reading a span needs no recomputing from raw rows. A drawing pass takes Shares() first and
 * hands the resulting pointers to ValueExtent and TracePieces, with AutoRange giving the range
 * between them. Those pointers refer into the history itself, so they must not be kept past an Add
 * that drops their share or past Clear.
 */
#include "charthistory.h"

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
    // The ten minutes share this return with the switch's end, so every path yields a span that is
    // not zero and ShareMs never gives a zero divisor.
    return 600'000;
}

namespace {

qint64 ShareMs(ChartSpan span) {
    // The division is exact for the three spans: 10, 60 and 600 ms.
    return SpanMs(span) / ChartHistory::RowsPerSpan;
}

} // namespace

void ChartCell::Take(double value, bool breaks) {
    // The zeros of an empty cell are not values, so the first value sets every field instead of
    // being compared with them.
    if (count == 0) {
        *this = {1, value, value, value, value, value, breaks};
        return;
    }
    ++count;
    last = value;
    low = std::min(low, value);
    high = std::max(high, value);
    sum += value;
    // One break marks the whole cell, and later values cannot clear it.
    breakBefore = breakBefore || breaks;
}

// first stays untouched because this cell's values came earlier, so merging in the wrong order
// would swap the ends of the stroke.
void ChartCell::Merge(const ChartCell &later) {
    if (later.count == 0)
        return;
    if (count == 0) {
        *this = later;
        return;
    }
    count += later.count;
    last = later.last;
    low = std::min(low, later.low);
    high = std::max(high, later.high);
    sum += later.sum;
    breakBefore = breakBefore || later.breakBefore;
}

void ChartHistory::Add(qint64 ms, const std::vector<double> &values,
                       const std::vector<bool> &breaks) {
    std::vector<ChartCell> cells(values.size());
    // NaN leaves its cell empty, which Merge then skips. A breaks list shorter than values means
    // no break for the rest.
    for (std::size_t c = 0; c < values.size(); ++c)
        if (!std::isnan(values[c]))
            cells[c].Take(values[c], c < breaks.size() && breaks[c]);
    Add(ms, cells);
}

void ChartHistory::Add(qint64 ms, const std::vector<ChartCell> &cells) {
    for (ChartSpan span : ChartSpans) {
        std::deque<Share> &shares = m_shares[int(span)];
        // At ms 12345 the indexes are 1234, 205 and 20 for the three spans.
        const qint64 index = ms / ShareMs(span);
        // A time older than the newest share opens no new one but merges into it, which keeps the
        // indexes strictly ascending.
        if (shares.empty() || shares.back().index < index) {
            shares.push_back({index, std::vector<ChartCell>(cells.size())});
            // With index 1234, shares up to 234 go and 235 to 1234 stay, at most 1000 of them.
            // Gaps in the data leave fewer.
            while (shares.size() > 1 && shares.front().index <= index - RowsPerSpan)
                shares.pop_front();
        }
        Share &share = shares.back();
        // Grows when a row brings more channels and never shrinks, so shares can differ in cell
        // count and readers must check it.
        share.cells.resize(std::max(share.cells.size(), cells.size()));
        for (std::size_t c = 0; c < cells.size(); ++c)
            share.cells[c].Merge(cells[c]);
    }
}

void ChartHistory::Clear() {
    for (std::deque<Share> &shares : m_shares)
        shares.clear();
}

std::vector<const ChartHistory::Share *> ChartHistory::Shares(ChartSpan span, qint64 nowMs) const {
    std::vector<const Share *> shown;
    // The bounds are needed although Add trims: when no rows arrive old shares stay stored, and
    // nowMs may lie before the newest share.
    const qint64 first = (nowMs - SpanMs(span)) / ShareMs(span);
    const qint64 last = nowMs / ShareMs(span);
    for (const Share &share : m_shares[int(span)])
        if (share.index >= first && share.index <= last)
            shown.push_back(&share);
    return shown;
}

SpanStats ChannelStats(const std::vector<const ChartHistory::Share *> &shares, int channel) {
    SpanStats stats;
    long double sum = 0;
    for (const ChartHistory::Share *share : shares) {
        if (std::size_t(channel) >= share->cells.size())
            continue;
        const ChartCell &cell = share->cells[std::size_t(channel)];
        if (cell.count == 0)
            continue;
        // count still tells whether a value came before, so it is raised only after low and high.
        stats.low = stats.count ? std::min(stats.low, cell.low) : cell.low;
        stats.high = stats.count ? std::max(stats.high, cell.high) : cell.high;
        stats.count += cell.count;
        sum += cell.sum;
    }
    // Weighted by values, not by shares: three values summing to 6 and a single 10 give 16 / 4 =
    // 4.
    if (stats.count)
        stats.mean = double(sum / stats.count);
    return stats;
}

std::optional<std::pair<double, double>>
ValueExtent(const std::vector<const ChartHistory::Share *> &shares,
            const std::vector<bool> &shown) {
    std::optional<std::pair<double, double>> extent;
    for (const ChartHistory::Share *share : shares)
        for (std::size_t c = 0; c < share->cells.size(); ++c) {
            const ChartCell &cell = share->cells[c];
            if (cell.count == 0 || (c < shown.size() && !shown[c]))
                continue;
            if (!extent)
                extent = {cell.low, cell.high};
            extent->first = std::min(extent->first, cell.low);
            extent->second = std::max(extent->second, cell.high);
        }
    return extent;
}

std::pair<double, double> AutoRange(const std::optional<std::pair<double, double>> &values) {
    if (!values)
        return {0, 1};
    const auto [low, high] = *values;
    // Halves first: the width of values near the ends of double overflows.
    const double halfWidth = high / 2 - low / 2;
    // Values from 10 to 30 get room 1 and so the range 9 to 31. A flat 100 gets 95 to 105, a flat
    // 0 gets -1 to 1.
    const double room = halfWidth > 0 ? halfWidth * 0.1 : std::max(1.0, std::abs(low) * 0.05);
    const double limit = std::numeric_limits<double>::max();
    return {std::max(-limit, low - room), std::min(limit, high + room)};
}

double ValueY(double value, const std::pair<double, double> &range, const QRectF &rect) {
    const double halfWidth = range.second / 2 - range.first / 2;
    // For a range of 0 to 10 the value 2.5 gives 0.25, a quarter up from the bottom. An empty
    // range puts everything in the middle.
    const double share = halfWidth > 0 ? (value / 2 - range.first / 2) / halfWidth : 0.5;
    // Values outside the range end at most one height beyond rect, which keeps coordinates
    // bounded.
    return rect.bottom() - std::clamp(share, -1.0, 2.0) * rect.height();
}

QList<QPolygonF> TracePieces(const std::vector<const ChartHistory::Share *> &shares, int channel,
                             ChartSpan span, qint64 nowMs, const std::pair<double, double> &range,
                             const QRectF &rect) {
    QList<QPolygonF> pieces;
    const double spanMs = double(SpanMs(span));
    const double shareMs = double(ShareMs(span));
    for (const ChartHistory::Share *share : shares) {
        if (std::size_t(channel) >= share->cells.size())
            continue;
        const ChartCell &cell = share->cells[std::size_t(channel)];
        if (cell.count == 0)
            continue;
        // Only a break splits the trace; shares without a value are skipped and their neighbours
        // joined.
        if (pieces.isEmpty() || cell.breakBefore)
            pieces.append(QPolygonF());
        // The middle of the share stands for all its values. For share 734 of 10 ms that is 7345,
        // so at nowMs 12345 it lies half the width left of the right edge.
        const double ms = (double(share->index) + 0.5) * shareMs;
        const double x = rect.right() - (double(nowMs) - ms) / spanMs * rect.width();
        QPolygonF &piece = pieces.back();
        piece << QPointF(x, ValueY(cell.first, range, rect));
        if (cell.low < cell.high) {
            piece << QPointF(x, ValueY(cell.low, range, rect))
                  << QPointF(x, ValueY(cell.high, range, rect));
        }
        // Added even when equal to first, so a piece holds at least two points.
        piece << QPointF(x, ValueY(cell.last, range, rect));
    }
    return pieces;
}

} // namespace Tarvelink
