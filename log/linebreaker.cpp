/*
 * Cuts each received block into line pieces, carrying the open line's byte count from block to
 * block. The block is only viewed, so its bytes must outlive the Next() calls.
 */
#include "linebreaker.h"

#include <cstring>

namespace Tarvelink {

void LineBreaker::Begin(QByteArrayView block, qint64 arrivalNs, const LineRule &rule) {
    m_block = block;
    m_at = 0;
    m_rule = rule;
    m_rule.lineBytes = qMax<qsizetype>(1, rule.lineBytes);
    // The first block has no predecessor, so it never counts as following a silence.
    const bool silent = m_arrived && arrivalNs - m_lastArrivalNs >= rule.gapNs;
    if (rule.rule == LineBreakRule::Block || (rule.rule == LineBreakRule::Gap && silent) ||
        m_openBytes >= m_rule.lineBytes)
        m_openBytes = 0;
    m_lastArrivalNs = arrivalNs;
    m_arrived = true;
}

bool LineBreaker::Next(LinePiece &piece) {
    const qsizetype size = m_block.size();
    if (m_at >= size)
        return false;
    piece.begin = m_at;
    piece.continues = m_openBytes > 0;
    // With 16 bytes to a line and 10 open, a block of 10 gives pieces 0-6 and 6-10. Begin() keeps
    // the open count below the limit, so each piece has at least one byte.
    piece.end = m_at + qMin(size - m_at, m_rule.lineBytes - m_openBytes);
    piece.newline = false;
    if (m_rule.rule == LineBreakRule::Newline) {
        const void *lf = std::memchr(m_block.data() + m_at, '\n', size_t(piece.end - m_at));
        if (lf) {
            piece.end = static_cast<const char *>(lf) - m_block.data() + 1;
            piece.newline = true;
        }
    }
    m_openBytes += piece.end - m_at;
    m_at = piece.end;
    if (piece.newline || m_openBytes >= m_rule.lineBytes ||
        (m_rule.rule == LineBreakRule::Block && m_at == size))
        m_openBytes = 0;
    return true;
}

} // namespace Tarvelink
