#include "logmodel.h"

#include "platform/core/ansi.h"
#include "timestamp.h"

#include <array>
#include <cstring>

namespace Tarvelink {

namespace {

// The view's character of each byte, looked up: copying a million lines
// shows some sixty million of them.
std::array<char16_t, 256> MakeShownBytes() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = LogModel::DisplayChar(quint8(b)).unicode();
    return table;
}

const std::array<char16_t, 256> ShownBytes = MakeShownBytes();

QChar *WriteShown(QChar *out, QByteArrayView bytes) {
    for (const char c : bytes)
        *out++ = QChar(ShownBytes[quint8(c)]);
    return out;
}

} // namespace

int LogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_count);
}

QVariant LogModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count)
        return {};
    return text(index.row());
}

int LogModel::count() const {
    return int(m_count);
}

QByteArrayView LogModel::line(int index) const {
    const LineRef &r = ref(index);
    const Block &block = m_blocks[r.block];
    qsizetype end = block.used;
    if (index + 1 < m_count) {
        const LineRef &next = ref(index + 1);
        if (next.block == r.block)
            end = next.offset;
    }
    return QByteArrayView(block.data.get() + r.offset, end - r.offset);
}

quint32 LogModel::time(int index) const {
    return ref(index).time;
}

void LogModel::append(QByteArrayView line, quint32 time) {
    if (m_count >= MaxLines)
        return;
    const qsizetype size = qMin(line.size(), MaxLineBytes);
    beginAppend(1, time);
    char *out = lineBuffer(size);
    if (size > 0)
        std::memcpy(out, line.data(), size_t(size));
    commitLine(size);
    endAppend();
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
    if (m_pages.size() > 1)
        m_pages.resize(1);
    m_count = 0;
    m_pending = 0;
    m_closedBlockBytes = 0;
    ++m_revision;
    endResetModel();
}

void LogModel::beginAppend(int rows, quint32 time) {
    m_appendTime = time;
    if (rows > 0)
        beginInsertRows(QModelIndex(), int(m_count), int(m_count) + rows - 1);
}

char *LogModel::lineBuffer(qsizetype maxBytes) {
    maxBytes = qBound(qsizetype(0), maxBytes, MaxLineBytes);
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < maxBytes) {
        Block block;
        block.capacity = qMax(BlockBytes, maxBytes);
        block.data.reset(new char[size_t(block.capacity)]);
        addBlock(std::move(block));
    }
    m_pending = maxBytes;
    Block &block = m_blocks.back();
    return block.data.get() + block.used;
}

void LogModel::commitLine(qsizetype bytes) {
    Block &block = m_blocks.back();
    pushRef({quint32(m_blocks.size() - 1), quint32(block.used), m_appendTime});
    block.used += qBound(qsizetype(0), bytes, m_pending);
    m_pending = 0;
    ++m_count;
    ++m_revision;
}

void LogModel::endAppend() {
    endInsertRows();
}

// The last line always lies at the end of the last block, so it can grow
// where it is until the block is full; then it moves to a block with room
// to double, which keeps a line growing by small reads from being copied
// at every read.
char *LogModel::lastLineBuffer(qsizetype maxBytes) {
    LineRef &r = ref(m_count - 1);
    Block &block = m_blocks.back();
    const qsizetype size = block.used - r.offset;
    maxBytes = qBound(size, maxBytes, MaxLineBytes);
    if (block.capacity - r.offset < maxBytes) {
        Block moved;
        moved.capacity = qMax(BlockBytes, 2 * maxBytes);
        moved.data.reset(new char[size_t(moved.capacity)]);
        std::memcpy(moved.data.get(), block.data.get() + r.offset, size_t(size));
        moved.used = size;
        if (r.offset == 0) {
            block = std::move(moved);
        } else {
            block.used = r.offset;
            addBlock(std::move(moved));
            r.block = quint32(m_blocks.size() - 1);
        }
        r.offset = 0;
    }
    m_pending = maxBytes;
    return m_blocks.back().data.get() + r.offset;
}

void LogModel::commitLastLine(qsizetype bytes) {
    const int last = int(m_count - 1);
    m_blocks.back().used = ref(last).offset + qBound(qsizetype(0), bytes, m_pending);
    m_pending = 0;
    ++m_revision;
    const QModelIndex changed = index(last);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void LogModel::setTimestamps(bool on) {
    if (on == m_timestamps)
        return;
    m_timestamps = on;
    if (m_count > 0)
        emit dataChanged(index(0), index(int(m_count - 1)), {Qt::DisplayRole});
}

QString LogModel::text(int index) const {
    return text(index, index);
}

qsizetype LogModel::displayLength(int index) const {
    return line(index).size() + (m_timestamps ? TimestampSize : 0);
}

QString LogModel::text(int first, int last) const {
    first = qMax(first, 0);
    last = qMin(last, count() - 1);
    if (last < first)
        return QString();
    qsizetype total = last - first;
    for (int i = first; i <= last; ++i)
        total += displayLength(i);
    QString joined(total, Qt::Uninitialized);
    QChar *out = joined.data();
    char stamp[TimestampSize];
    for (int i = first; i <= last; ++i) {
        if (i > first)
            *out++ = QLatin1Char('\n');
        if (m_timestamps) {
            WriteTimestamp(stamp, time(i));
            for (const char c : stamp)
                *out++ = QLatin1Char(c);
        }
        out = WriteShown(out, line(i));
    }
    return joined;
}

qsizetype LogModel::storedBytes() const {
    qsizetype total = qsizetype(m_pages.size()) * PageLines * qsizetype(sizeof(LineRef));
    for (const Block &block : m_blocks)
        total += block.capacity;
    return total;
}

qsizetype LogModel::usedBytes() const {
    const qsizetype filling = m_blocks.empty() ? 0 : m_blocks.back().used;
    return m_closedBlockBytes + filling + m_count * qsizetype(sizeof(LineRef));
}

// A line takes its bytes and its table entry, and when it starts a new
// block, what the old block leaves unused: less than the line itself.
int LogModel::room(qsizetype lineBytes, qsizetype limitBytes) const {
    const qsizetype byCount = MaxLines - m_count;
    const qsizetype perLine = 2 * qMax<qsizetype>(lineBytes, 0) + qsizetype(sizeof(LineRef));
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
    WriteShown(text.data(), bytes);
    return text;
}

const LogModel::LineRef &LogModel::ref(qsizetype index) const {
    return m_pages[size_t(index >> PageShift)][size_t(index & (PageLines - 1))];
}

LogModel::LineRef &LogModel::ref(qsizetype index) {
    return m_pages[size_t(index >> PageShift)][size_t(index & (PageLines - 1))];
}

void LogModel::pushRef(LineRef r) {
    const auto page = size_t(m_count >> PageShift);
    if (page == m_pages.size())
        m_pages.push_back(std::make_unique_for_overwrite<LineRef[]>(size_t(PageLines)));
    m_pages[page][size_t(m_count & (PageLines - 1))] = r;
}

void LogModel::addBlock(Block block) {
    if (!m_blocks.empty())
        m_closedBlockBytes += m_blocks.back().capacity;
    m_blocks.push_back(std::move(block));
}

} // namespace Tarvelink
