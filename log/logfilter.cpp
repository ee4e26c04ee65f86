#include "logfilter.h"

#include "frameclock.h"
#include "logmodel.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace Tarvelink {

namespace {

// Rows matched in one go between looks at the clock.
constexpr int Chunk = 1024;

} // namespace

LogFilter::LogFilter(const LogModel &log, QObject *parent)
    : QAbstractListModel(parent), m_log(log) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LogFilter::runSlice);
    connect(&log, &QAbstractItemModel::rowsInserted, this, &LogFilter::Log_RowsInserted);
    connect(&log, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int) { Log_RowsRemoved(first); });
    connect(&log, &QAbstractItemModel::modelReset, this, &LogFilter::restart);
    connect(&log, &QAbstractItemModel::dataChanged, this, &LogFilter::Log_DataChanged);
    restart();
}

void LogFilter::setMatcher(LineMatcher matcher) {
    m_matcher = std::move(matcher);
    restart();
}

int LogFilter::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LogFilter::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return m_log.data(m_log.index(logRow(index.row())), role);
}

int LogFilter::logRow(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    return int(m_lines[size_t(row)] - m_log.firstLineNumber());
}

int LogFilter::rowOf(int logRow) const {
    const qint64 line = m_log.firstLineNumber() + logRow;
    const auto at = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    return at != m_lines.end() && *at == line ? int(at - m_lines.begin()) : -1;
}

bool LogFilter::matching() const {
    return m_next < m_log.firstLineNumber() + m_log.count();
}

bool LogFilter::step(int rows) {
    const qint64 first = m_log.firstLineNumber();
    const qint64 end = qMin(first + m_log.count(), m_next + rows);
    std::vector<qint64> found;
    for (; m_next < end; ++m_next)
        if (m_matcher.matches(m_log, int(m_next - first)))
            found.push_back(m_next);
    if (!found.empty()) {
        const int at = rowCount();
        beginInsertRows(QModelIndex(), at, at + int(found.size()) - 1);
        m_lines.insert(m_lines.end(), found.begin(), found.end());
        endInsertRows();
    }
    return matching();
}

void LogFilter::runSlice() {
    QElapsedTimer elapsed;
    elapsed.start();
    bool more = true;
    for (int done = 0; more && done < SliceRows && elapsed.elapsed() < SliceMs; done += Chunk)
        more = step(Chunk);
    if (more)
        m_timer.start(0);
    emit countsChanged();
}

// New rows are matched at the next frame, when they can first be shown: a
// log that AutoClear clears several times a frame in a flood is matched
// only in what is left of it then.
void LogFilter::schedule() {
    if (!m_timer.isActive())
        m_timer.start(MsToNextFrame());
}

void LogFilter::restart() {
    beginResetModel();
    m_lines.clear();
    m_next = m_log.firstLineNumber();
    endResetModel();
    schedule();
    emit countsChanged();
}

void LogFilter::Log_RowsInserted() {
    schedule();
}

// The log drops its oldest rows only; they leave the front here too.
void LogFilter::Log_RowsRemoved(int first) {
    if (first != 0) {
        restart();
        return;
    }
    const qint64 kept = m_log.firstLineNumber();
    const auto gone = std::lower_bound(m_lines.begin(), m_lines.end(), kept) - m_lines.begin();
    if (gone > 0) {
        beginRemoveRows(QModelIndex(), 0, int(gone) - 1);
        m_lines.erase(m_lines.begin(), m_lines.begin() + gone);
        endRemoveRows();
    }
    m_next = qMax(m_next, kept);
    emit countsChanged();
}

// A new colour changes no text: the rows shown stay and are drawn again.
// New texts for many rows (timestamps, another representation) are matched
// afresh; a few (the last line grown) one by one.
void LogFilter::Log_DataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QList<int> &roles) {
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole)) {
        if (!m_lines.empty())
            emit dataChanged(index(0), index(rowCount() - 1), roles);
        return;
    }
    const int first = topLeft.row();
    const int last = qMin(bottomRight.row(), int(m_next - m_log.firstLineNumber()) - 1);
    if (last - first >= Chunk) {
        restart();
        return;
    }
    for (int row = first; row <= last; ++row)
        rematch(row);
}

void LogFilter::rematch(int logRow) {
    const qint64 line = m_log.firstLineNumber() + logRow;
    const auto at = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    const int row = int(at - m_lines.begin());
    const bool shown = at != m_lines.end() && *at == line;
    const bool match = m_matcher.matches(m_log, logRow);
    if (shown && match) {
        emit dataChanged(index(row), index(row));
    } else if (shown) {
        beginRemoveRows(QModelIndex(), row, row);
        m_lines.erase(at);
        endRemoveRows();
        emit countsChanged();
    } else if (match) {
        beginInsertRows(QModelIndex(), row, row);
        m_lines.insert(at, line);
        endInsertRows();
        emit countsChanged();
    }
}

// Runs of shown rows that follow each other in the log are formed at once.
QString LogFilter::joined(int first, int last, QString (LogModel::*source)(int, int) const) const {
    first = qMax(first, 0);
    last = qMin(last, rowCount() - 1);
    QString text;
    for (int row = first; row <= last;) {
        int end = row;
        while (end < last && m_lines[size_t(end + 1)] == m_lines[size_t(end)] + 1)
            ++end;
        if (row > first)
            text += QLatin1Char('\n');
        text += (m_log.*source)(logRow(row), logRow(end));
        row = end + 1;
    }
    return text;
}

QString LogFilter::text(int first, int last) const {
    return joined(first, last, &LogModel::text);
}

QString LogFilter::payloadText(int first, int last) const {
    return joined(first, last, &LogModel::payloadText);
}

} // namespace Tarvelink
