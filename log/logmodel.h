#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <vector>

namespace Tarvelink {

// The traffic log: raw-byte lines in one contiguous buffer with an offset
// table, so millions of lines cost little more than their bytes. Lines are
// appended, the last one may grow, and all are removed at once. DisplayRole
// shows a line decoded from Windows-1252 with control characters as visible
// symbols, after its arrival time when timestamps are on; the stored bytes
// are what a saved record holds.
//
// The "buffer" is a chain of large blocks and the offset table is paged, so
// growing never copies what is already stored: an append costs the same with
// ten lines or five million. A line holds at most MaxLineBytes bytes, and the
// log at most MaxLines lines.
class LogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    static constexpr qsizetype MaxLineBytes = qsizetype(1) << 30;
    static constexpr int MaxLines = 0x7FFF0000;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int count() const;
    QByteArrayView line(int index) const;
    // The local time of day its first bytes arrived, in milliseconds.
    quint32 time(int index) const;
    void append(QByteArrayView line, quint32 time = 0);
    void clear();

    // Appending a batch of rows with one notification for the views:
    // beginAppend(rows, time), then for each row lineBuffer() to write at
    // most maxBytes bytes in place and commitLine() with the bytes written,
    // then endAppend(). The caller makes sure count() + rows <= MaxLines.
    void beginAppend(int rows, quint32 time = 0);
    char *lineBuffer(qsizetype maxBytes);
    void commitLine(qsizetype bytes);
    void endAppend();

    // The last line rewritten in place: lastLineBuffer() gives its start with
    // room for maxBytes bytes in all (at least its present size), and
    // commitLastLine() keeps the first bytes of them. The log must not be
    // empty.
    char *lastLineBuffer(qsizetype maxBytes);
    void commitLastLine(qsizetype bytes);

    // Changes at every line added, grown or cleared: a writer that kept a
    // line open tells from it whether someone else wrote since.
    quint64 revision() const { return m_revision; }

    // Whether the view, a copy and a saved record show each line's time.
    bool timestamps() const { return m_timestamps; }
    void setTimestamps(bool on);

    // A row as the view shows it, and its length in characters.
    QString text(int index) const;
    qsizetype displayLength(int index) const;
    // Rows first to last as shown, joined by LF.
    QString text(int first, int last) const;

    // The bytes the log holds (line texts and the offset table), for the
    // memory figures of the benchmarks.
    qsizetype storedBytes() const;
    // The memory the lines take: the blocks filled so far, the one being
    // filled up to its end, and the offset table's entries.
    qsizetype usedBytes() const;
    // How many more lines of at most lineBytes bytes surely fit both the
    // line capacity and limitBytes of usedBytes(); an empty log takes one.
    int room(qsizetype lineBytes, qsizetype limitBytes) const;

    // What a line's bytes look like in the view: Windows-1252, with C0
    // controls and DEL as the symbols of the Control Pictures block (CR as
    // U+240D).
    static QString DisplayText(QByteArrayView bytes);
    static QChar DisplayChar(quint8 byte);

private:
    struct Block {
        std::unique_ptr<char[]> data;
        qsizetype capacity = 0;
        qsizetype used = 0;
    };
    struct LineRef {
        quint32 block;
        quint32 offset;
        quint32 time;
    };
    static constexpr int PageShift = 16;
    static constexpr qsizetype PageLines = qsizetype(1) << PageShift;
    static constexpr qsizetype BlockBytes = qsizetype(1) << 20;

    const LineRef &ref(qsizetype index) const;
    LineRef &ref(qsizetype index);
    void pushRef(LineRef ref);
    void addBlock(Block block);

    std::vector<Block> m_blocks;
    std::vector<std::unique_ptr<LineRef[]>> m_pages;
    qsizetype m_count = 0;
    qsizetype m_pending = 0;          // bytes reserved by lineBuffer()
    qsizetype m_closedBlockBytes = 0; // capacity of every block but the last
    quint32 m_appendTime = 0;
    quint64 m_revision = 0;
    bool m_timestamps = false;
};

} // namespace Tarvelink
