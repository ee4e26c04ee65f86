#pragma once

#include "lineformat.h"
#include "linematcher.h"
#include "timestamp.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <deque>
#include <memory>
#include <vector>

namespace Tarvelink {

// The traffic log: each line's payload bytes stored once, with its
// direction, the representation it was added in, how it ends and when it
// arrived; its text ("Received: 41 42") is formed when it is shown, copied,
// searched or saved, exactly as it would read had the text been stored.
//
// The bytes lie in a chain of large blocks, the lines' places in a paged
// table of one 64-bit word a line, the arrival times in runs of lines that
// share one, so a 16-byte line costs 24 bytes and growing never copies what
// is already stored. A line holds at most MaxLineBytes bytes, the log at
// most MaxLines lines; the oldest lines go an eighth at a time.
// A row whose shown text matches is drawn in the rule's colour.
struct HighlightRule {
    LineMatcher matcher;
    QColor color;
};

class LogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    static constexpr qsizetype MaxLineBytes = qsizetype(1) << 30;
    static constexpr int MaxLines = 0x7FFF0000;

    // How a line ends (LineShape): closed, with a separator after its last
    // byte, or with the LF that ended it.
    enum class End : quint8 { Closed, Open, LineFeed };

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int count() const;
    QByteArrayView payload(int index) const;
    LineShape shape(int index) const;
    // The line's text as a saved record holds it, without its time.
    QByteArray line(int index) const;
    // The local date and time its first bytes arrived (LocalMs()).
    qint64 time(int index) const;
    void append(bool sent, int dataType, QByteArrayView payload, qint64 time = 0,
                End end = End::Closed);
    // A line of the program's own, shown as its text is (LineShape::note).
    void appendNote(QByteArrayView text, qint64 time);
    void clear();
    // Drops the oldest eighth of the lines, at least one.
    void dropOldest();

    // Appending a batch of rows with one notification for the views:
    // beginAppend(rows, sent, time), then for each row lineBuffer() to write
    // at most maxBytes payload bytes in place and commitLine() with the bytes
    // written, then endAppend(). The caller makes sure count() + rows <=
    // MaxLines.
    void beginAppend(int rows, bool sent, qint64 time = 0);
    char *lineBuffer(qsizetype maxBytes);
    void commitLine(qsizetype bytes, int dataType, End end);
    // Inside a batch, the rows of bytes cut every perLine bytes (the last
    // may be shorter), all in dataType: each ends Open but the last, which
    // ends as lastEnd says. It counts for ceil(size / perLine) of the rows
    // beginAppend() announced.
    void commitCutLines(QByteArrayView bytes, qsizetype perLine, int dataType, End lastEnd);
    void endAppend();

    // The last line's payload rewritten in place: lastLineBuffer() gives its
    // start with room for maxBytes bytes in all (at least its present size),
    // and commitLastLine() keeps the first bytes of them. The log must not
    // be empty.
    char *lastLineBuffer(qsizetype maxBytes);
    void commitLastLine(qsizetype bytes, End end);

    // The lines dropped from the front since the log was last cleared: a
    // row's index plus this numbers it for as long as it is held.
    qint64 firstLineNumber() const { return m_dropped; }

    // Changes at every line added, grown, dropped or cleared: a writer that
    // kept a line open tells from it whether someone else wrote since.
    quint64 revision() const { return m_revision; }

    // Every line held shown again in one representation (a DataType index,
    // or DataTypeHexAscii with its hex bytes padded to columns); lines added
    // later show as they are added.
    void showAllAs(int dataType, int columns);

    // Whether the view, a copy and a saved record show each line's time, and
    // in which form.
    bool timestamps() const { return m_timestamps; }
    void setTimestamps(bool on);
    TimeFormat timeFormat() const { return m_timeFormat; }
    void setTimeFormat(TimeFormat format);
    // The stamp a row shows before its prefix, written at out (room for
    // MaxStampSize); its length, 0 with timestamps off.
    qsizetype writeStamp(char *out, int index) const;

    // The colour a row is drawn in (Qt::ForegroundRole), decided when it is
    // asked for: the warning colour for a received line that fails its
    // check, else the first highlight rule it matches; invalid for the
    // view's own.
    QColor colour(int index) const;
    void setHighlights(std::vector<HighlightRule> rules);
    // Received lines whose last two bytes are not the Modbus CRC of the
    // bytes before them are drawn in CrcWarningColor.
    void setCrcWarning(bool on);
    static constexpr QRgb CrcWarningColor = 0xFFD00000;

    // A row as the view shows it, and its length in characters.
    QString text(int index) const;
    qsizetype displayLength(int index) const;
    // Rows first to last as shown, joined by LF.
    QString text(int first, int last) const;
    // Rows first to last as shown without time and prefix, joined by LF.
    QString payloadText(int first, int last) const;
    // A row as a saved record holds it: stamp and text, no line end.
    void appendRecordLine(QByteArray &out, int index) const;

    // The bytes the log holds (payloads, the line table, the time runs), for
    // the memory figures of the benchmarks.
    qsizetype storedBytes() const;
    // The memory the lines take: the blocks filled so far, the one being
    // filled up to its end, the line table's entries and the time runs.
    qsizetype usedBytes() const;
    // How many more lines of at most lineBytes bytes surely fit both the
    // line capacity and limitBytes of usedBytes(); an empty log takes one.
    int room(qsizetype lineBytes, qsizetype limitBytes) const;

    // What a line's text looks like in the view: Windows-1252, with C0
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
    struct TimeRun {
        qint64 firstLine; // counted from the first line ever added
        qint64 time;
    };
    static constexpr int PageShift = 16;
    static constexpr qsizetype PageLines = qsizetype(1) << PageShift;
    static constexpr qsizetype BlockBytes = qsizetype(1) << 20;

    quint64 &ref(qsizetype index);
    quint64 ref(qsizetype index) const;
    const Block &blockOf(quint64 ref) const;
    void pushRef(quint64 ref);
    quint64 *nextSlots(qsizetype &room);
    Block &blockWithRoom(qsizetype bytes);
    void addBlock(Block block);
    void pushTime(qint64 time);
    void changedAll(const QList<int> &roles = {Qt::DisplayRole});

    std::deque<Block> m_blocks;
    quint64 m_firstBlock = 0; // the number of m_blocks.front() since the start
    std::deque<std::unique_ptr<quint64[]>> m_pages;
    std::deque<TimeRun> m_times;
    qsizetype m_count = 0;
    qint64 m_dropped = 0;             // lines dropped from the front so far
    qsizetype m_firstSlot = 0;        // of the first line in the first page
    qsizetype m_pending = 0;          // bytes reserved by lineBuffer()
    qsizetype m_closedBlockBytes = 0; // capacity of every block but the last
    bool m_appendSent = false;
    bool m_appendNote = false;
    quint64 m_revision = 0;
    bool m_timestamps = false;
    TimeFormat m_timeFormat = TimeFormat::Time;
    int m_columns = 0;
    std::vector<HighlightRule> m_highlights;
    bool m_crcWarning = false;
};

} // namespace Tarvelink
