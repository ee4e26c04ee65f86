#include "linebuilder.h"

#include "log/lineformat.h"

#include <cstring>

namespace Tarvelink {

ArrivalTime LineBuilder::Now() {
    return m_source ? m_source() : m_clock.Now();
}

void LineBuilder::Build(Direction direction, QByteArrayView bytes, const ArrivalTime &arrival,
                        const LineLayout &layout) {
    if (bytes.isEmpty())
        return;
    const bool received = direction == Direction::Received;
    const qsizetype n = bytes.size();
    const qsizetype perLine = qMin<qsizetype>(layout.lineBytes, LogModel::MaxLineBytes);
    const LineRule rule{received ? layout.rule : LineBreakRule::Block, perLine, layout.gapNs};
    // Sent echoes always follow the Block rule. Any line logged since the
    // last received block, an echo included, ends the received line that was
    // growing: the log's revision tells.
    LineBreaker sent;
    LineBreaker &breaker = received ? m_breaker : sent;
    if (m_log.revision() != m_openRevision)
        m_breaker.Close();
    breaker.Begin(bytes, arrival.steadyNs, rule);

    qsizetype newLines = 0;
    LinePiece piece;
    if (rule.rule == LineBreakRule::Block) {
        newLines = LineCount(n, perLine);
    } else {
        LineBreaker counter = breaker;
        while (counter.Next(piece))
            newLines += piece.continues ? 0 : 1;
    }
    breaker.Next(piece);
    if (piece.continues) {
        const qsizetype open = m_log.payload(m_log.count() - 1).size();
        const qsizetype take = piece.end - piece.begin;
        char *const start = m_log.lastLineBuffer(open + take);
        std::memcpy(start + open, bytes.data() + piece.begin, size_t(take));
        m_log.commitLastLine(open + take, LineEnd(rule, piece, n));
        breaker.Next(piece);
    }
    const qint64 time = LocalMs(arrival);
    // Block lines are the block cut every perLine bytes, added a batch at a
    // time; the breaker, whose state Begin() has set for the next block,
    // need not walk them.
    const bool cutEvenly = rule.rule == LineBreakRule::Block;
    while (newLines > 0) {
        const int batch = int(qMin<qsizetype>(newLines, MakeRoom(perLine, layout.logLimitMB)));
        m_log.beginAppend(batch, !received, time);
        if (cutEvenly) {
            const qsizetype end = qMin(n, piece.begin + qsizetype(batch) * perLine);
            m_log.commitCutLines(bytes.sliced(piece.begin, end - piece.begin), perLine,
                                 m_shell.DataType(),
                                 end == n ? LogModel::End::Closed : LogModel::End::Open);
            piece.begin = end;
            piece.end = qMin(n, end + perLine);
        } else {
            for (int row = 0; row < batch; ++row) {
                const qsizetype take = piece.end - piece.begin;
                std::memcpy(m_log.lineBuffer(take), bytes.data() + piece.begin, size_t(take));
                m_log.commitLine(take, m_shell.DataType(), LineEnd(rule, piece, n));
                breaker.Next(piece);
            }
        }
        m_log.endAppend();
        newLines -= batch;
    }
    if (received)
        m_openRevision = m_log.revision();
}

void LineBuilder::AppendSentText(QByteArrayView bytes, qint64 localMs, int logLimitMB) {
    MakeRoom(bytes.size(), logLimitMB);
    m_log.append(true, DataTypeAscii, bytes, localMs);
}

void LineBuilder::AppendNote(QByteArrayView text, qint64 localMs, int logLimitMB) {
    MakeRoom(text.size(), logLimitMB);
    m_log.appendNote(text, localMs);
}

// Block lines keep a separator after every byte but the block's last; lines
// of the other rules only between bytes, since more may follow in the next
// block, and a line the Newline rule ended knows it, so that Ascii hides its
// LF and a CR right before it.
LogModel::End LineBuilder::LineEnd(const LineRule &rule, const LinePiece &piece,
                                   qsizetype blockSize) {
    if (rule.rule == LineBreakRule::Block)
        return piece.end == blockSize ? LogModel::End::Closed : LogModel::End::Open;
    return piece.newline ? LogModel::End::LineFeed : LogModel::End::Closed;
}

// A log at its capacity or its memory bound drops its oldest lines rather
// than refusing traffic, so it always shows the most recent.
int LineBuilder::MakeRoom(qsizetype lineBytes, int logLimitMB) {
    const qsizetype limit = qsizetype(logLimitMB) << 20;
    int room = m_log.room(lineBytes, limit);
    while (room == 0) {
        m_log.dropOldest();
        room = m_log.room(lineBytes, limit);
    }
    return room;
}

} // namespace Tarvelink
