#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <vector>

namespace Tarvelink {

// The traffic log: raw-byte lines in one contiguous buffer with an offset
// table, so millions of lines cost little more than their bytes. Lines are
// only appended or all removed. DisplayRole shows a line decoded from
// Windows-1252 with control characters as visible symbols; the stored bytes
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
    void append(QByteArrayView line);
    void clear();

    // Appending a batch of rows with one notification for the views:
    // beginAppend(rows), then for each row lineBuffer() to write at most
    // maxBytes bytes in place and commitLine() with the bytes written, then
    // endAppend(). The caller makes sure count() + rows <= MaxLines.
    void beginAppend(int rows);
    char *lineBuffer(qsizetype maxBytes);
    void commitLine(qsizetype bytes);
    void endAppend();

    // The bytes the log holds (line texts and the offset table), for the
    // memory figures of the benchmarks.
    qsizetype storedBytes() const;

    // What a line looks like in the view: Windows-1252, with C0 controls and
    // DEL as the symbols of the Control Pictures block (CR as U+240D).
    static QString DisplayText(QByteArrayView bytes);

private:
    struct Block {
        std::unique_ptr<char[]> data;
        qsizetype capacity = 0;
        qsizetype used = 0;
    };
    struct LineRef {
        quint32 block;
        quint32 offset;
    };
    static constexpr int PageShift = 16;
    static constexpr qsizetype PageLines = qsizetype(1) << PageShift;
    static constexpr qsizetype BlockBytes = qsizetype(1) << 20;

    const LineRef &ref(qsizetype index) const;
    void pushRef(LineRef ref);

    std::vector<Block> m_blocks;
    std::vector<std::unique_ptr<LineRef[]>> m_pages;
    qsizetype m_count = 0;
    qsizetype m_pending = 0; // bytes reserved by lineBuffer()
};

} // namespace Tarvelink
