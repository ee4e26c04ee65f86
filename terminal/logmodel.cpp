/*
 * Keeps raw log lines in a chain of memory blocks and gives them to Qt views as rows of display
 * text. For each line only its start is stored, as a block number and an offset; its end follows
 * from the next line or from the block's fill level. Writing goes through beginAppend, lineBuffer,
 * commitLine and endAppend in that order, which append does for a single line. Reading goes from
 * data through line and ref to DisplayText.
 */
#include "logmodel.h"

#include "ansi.h"

#include <cstring>

namespace Tarvelink {

int LogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_count);
}

QVariant LogModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count)
        return {};
    return DisplayText(line(index.row()));
}

int LogModel::count() const {
    return int(m_count);
}

QByteArrayView LogModel::line(int index) const {
    const LineRef &r = ref(index);
    const Block &block = m_blocks[r.block];
    qsizetype end = block.used;
    // The next line's start ends this one only within the same block: starts 0 and 5 make a line
    // of 5 bytes. The last line of a block ends at used, since the room behind it was too short
    // for the next line.
    if (index + 1 < m_count) {
        const LineRef &next = ref(index + 1);
        if (next.block == r.block)
            end = next.offset;
    }
    return QByteArrayView(block.data.get() + r.offset, end - r.offset);
}

void LogModel::append(QByteArrayView line) {
    if (m_count >= MaxLines)
        return;
    const qsizetype size = qMin(line.size(), MaxLineBytes);
    beginAppend(1);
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
        // A block made larger for one long line is let go, so a cleared log does not hold on to
        // it.
        if (m_blocks.front().capacity != BlockBytes)
            m_blocks.clear();
        else
            m_blocks.front().used = 0;
    }
    if (m_pages.size() > 1)
        m_pages.resize(1);
    m_count = 0;
    m_pending = 0;
    endResetModel();
}

void LogModel::beginAppend(int rows) {
    if (rows > 0)
        beginInsertRows(QModelIndex(), int(m_count), int(m_count) + rows - 1);
}

char *LogModel::lineBuffer(qsizetype maxBytes) {
    maxBytes = qBound(qsizetype(0), maxBytes, MaxLineBytes);
    // A line never spans two blocks, so line() can return one view. If the rest of the last block
    // is too short it stays unused, and a line above BlockBytes gets a block of its own size.
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < maxBytes) {
        Block block;
        block.capacity = qMax(BlockBytes, maxBytes);
        block.data.reset(new char[size_t(block.capacity)]);
        m_blocks.push_back(std::move(block));
    }
    m_pending = maxBytes;
    Block &block = m_blocks.back();
    return block.data.get() + block.used;
}

void LogModel::commitLine(qsizetype bytes) {
    Block &block = m_blocks.back();
    // This comes before used and m_count grow: the offset must be the line's start, and pushRef
    // files it under the old count.
    pushRef({quint32(m_blocks.size() - 1), quint32(block.used)});
    block.used += qBound(qsizetype(0), bytes, m_pending);
    m_pending = 0;
    ++m_count;
}

void LogModel::endAppend() {
    endInsertRows();
}

qsizetype LogModel::storedBytes() const {
    qsizetype total = qsizetype(m_pages.size()) * PageLines * qsizetype(sizeof(LineRef));
    for (const Block &block : m_blocks)
        total += block.capacity;
    return total;
}

QString LogModel::DisplayText(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = quint8(c);
        if (byte < 0x20)
            *out++ = QChar(char16_t(0x2400 + byte));
        else if (byte == 0x7F)
            *out++ = QChar(char16_t(0x2421));
        else
            *out++ = AnsiToChar(byte);
    }
    return text;
}

const LogModel::LineRef &LogModel::ref(qsizetype index) const {
    // With 65536 entries a page, index 70000 is entry 4464 of page 1.
    return m_pages[size_t(index >> PageShift)][size_t(index & (PageLines - 1))];
}

void LogModel::pushRef(LineRef r) {
    const auto page = size_t(m_count >> PageShift);
    if (page == m_pages.size())
        m_pages.push_back(std::make_unique_for_overwrite<LineRef[]>(size_t(PageLines)));
    m_pages[page][size_t(m_count & (PageLines - 1))] = r;
}

} // namespace Tarvelink
