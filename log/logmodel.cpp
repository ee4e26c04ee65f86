#include "logmodel.h"

#include "platform/core/ansi.h"
#include "platform/core/checksum.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace Tarvelink {

namespace {

// A line's place and shape in one word: its offset in its block, the
// block's number, and the shape's bits.
constexpr int BlockShift = 31;
constexpr quint64 OffsetMask = (quint64(1) << BlockShift) - 1;
constexpr int BlockBits = 24;
constexpr quint64 BlockMask = (quint64(1) << BlockBits) - 1;
constexpr int ShapeShift = BlockShift + BlockBits;
constexpr quint64 SentBit = quint64(1) << (ShapeShift + 2);
constexpr int EndShift = ShapeShift + 3;
constexpr quint64 NoteBit = quint64(1) << (EndShift + 2);

constexpr quint64 MakeRef(qsizetype offset, quint64 block, int dataType, bool sent,
                          LogModel::End end) {
    return quint64(offset) | ((block & BlockMask) << BlockShift) |
           (quint64(dataType & 3) << ShapeShift) | (sent ? SentBit : 0) |
           (quint64(end) << EndShift);
}

constexpr qsizetype OffsetOf(quint64 ref) {
    return qsizetype(ref & OffsetMask);
}

constexpr quint64 WithOffset(quint64 ref, qsizetype offset) {
    return (ref & ~OffsetMask) | quint64(offset);
}

constexpr quint64 WithBlock(quint64 ref, quint64 block) {
    return (ref & ~(BlockMask << BlockShift)) | ((block & BlockMask) << BlockShift);
}

constexpr quint64 WithEnd(quint64 ref, LogModel::End end) {
    return (ref & ~(quint64(3) << EndShift)) | (quint64(end) << EndShift);
}

constexpr quint64 WithDataType(quint64 ref, int dataType) {
    return (ref & ~(quint64(3) << ShapeShift)) | (quint64(dataType & 3) << ShapeShift);
}

// The view's character of each byte, looked up: copying a million lines
// shows some sixty million of them.
std::array<char16_t, 256> MakeShownBytes() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = LogModel::DisplayChar(quint8(b)).unicode();
    return table;
}

const std::array<char16_t, 256> ShownBytes = MakeShownBytes();

QChar *WriteShown(QChar *out, const char *bytes, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
        *out++ = QChar(ShownBytes[quint8(bytes[i])]);
    return out;
}

// Hex and Dec texts are plain ASCII, a prefix, digits and blanks: widened
// without a lookup.
QChar *WidenDigits(QChar *out, const char *text, qsizetype size) {
    auto *wide = reinterpret_cast<char16_t *>(out);
    for (qsizetype i = 0; i < size; ++i)
        wide[i] = char16_t(quint8(text[i]));
    return out + size;
}

// Any index but Ascii and Dec shows as Hex, as FormatByte has it.
int StoredDataType(int dataType) {
    return dataType == DataTypeAscii || dataType == DataTypeDec ? dataType : DataTypeHex;
}

// A frame of at least one byte before its two CRC bytes, low byte first.
bool FailsModbusCrc(QByteArrayView frame) {
    if (frame.size() < 3)
        return true;
    const QByteArray crc = checksumBytes(ChecksumKind::ModbusCRC16, frame.first(frame.size() - 2));
    return frame.last(2) != QByteArrayView(crc);
}

} // namespace

int LogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_count);
}

QVariant LogModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_count)
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row());
    if (role == Qt::ForegroundRole) {
        const QColor color = colour(index.row());
        return color.isValid() ? QVariant(color) : QVariant();
    }
    return {};
}

QColor LogModel::colour(int index) const {
    const LineShape form = shape(index);
    if (m_crcWarning && !form.sent && !form.note && FailsModbusCrc(payload(index)))
        return QColor::fromRgba(CrcWarningColor);
    for (const HighlightRule &rule : m_highlights)
        if (rule.matcher.matches(*this, index))
            return rule.color;
    return {};
}

void LogModel::setHighlights(std::vector<HighlightRule> rules) {
    m_highlights = std::move(rules);
    changedAll({Qt::ForegroundRole});
}

void LogModel::setCrcWarning(bool on) {
    if (on == m_crcWarning)
        return;
    m_crcWarning = on;
    changedAll({Qt::ForegroundRole});
}

int LogModel::count() const {
    return int(m_count);
}

QByteArrayView LogModel::payload(int index) const {
    const quint64 r = ref(index);
    const Block &block = blockOf(r);
    qsizetype end = block.used;
    if (index + 1 < m_count) {
        const quint64 next = ref(index + 1);
        if (((next ^ r) >> BlockShift & BlockMask) == 0)
            end = OffsetOf(next);
    }
    return QByteArrayView(block.data.get() + OffsetOf(r), end - OffsetOf(r));
}

LineShape LogModel::shape(int index) const {
    const quint64 r = ref(index);
    const auto end = End((r >> EndShift) & 3);
    return {(r & SentBit) != 0, int((r >> ShapeShift) & 3), end == End::Open, end == End::LineFeed,
            m_columns,          (r & NoteBit) != 0};
}

QByteArray LogModel::line(int index) const {
    const QByteArrayView bytes = payload(index);
    const LineShape form = shape(index);
    QByteArray text(LineTextSize(bytes, form), Qt::Uninitialized);
    WriteLineText(text.data(), bytes, form);
    return text;
}

qint64 LogModel::time(int index) const {
    const qint64 line = m_dropped + index;
    const auto after =
        std::upper_bound(m_times.begin(), m_times.end(), line,
                         [](qint64 l, const TimeRun &run) { return l < run.firstLine; });
    return after == m_times.begin() ? 0 : std::prev(after)->time;
}

void LogModel::append(bool sent, int dataType, QByteArrayView bytes, qint64 time, End end) {
    if (m_count >= MaxLines)
        return;
    const qsizetype size = qMin(bytes.size(), MaxLineBytes);
    beginAppend(1, sent, time);
    char *out = lineBuffer(size);
    if (size > 0)
        std::memcpy(out, bytes.data(), size_t(size));
    commitLine(size, dataType, end);
    endAppend();
}

void LogModel::appendNote(QByteArrayView text, qint64 time) {
    m_appendNote = true;
    append(false, DataTypeAscii, text, time);
    m_appendNote = false;
}

void LogModel::clear() {
    beginResetModel();
    // The first block and page are kept: a log that clears itself every few
    // lines should not go back to the allocator each time.
    if (!m_blocks.empty()) {
        m_blocks.resize(1);
        if (m_blocks.front().capacity != BlockBytes)
            m_blocks.clear();
        else
            m_blocks.front().used = 0;
    }
    m_firstBlock = 0;
    if (m_pages.size() > 1)
        m_pages.resize(1);
    m_times.clear();
    m_dropped = 0;
    m_firstSlot = 0;
    m_count = 0;
    m_pending = 0;
    m_closedBlockBytes = 0;
    ++m_revision;
    endResetModel();
}

// An eighth of the lines goes at a time, with the pages of the line table
// and the blocks that only they used: the cost of a drop is shared by as
// many new lines as it makes room for, however long the log has run.
void LogModel::dropOldest() {
    const qsizetype drop = qMax<qsizetype>(1, m_count / 8);
    if (drop >= m_count) {
        clear();
        return;
    }
    beginRemoveRows(QModelIndex(), 0, int(drop - 1));
    m_firstSlot += drop;
    m_count -= drop;
    m_dropped += drop;
    while (m_firstSlot >= PageLines) {
        m_pages.pop_front();
        m_firstSlot -= PageLines;
    }
    const quint64 keep = (ref(0) >> BlockShift) & BlockMask;
    while ((m_firstBlock & BlockMask) != keep) {
        m_closedBlockBytes -= m_blocks.front().capacity;
        m_blocks.pop_front();
        ++m_firstBlock;
    }
    while (m_times.size() > 1 && m_times[1].firstLine <= m_dropped)
        m_times.pop_front();
    ++m_revision;
    endRemoveRows();
}

void LogModel::beginAppend(int rows, bool sent, qint64 time) {
    m_appendSent = sent;
    pushTime(time);
    if (rows > 0)
        beginInsertRows(QModelIndex(), int(m_count), int(m_count) + rows - 1);
}

char *LogModel::lineBuffer(qsizetype maxBytes) {
    maxBytes = qBound(qsizetype(0), maxBytes, MaxLineBytes);
    m_pending = maxBytes;
    Block &block = blockWithRoom(maxBytes);
    return block.data.get() + block.used;
}

// The last block, or a new one when it has no room for bytes more.
LogModel::Block &LogModel::blockWithRoom(qsizetype bytes) {
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < bytes) {
        Block block;
        block.capacity = qMax(BlockBytes, bytes);
        block.data.reset(new char[size_t(block.capacity)]);
        addBlock(std::move(block));
    }
    return m_blocks.back();
}

void LogModel::commitLine(qsizetype bytes, int dataType, End end) {
    Block &block = m_blocks.back();
    const quint64 number = m_firstBlock + m_blocks.size() - 1;
    pushRef(MakeRef(block.used, number, StoredDataType(dataType), m_appendSent, end) |
            (m_appendNote ? NoteBit : 0));
    block.used += qBound(qsizetype(0), bytes, m_pending);
    m_pending = 0;
    ++m_count;
    ++m_revision;
}

// A flood of short lines costs a copy of its bytes and a word a line: the
// lines that fit the block are copied at once and their words written in
// one run of the table's page.
void LogModel::commitCutLines(QByteArrayView bytes, qsizetype perLine, int dataType, End lastEnd) {
    perLine = qBound(qsizetype(1), perLine, MaxLineBytes);
    dataType = StoredDataType(dataType);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype left = bytes.size() - at;
        Block &block = blockWithRoom(qMin(left, perLine));
        // The whole lines that fit, or the short last one the block has room for.
        const qsizetype fitting = (block.capacity - block.used) / perLine * perLine;
        const qsizetype take = fitting > 0 ? qMin(left, fitting) : left;
        std::memcpy(block.data.get() + block.used, bytes.data() + at, size_t(take));
        const quint64 shape =
            MakeRef(0, m_firstBlock + m_blocks.size() - 1, dataType, m_appendSent, End::Open);
        const qsizetype lines = (take + perLine - 1) / perLine;
        for (qsizetype line = 0; line < lines;) {
            qsizetype room = 0;
            quint64 *out = nextSlots(room);
            const qsizetype run = qMin(lines - line, room);
            qsizetype offset = block.used + line * perLine;
            for (qsizetype i = 0; i < run; ++i, offset += perLine)
                out[i] = shape | quint64(offset);
            line += run;
            m_count += run;
        }
        block.used += take;
        at += take;
        m_revision += quint64(lines);
        if (at == bytes.size())
            ref(m_count - 1) = WithEnd(ref(m_count - 1), lastEnd);
    }
}

void LogModel::endAppend() {
    endInsertRows();
}

// The last line always lies at the end of the last block, so it can grow
// where it is until the block is full; then it moves to a block with room
// to double, which keeps a line growing by small reads from being copied
// at every read.
char *LogModel::lastLineBuffer(qsizetype maxBytes) {
    quint64 &r = ref(m_count - 1);
    Block &block = m_blocks.back();
    const qsizetype offset = OffsetOf(r);
    const qsizetype size = block.used - offset;
    maxBytes = qBound(size, maxBytes, MaxLineBytes);
    if (block.capacity - offset < maxBytes) {
        Block moved;
        moved.capacity = qMax(BlockBytes, 2 * maxBytes);
        moved.data.reset(new char[size_t(moved.capacity)]);
        std::memcpy(moved.data.get(), block.data.get() + offset, size_t(size));
        moved.used = size;
        if (offset == 0) {
            block = std::move(moved);
        } else {
            block.used = offset;
            addBlock(std::move(moved));
            r = WithBlock(r, m_firstBlock + m_blocks.size() - 1);
        }
        r = WithOffset(r, 0);
    }
    m_pending = maxBytes;
    return m_blocks.back().data.get() + OffsetOf(r);
}

void LogModel::commitLastLine(qsizetype bytes, End end) {
    const int last = int(m_count - 1);
    quint64 &r = ref(last);
    r = WithEnd(r, end);
    m_blocks.back().used = OffsetOf(r) + qBound(qsizetype(0), bytes, m_pending);
    m_pending = 0;
    ++m_revision;
    const QModelIndex changed = index(last);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void LogModel::showAllAs(int dataType, int columns) {
    if (dataType < DataTypeAscii || dataType > DataTypeHexAscii)
        dataType = DataTypeHex;
    m_columns = qMax(0, columns);
    for (qsizetype i = 0; i < m_count; ++i)
        ref(i) = WithDataType(ref(i), dataType);
    changedAll();
}

void LogModel::setTimestamps(bool on) {
    if (on == m_timestamps)
        return;
    m_timestamps = on;
    changedAll();
}

void LogModel::setTimeFormat(TimeFormat format) {
    if (format == m_timeFormat)
        return;
    m_timeFormat = format;
    if (m_timestamps)
        changedAll();
}

void LogModel::changedAll(const QList<int> &roles) {
    if (m_count > 0)
        emit dataChanged(index(0), index(int(m_count - 1)), roles);
}

qsizetype LogModel::writeStamp(char *out, int index) const {
    if (!m_timestamps)
        return 0;
    const qint64 at = time(index);
    const qint64 previous = m_timeFormat == TimeFormat::Delta && index > 0 ? time(index - 1) : at;
    return WriteStamp(out, m_timeFormat, at, previous);
}

QString LogModel::text(int index) const {
    return text(index, index);
}

qsizetype LogModel::displayLength(int index) const {
    char stamp[MaxStampSize];
    return writeStamp(stamp, index) + LineTextSize(payload(index), shape(index));
}

QString LogModel::text(int first, int last) const {
    first = qMax(first, 0);
    last = qMin(last, count() - 1);
    if (last < first)
        return QString();
    // Rows in order take their times from the runs in order, not by a
    // search each: a copy of a million rows is mostly this loop.
    qsizetype run = 0;
    const auto timeOf = [this, &run](int row) {
        const qint64 line = m_dropped + row;
        while (run + 1 < qsizetype(m_times.size()) && m_times[size_t(run + 1)].firstLine <= line)
            ++run;
        return m_times.empty() ? qint64(0) : m_times[size_t(run)].time;
    };
    run = qsizetype(std::distance(
        m_times.begin(),
        std::upper_bound(m_times.begin(), m_times.end(), m_dropped + qMax(first - 1, 0),
                         [](qint64 l, const TimeRun &r) { return l < r.firstLine; })));
    run = qMax<qsizetype>(run - 1, 0);
    const qint64 startRun = run;
    char stamp[MaxStampSize];
    const auto writeStampAt = [&](int row, qint64 &previous) -> qsizetype {
        if (!m_timestamps)
            return 0;
        const qint64 at = timeOf(row);
        const qsizetype size = WriteStamp(stamp, m_timeFormat, at, row > 0 ? previous : at);
        previous = at;
        return size;
    };
    qint64 previous = first > 0 ? timeOf(first - 1) : 0;
    const qint64 firstPrevious = previous;
    qsizetype total = last - first;
    for (int i = first; i <= last; ++i)
        total += writeStampAt(i, previous) + LineTextSize(payload(i), shape(i));
    run = startRun;
    previous = firstPrevious;
    QString joined(total, Qt::Uninitialized);
    QChar *out = joined.data();
    std::vector<char> row;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            *out++ = QLatin1Char('\n');
        out = WriteShown(out, stamp, writeStampAt(i, previous));
        const QByteArrayView bytes = payload(i);
        const LineShape form = shape(i);
        row.resize(size_t(LineTextSize(bytes, form)));
        WriteLineText(row.data(), bytes, form);
        const bool digits =
            !form.note && (form.dataType == DataTypeHex || form.dataType == DataTypeDec);
        out = digits ? WidenDigits(out, row.data(), qsizetype(row.size()))
                     : WriteShown(out, row.data(), qsizetype(row.size()));
    }
    return joined;
}

QString LogModel::payloadText(int first, int last) const {
    first = qMax(first, 0);
    last = qMin(last, count() - 1);
    QString joined;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            joined += QLatin1Char('\n');
        joined += DisplayText(QByteArrayView(line(i)).sliced(PrefixSize(shape(i))));
    }
    return joined;
}

void LogModel::appendRecordLine(QByteArray &out, int index) const {
    char stamp[MaxStampSize];
    out.append(stamp, writeStamp(stamp, index));
    const QByteArrayView bytes = payload(index);
    const LineShape form = shape(index);
    const qsizetype at = out.size();
    out.resize(at + LineTextSize(bytes, form));
    WriteLineText(out.data() + at, bytes, form);
}

qsizetype LogModel::storedBytes() const {
    qsizetype total = qsizetype(m_pages.size()) * PageLines * qsizetype(sizeof(quint64)) +
                      qsizetype(m_times.size()) * qsizetype(sizeof(TimeRun));
    for (const Block &block : m_blocks)
        total += block.capacity;
    return total;
}

qsizetype LogModel::usedBytes() const {
    const qsizetype filling = m_blocks.empty() ? 0 : m_blocks.back().used;
    return m_closedBlockBytes + filling + (m_count + m_firstSlot) * qsizetype(sizeof(quint64)) +
           qsizetype(m_times.size()) * qsizetype(sizeof(TimeRun));
}

// A line takes its bytes, its table entry and at most one time run, and
// when it starts a new block, what the old block leaves unused: less than
// the line itself.
int LogModel::room(qsizetype lineBytes, qsizetype limitBytes) const {
    const qsizetype byCount = MaxLines - m_count;
    const qsizetype perLine =
        2 * qMax<qsizetype>(lineBytes, 0) + qsizetype(sizeof(quint64)) + qsizetype(sizeof(TimeRun));
    const qsizetype free = limitBytes - usedBytes();
    qsizetype lines = qMin(byCount, free > 0 ? free / perLine : 0);
    if (m_count == 0)
        lines = qMax<qsizetype>(lines, 1);
    return int(lines);
}

QChar LogModel::DisplayChar(quint8 byte) {
    if (byte < 0x20)
        return QChar(char16_t(0x2400 + byte));
    if (byte == 0x7F)
        return QChar(char16_t(0x2421));
    return AnsiToChar(byte);
}

QString LogModel::DisplayText(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    WriteShown(text.data(), bytes.data(), bytes.size());
    return text;
}

quint64 &LogModel::ref(qsizetype index) {
    const qsizetype slot = index + m_firstSlot;
    return m_pages[size_t(slot >> PageShift)][size_t(slot & (PageLines - 1))];
}

quint64 LogModel::ref(qsizetype index) const {
    const qsizetype slot = index + m_firstSlot;
    return m_pages[size_t(slot >> PageShift)][size_t(slot & (PageLines - 1))];
}

const LogModel::Block &LogModel::blockOf(quint64 r) const {
    const quint64 number = (r >> BlockShift) & BlockMask;
    return m_blocks[size_t((number - m_firstBlock) & BlockMask)];
}

void LogModel::pushRef(quint64 r) {
    qsizetype room = 0;
    *nextSlots(room) = r;
}

// Where the next line's word goes, its page made when it is the first;
// room is how many words that page has left from there.
quint64 *LogModel::nextSlots(qsizetype &room) {
    const qsizetype slot = m_count + m_firstSlot;
    const auto page = size_t(slot >> PageShift);
    if (page == m_pages.size())
        m_pages.push_back(std::make_unique_for_overwrite<quint64[]>(size_t(PageLines)));
    const qsizetype at = slot & (PageLines - 1);
    room = PageLines - at;
    return m_pages[page].get() + at;
}

void LogModel::addBlock(Block block) {
    if (!m_blocks.empty())
        m_closedBlockBytes += m_blocks.back().capacity;
    m_blocks.push_back(std::move(block));
}

// Lines that arrive together share one run: a flood of 4 KiB reads needs a
// run per 256 lines.
void LogModel::pushTime(qint64 time) {
    const qint64 next = m_dropped + m_count;
    if (!m_times.empty() && m_times.back().firstLine == next)
        m_times.back().time = time;
    else if (m_times.empty() || m_times.back().time != time)
        m_times.push_back({next, time});
}

} // namespace Tarvelink
