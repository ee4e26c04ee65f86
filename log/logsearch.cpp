/*
 * Turns typed hex into bytes and walks the log row by row for a text or byte match. Both ways of
 * starting cancel the search in progress and meet in begin(), which sets the position and the
 * number of rows to try. runSlice() then calls step() in chunks and rearms a zero-interval timer
 * until step() returns false. m_left ties it together: above zero the search is running, and the
 * log's signals shorten or end it between slices.
 */
#include "logsearch.h"

#include "logmodel.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace Tarvelink {

std::optional<QByteArray> ParseHexPattern(const QString &text, QString *bad) {
    QByteArray bytes;
    static const QRegularExpression Separators(QStringLiteral("[\\s,]+"));
    for (const QString &token : text.split(Separators, Qt::SkipEmptyParts)) {
        QStringView digits(token);
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            digits = digits.sliced(2);
        const QByteArray pairs = QByteArray::fromHex(digits.toLatin1());
        // fromHex() skips characters that are not hex digits, so its result counts only once this
        // check has passed. A bare "0x" has no digits left and fails too.
        const bool hex = !digits.isEmpty() && digits.size() % 2 == 0 &&
                         std::all_of(digits.begin(), digits.end(), [](QChar c) {
                             return c.isDigit() || (c.toLower() >= QLatin1Char('a') &&
                                                    c.toLower() <= QLatin1Char('f'));
                         });
        if (!hex) {
            if (bad)
                *bad = token;
            return std::nullopt;
        }
        bytes += pairs;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

LogSearch::LogSearch(const LogModel &log, QObject *parent) : QObject(parent), m_log(log) {
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &LogSearch::runSlice);
    // Rows that are gone cannot be found; a search over them ends.
    connect(&log, &QAbstractItemModel::modelReset, this, [this] {
        if (running()) {
            cancel();
            emit finished(-1);
        }
    });
    // The oldest rows dropped: the rows left keep their place in the search.
    connect(&log, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                if (!running())
                    return;
                const qsizetype gone = last - first + 1;
                m_total -= gone;
                m_left = qMin(m_left, m_total);
                // Keeps the next step on a surviving row: if row 10 was reached and 100 rows went,
                // -1 leads forward to row 0, while 0 wraps back to the last row.
                m_row = qMax<qsizetype>(m_row - gone, m_forward ? -1 : 0);
                if (m_total <= 0) {
                    cancel();
                    emit finished(-1);
                }
            });
}

void LogSearch::start(const QString &needle, int from, bool forward) {
    cancel();
    m_byBytes = false;
    m_matcher = LineMatcher::Text(needle);
    if (!m_matcher.canMatch()) {
        emit finished(-1);
        return;
    }
    begin(from, forward);
}

void LogSearch::startBytes(const QByteArray &pattern, int from, bool forward) {
    cancel();
    m_pattern = pattern;
    m_byBytes = true;
    if (m_pattern.isEmpty()) {
        emit finished(-1);
        return;
    }
    begin(from, forward);
}

void LogSearch::begin(int from, bool forward) {
    m_forward = forward;
    m_total = m_log.count();
    if (m_total == 0) {
        emit finished(-1);
        return;
    }
    // step() moves before it tests, so leaving from the last row tests row 0 first going forward,
    // and leaving from row 0 tests the last row first going back.
    if (from < 0 || from >= m_total)
        from = forward ? int(m_total - 1) : 0;
    m_row = from;
    m_left = m_total;
    runSlice();
}

// Emits nothing itself; the handlers above send finished(-1) after it.
void LogSearch::cancel() {
    m_next.stop();
    m_left = 0;
}

bool LogSearch::matches(int row) {
    if (m_byBytes)
        return m_log.payload(row).indexOf(m_pattern) >= 0;
    return m_matcher.matches(m_log, row);
}

bool LogSearch::step(int rows) {
    if (m_left <= 0)
        return false;
    for (; rows > 0 && m_left > 0; --rows) {
        // Adding m_total keeps the remainder from going negative: with 5 rows, going back from row
        // 0 gives (0 + 5 - 1) % 5 = 4.
        m_row = m_forward ? (m_row + 1) % m_total : (m_row + m_total - 1) % m_total;
        --m_left;
        if (m_row < m_log.count() && matches(int(m_row))) {
            // Cleared before the signal, so running() is already false in a connected slot.
            m_left = 0;
            emit finished(int(m_row));
            return false;
        }
    }
    if (m_left > 0)
        return true;
    emit finished(-1);
    return false;
}

void LogSearch::runSlice() {
    QElapsedTimer elapsed;
    elapsed.start();
    constexpr int Chunk = 4096;
    // The time is checked only between chunks, so a slice can overrun SliceMs by up to one chunk;
    // SliceRows allows eight of them.
    for (int done = 0; done < SliceRows && elapsed.elapsed() < SliceMs; done += Chunk)
        if (!step(Chunk))
            return;
    emit progress(int((m_total - m_left) * 100 / m_total));
    m_next.start();
}

} // namespace Tarvelink
