#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

namespace Tarvelink {

class LogModel;

// Finds the next or the previous row of the log whose text, as the view
// shows it (timestamp included), holds a needle without regard to letter
// case, wrapping at either end. A search of millions of rows runs in slices
// from the event loop, each ending after SliceRows rows or SliceMs,
// whichever comes first, so the window never stops answering meanwhile.
class LogSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int SliceRows = 65536;
    static constexpr int SliceMs = 50;

    explicit LogSearch(const LogModel &log, QObject *parent = nullptr);

    // Leaves from row `from` (searched last; -1 for before the first row
    // going forward, after the last going back). The first slice runs at
    // once; finished() may come before start() returns.
    void start(const QString &needle, int from, bool forward);
    void cancel();
    bool running() const { return m_left > 0; }

    // Searches at most rows rows; false once the search has finished.
    bool step(int rows);

signals:
    // The share of the rows searched so far, after each slice but the last.
    void progress(int percent);
    // The row found, or -1.
    void finished(int row);

private:
    void runSlice();
    // Whether one row's shown text holds the needle.
    bool matches(int row);

    const LogModel &m_log;
    QString m_needle; // case-folded
    QByteArray m_text;
    std::vector<char16_t> m_folded;
    QTimer m_next;
    qsizetype m_total = 0;
    qsizetype m_left = 0;
    qsizetype m_row = 0;
    bool m_forward = true;
};

} // namespace Tarvelink
