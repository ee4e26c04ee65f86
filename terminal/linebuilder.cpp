#include "linebuilder.h"

#include "log/lineformat.h"

#include <cstring>

namespace Tarvelink {

namespace {

constexpr QByteArrayView ReceivedPrefix("Received: ");
constexpr QByteArrayView SentPrefix("Sending: ");
// The longest prefix plus the widest byte text must fit one log line.
constexpr qsizetype MaxBytesPerLine = (LogModel::MaxLineBytes - 16) / MaxByteTextSize;

} // namespace

ArrivalTime LineBuilder::Now() {
    return m_source ? m_source() : m_clock.Now();
}

void LineBuilder::Build(Direction direction, QByteArrayView bytes, const ArrivalTime &arrival,
                        const LineLayout &layout) {
    if (bytes.isEmpty())
        return;
    const bool received = direction == Direction::Received;
    const QByteArrayView prefix = received ? ReceivedPrefix : SentPrefix;
    const qsizetype n = bytes.size();
    const qsizetype perLine = qMin<qsizetype>(layout.lineBytes, MaxBytesPerLine);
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
    const auto *in = reinterpret_cast<const quint8 *>(bytes.data());
    breaker.Next(piece);
    if (piece.continues) {
        const qsizetype open = m_log.line(m_log.count() - 1).size();
        char *const start =
            m_log.lastLineBuffer(open + 1 + (piece.end - piece.begin) * MaxByteTextSize);
        char *const out =
            WriteStreamPiece(start + open, start + prefix.size(), in, piece, m_openSeparator);
        m_log.commitLastLine(out - start);
        breaker.Next(piece);
    }
    const qsizetype lineMax = prefix.size() + perLine * MaxByteTextSize;
    while (newLines > 0) {
        const int batch =
            int(qMin<qsizetype>(newLines, StartAfreshIfFull(lineMax, layout.logLimitMB)));
        m_log.beginAppend(batch, arrival.localMs);
        for (int row = 0; row < batch; ++row) {
            const qsizetype take = piece.end - piece.begin;
            char *const start = m_log.lineBuffer(prefix.size() + take * MaxByteTextSize);
            std::memcpy(start, prefix.data(), size_t(prefix.size()));
            char *const out =
                rule.rule == LineBreakRule::Block
                    ? WriteBlockPiece(start + prefix.size(), in, piece, piece.end == n)
                    : WriteStreamPiece(start + prefix.size(), start + prefix.size(), in, piece,
                                       false);
            m_log.commitLine(out - start);
            breaker.Next(piece);
        }
        m_log.endAppend();
        newLines -= batch;
    }
    if (received)
        m_openRevision = m_log.revision();
}

void LineBuilder::AppendLine(QByteArrayView line, quint32 localMs, int logLimitMB) {
    StartAfreshIfFull(line.size(), logLimitMB);
    m_log.append(line, localMs);
}

char *LineBuilder::WriteBlockPiece(char *out, const quint8 *bytes, const LinePiece &piece,
                                   bool blockEnd) {
    const ByteText *last = nullptr;
    for (qsizetype k = piece.begin; k < piece.end; ++k) {
        last = &FormatByte(m_shell.DataType(), bytes[k]);
        std::memcpy(out, last->chars.data(), MaxByteTextSize);
        out += last->size;
    }
    if (blockEnd)
        out -= last->separator;
    return out;
}

// An LF that ends a line is not shown as text, nor a CR right before it:
// the line reads as the device's text line. Hex and Dec show both bytes.
char *LineBuilder::WriteStreamPiece(char *out, const char *textStart, const quint8 *bytes,
                                    const LinePiece &piece, bool separator) {
    for (qsizetype k = piece.begin; k < piece.end; ++k) {
        const int dataType = m_shell.DataType();
        if (piece.newline && k + 1 == piece.end && dataType == DataTypeAscii) {
            if (out > textStart && out[-1] == '\r')
                --out;
            separator = false;
            break;
        }
        if (separator)
            *out++ = ' ';
        const ByteText &text = FormatByte(dataType, bytes[k]);
        std::memcpy(out, text.chars.data(), MaxByteTextSize);
        out += text.size - text.separator;
        separator = text.separator != 0;
    }
    m_openSeparator = separator;
    return out;
}

// A log at its capacity or its memory bound starts afresh rather than
// refusing traffic.
int LineBuilder::StartAfreshIfFull(qsizetype lineBytes, int logLimitMB) {
    const qsizetype limit = qsizetype(logLimitMB) << 20;
    int room = m_log.room(lineBytes, limit);
    if (room == 0) {
        m_log.clear();
        room = m_log.room(lineBytes, limit);
    }
    return room;
}

} // namespace Tarvelink
