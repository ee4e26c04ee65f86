#pragma once

#include "log/linebreaker.h"
#include "log/logmodel.h"
#include "log/timestamp.h"
#include "shellview.h"

#include <QByteArrayView>
#include <functional>

namespace Tarvelink {

enum class Direction { Received, Sent };

// How one call's bytes are laid out: bytes a line (at least 1), the rule
// received bytes follow and the log's memory bound.
struct LineLayout {
    qsizetype lineBytes = 16;
    LineBreakRule rule = LineBreakRule::Block;
    qint64 gapNs = 20'000'000;
    int logLimitMB = 1024;
};

// Turns received and sent bytes into log lines: each line keeps its bytes
// with the toolbar's data type read afresh for each call's lines, so it
// shows "Received: " or "Sending: " and its bytes as that type does. A
// received line cut by the Newline or Gap rule stays open and grows, in the
// type it started with, with the next block while nothing else was logged
// in between.
class LineBuilder {
public:
    LineBuilder(LogModel &log, const ShellView &shell) : m_log(log), m_shell(shell) {}

    void Build(Direction direction, QByteArrayView bytes, const ArrivalTime &arrival,
               const LineLayout &layout);
    // One sent line in Ascii, whatever its length.
    void AppendSentText(QByteArrayView bytes, qint64 localMs, int logLimitMB);
    // A note of the program's own, as it is.
    void AppendNote(QByteArrayView text, qint64 localMs, int logLimitMB);

    // When a block arrived; a set source (a test's script) answers instead
    // of the clock.
    ArrivalTime Now();
    void SetArrivalSource(std::function<ArrivalTime()> source) { m_source = std::move(source); }

private:
    static LogModel::End LineEnd(const LineRule &rule, const LinePiece &piece, qsizetype blockSize);
    // Drops the oldest lines of a log that has no room for another line of
    // lineBytes bytes (its line capacity or its memory bound); the room it
    // then has.
    int MakeRoom(qsizetype lineBytes, int logLimitMB);

    LogModel &m_log;
    const ShellView &m_shell;
    ArrivalClock m_clock;
    std::function<ArrivalTime()> m_source;
    // The received line that may still grow, while the log's revision says
    // nothing else was written since.
    LineBreaker m_breaker;
    quint64 m_openRevision = 0;
};

} // namespace Tarvelink
