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

// Turns received and sent bytes into log lines: "Received: " or "Sending: ",
// then each byte as the toolbar's data type shows it, read afresh for every
// byte. A received line cut by the Newline or Gap rule stays open and grows
// with the next block while nothing else was logged in between.
class LineBuilder {
public:
    LineBuilder(LogModel &log, const ShellView &shell) : m_log(log), m_shell(shell) {}

    void Build(Direction direction, QByteArrayView bytes, const ArrivalTime &arrival,
               const LineLayout &layout);
    // One line as it is (a send in Ascii, whatever its length).
    void AppendLine(QByteArrayView line, quint32 localMs, int logLimitMB);

    // When a block arrived; a set source (a test's script) answers instead
    // of the clock.
    ArrivalTime Now();
    void SetArrivalSource(std::function<ArrivalTime()> source) { m_source = std::move(source); }

private:
    // The piece's bytes as text at out, the end returned. Block lines keep
    // a separator after every byte but the block's last; lines of the other
    // rules only between bytes, since more may follow in the next block.
    char *WriteBlockPiece(char *out, const quint8 *bytes, const LinePiece &piece, bool blockEnd);
    char *WriteStreamPiece(char *out, const char *textStart, const quint8 *bytes,
                           const LinePiece &piece, bool separator);
    // Empties a log that has no room for another line of lineBytes bytes
    // (its line capacity or its memory bound); the room it then has.
    int StartAfreshIfFull(qsizetype lineBytes, int logLimitMB);

    LogModel &m_log;
    const ShellView &m_shell;
    ArrivalClock m_clock;
    std::function<ArrivalTime()> m_source;
    // The received line that may still grow, while the log's revision says
    // nothing else was written since.
    LineBreaker m_breaker;
    quint64 m_openRevision = 0;
    bool m_openSeparator = false;
};

} // namespace Tarvelink
