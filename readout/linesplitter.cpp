/*
 * Cuts received blocks into lines at each LF and hands them to a visitor, oldest or newest first,
 * until it returns false. The bytes after a block's last LF wait in m_tail and lead the first line
 * of a later block. A line that outgrows MaxLine sets m_dropping, which discards its bytes until
 * its LF arrives.
 */
#include "linesplitter.h"

#include <cstring>

namespace Tarvelink {

namespace {

QByteArrayView WithoutCR(QByteArrayView line) {
    while (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    while (!line.isEmpty() && line.front() == '\r')
        line = line.sliced(1);
    return line;
}

qsizetype LastLF(QByteArrayView bytes) {
    const void *at = memrchr(bytes.data(), '\n', size_t(bytes.size()));
    return at ? static_cast<const char *>(at) - bytes.data() : -1;
}

} // namespace

// The first line of a block begins with the kept tail; null when that line
// is too long.
QByteArrayView LineSplitter::Joined(QByteArrayView head) {
    if (m_dropping) {
        m_dropping = false;
        return {};
    }
    if (m_tail.isEmpty())
        return head;
    if (m_tail.size() + head.size() > MaxLine)
        return {};
    // The returned view points into m_joined, so it holds until the next call that joins.
    m_joined.clear();
    m_joined.append(m_tail);
    m_joined.append(head);
    return m_joined;
}

void LineSplitter::KeepTail(QByteArrayView tail) {
    if (m_dropping || m_tail.size() + tail.size() > MaxLine) {
        m_dropping = true;
        m_tail.clear();
        m_tail.squeeze();
        return;
    }
    m_tail.append(tail);
}

void LineSplitter::Feed(QByteArrayView block, const Visit &visit) {
    const qsizetype last = LastLF(block);
    if (last < 0) {
        KeepTail(block);
        return;
    }
    bool going = true;
    qsizetype from = 0;
    bool first = true;
    while (from <= last) {
        const qsizetype lf = block.indexOf('\n', from);
        const QByteArrayView piece = block.sliced(from, lf - from);
        const QByteArrayView line = first ? Joined(piece) : piece;
        first = false;
        if (going && !line.isNull() && line.size() <= MaxLine)
            going = visit(WithoutCR(line));
        from = lf + 1;
    }
    // Joined() has used the old tail and cleared m_dropping by now; with the flag still set,
    // KeepTail() would discard the new tail.
    m_tail.clear();
    KeepTail(block.sliced(last + 1));
}

void LineSplitter::FeedNewestFirst(QByteArrayView block, const Visit &visit) {
    const qsizetype last = LastLF(block);
    if (last < 0) {
        KeepTail(block);
        return;
    }
    // end is the LF that closes the line in hand: "a\nb\nc" gives "b", then "a" joined to the old
    // tail, and keeps "c".
    qsizetype end = last;
    bool going = true;
    while (going) {
        const qsizetype lf = end > 0 ? LastLF(block.first(end)) : -1;
        if (lf < 0)
            break;
        const QByteArrayView line = block.sliced(lf + 1, end - lf - 1);
        if (line.size() <= MaxLine)
            going = visit(WithoutCR(line));
        end = lf;
    }
    if (going) {
        const QByteArrayView line = Joined(block.first(end));
        if (!line.isNull() && line.size() <= MaxLine)
            visit(WithoutCR(line));
    } else {
        // The visitor stopped before the oldest line, so Joined() did not run and the flag is
        // cleared here for the new tail.
        m_dropping = false;
    }
    m_tail.clear();
    KeepTail(block.sliced(last + 1));
}

} // namespace Tarvelink
