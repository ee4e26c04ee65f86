#pragma once

#include "linerule.h"

#include <QByteArrayView>
#include <QtGlobal>

namespace Tarvelink {

struct LineRule {
    LineBreakRule rule = LineBreakRule::Block;
    qsizetype lineBytes = 16; // at least 1
    qint64 gapNs = 20'000'000;
};

// One line's share of a received block: bytes begin to end of the block.
struct LinePiece {
    qsizetype begin = 0;
    qsizetype end = 0;
    // The bytes go on the end of the line that the last block left open.
    bool continues = false;
    // The piece ends with the LF that ends its line (the Newline rule).
    bool newline = false;
};

// Where received bytes fall into log lines. Block: each block starts a line.
// Newline: a line ends after each LF, however the reads fall. Gap: a line
// goes on while the next block follows within the gap, so each frame of a
// silent-separated protocol stands on its own line. Every rule also ends a
// line at lineBytes bytes.
//
// Begin() takes one block; Next() hands out its pieces in order. The breaker
// is a small value: a copy walks the same pieces without touching the
// original, which is how a caller counts the lines of a block beforehand.
class LineBreaker {
public:
    void Begin(QByteArrayView block, qint64 arrivalNs, const LineRule &rule);
    bool Next(LinePiece &piece);
    // The open line is no longer the last of the log (another line came or
    // the log was emptied): the next bytes start a line of their own.
    void Close() { m_openBytes = 0; }
    bool hasOpenLine() const { return m_openBytes > 0; }

private:
    QByteArrayView m_block;
    qsizetype m_at = 0;
    LineRule m_rule;
    qsizetype m_openBytes = 0;
    qint64 m_lastArrivalNs = 0;
    bool m_arrived = false;
};

} // namespace Tarvelink
