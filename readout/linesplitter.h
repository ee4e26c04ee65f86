#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

namespace Tarvelink {

// Cuts received blocks into lines: the bytes up to each LF, with CRs at
// either end dropped, however the reads fall. Only the unfinished tail is
// kept between blocks; a line longer than MaxLine is dropped whole and its
// bytes are not kept while it goes on.
class LineSplitter {
public:
    static constexpr qsizetype MaxLine = 64 * 1024;

    // Returns false to stop the walk over the block's lines.
    using Visit = std::function<bool(QByteArrayView line)>;

    // The lines the block completes, oldest first.
    void Feed(QByteArrayView block, const Visit &visit);
    // The same lines newest first; a stopped walk leaves the older ones
    // unseen, so a caller that only wants the latest value of each channel
    // pays for the lines it reads.
    void FeedNewestFirst(QByteArrayView block, const Visit &visit);

    // The bytes kept of the unfinished line.
    qsizetype pending() const { return m_tail.size(); }
    // The tail's storage, which never grows past MaxLine.
    qsizetype capacity() const { return m_tail.capacity(); }

private:
    QByteArrayView Joined(QByteArrayView head);
    void KeepTail(QByteArrayView tail);

    QByteArray m_tail;
    QByteArray m_joined;
    bool m_dropping = false; // inside a line already too long
};

} // namespace Tarvelink
