#pragma once

#include "linematcher.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

namespace Tarvelink {

class LogModel;

// A byte pattern typed as hex: pairs of digits, alone or in runs ("01 03",
// "0103", "0x01,0x03"), between blanks or commas. Nothing, with the token
// that is none in bad, for anything else or for no byte at all.
std::optional<QByteArray> ParseHexPattern(const QString &text, QString *bad = nullptr);

// Finds the next or the previous row of the log whose text, as the view
// shows it (timestamp included), holds a needle without regard to letter
// case, wrapping at either end. A search of millions of rows runs in slices
// from the event loop, each ending after SliceRows rows or SliceMs,
// whichever comes first, so the window never stops answering meanwhile.
class LogSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int SliceRows = 32768;
    static constexpr int SliceMs = 50;

    explicit LogSearch(const LogModel &log, QObject *parent = nullptr);

    // Leaves from row `from` (searched last; -1 for before the first row
    // going forward, after the last going back). The first slice runs at
    // once; finished() may come before start() returns.
    void start(const QString &needle, int from, bool forward);
    // The same for rows whose payload bytes hold the pattern, whatever the
    // rows show.
    void startBytes(const QByteArray &pattern, int from, bool forward);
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
    void begin(int from, bool forward);

    const LogModel &m_log;
    QByteArray m_pattern;
    bool m_byBytes = false;
    LineMatcher m_matcher;
    QTimer m_next;
    qsizetype m_total = 0;
    qsizetype m_left = 0;
    qsizetype m_row = 0;
    bool m_forward = true;
};

} // namespace Tarvelink
