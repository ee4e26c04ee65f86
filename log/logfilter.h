#pragma once

#include "linematcher.h"

#include <QAbstractListModel>
#include <QTimer>
#include <deque>

namespace Tarvelink {

class LogModel;

// The rows of the log whose shown text matches, as a model of their own
// for the view; the log itself stays whole. The rows held when the filter
// starts or changes are matched from the event loop in slices, each ending
// after SliceRows rows or SliceMs, as Find searches; new rows are matched
// the same way from the next display frame on, so a flood costs each event
// pass a bounded share. Rows dropped from the log or cleared with it go
// here too.
class LogFilter : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int SliceRows = 32768;
    static constexpr int SliceMs = 8;

    explicit LogFilter(const LogModel &log, QObject *parent = nullptr);

    const LogModel &log() const { return m_log; }
    const LineMatcher &matcher() const { return m_matcher; }
    // Matches the whole log again against a new pattern.
    void setMatcher(LineMatcher matcher);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The log's row that a shown row is; and the shown row of a log row, or
    // -1 when it is not shown.
    int logRow(int row) const;
    int rowOf(int logRow) const;
    // Whether rows of the log wait to be matched.
    bool matching() const;
    // Matches at most rows waiting rows at once; false when none wait.
    bool step(int rows);

    // Shown rows first to last as LogModel::text and payloadText give them.
    QString text(int first, int last) const;
    QString payloadText(int first, int last) const;

signals:
    // After a pass that matched rows, or a change of the log's rows: the
    // counts of rows shown and held may differ.
    void countsChanged();

private:
    void Log_RowsInserted();
    void Log_RowsRemoved(int first);
    void Log_DataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                         const QList<int> &roles);
    void restart();
    void schedule();
    void runSlice();
    // One log row matched again after its text changed.
    void rematch(int logRow);
    QString joined(int first, int last, QString (LogModel::*source)(int, int) const) const;

    const LogModel &m_log;
    LineMatcher m_matcher;
    // The shown rows by their log line numbers (row + firstLineNumber()).
    std::deque<qint64> m_lines;
    // The line number of the first row not yet matched.
    qint64 m_next = 0;
    QTimer m_timer;
};

} // namespace Tarvelink
