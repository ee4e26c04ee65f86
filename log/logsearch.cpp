#include "logsearch.h"

#include "logmodel.h"

#include <QElapsedTimer>
#include <array>

namespace Tarvelink {

namespace {

// Each byte as the view shows it, folded for a comparison without case.
std::array<char16_t, 256> MakeFoldedBytes() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = LogModel::DisplayChar(quint8(b)).toCaseFolded().unicode();
    return table;
}

const std::array<char16_t, 256> FoldedBytes = MakeFoldedBytes();

} // namespace

LogSearch::LogSearch(const LogModel &log, QObject *parent) : QObject(parent), m_log(log) {
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &LogSearch::runSlice);
    // Rows that are gone cannot be found; a search over them ends.
    connect(&log, &QAbstractItemModel::modelReset, this, [this] {
        if (running()) {
            cancel();
            emit finished(-1);
        }
    });
    // The oldest rows dropped: the rows left keep their place in the search.
    connect(&log, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                if (!running())
                    return;
                const qsizetype gone = last - first + 1;
                m_total -= gone;
                m_left = qMin(m_left, m_total);
                m_row = qMax<qsizetype>(m_row - gone, m_forward ? -1 : 0);
                if (m_total <= 0) {
                    cancel();
                    emit finished(-1);
                }
            });
}

void LogSearch::start(const QString &needle, int from, bool forward) {
    cancel();
    m_needle = needle.toCaseFolded();
    m_forward = forward;
    m_total = m_log.count();
    if (m_needle.isEmpty() || m_total == 0) {
        emit finished(-1);
        return;
    }
    if (from < 0 || from >= m_total)
        from = forward ? int(m_total - 1) : 0;
    m_row = from;
    m_left = m_total;
    runSlice();
}

void LogSearch::cancel() {
    m_next.stop();
    m_left = 0;
}

bool LogSearch::matches(int row) {
    m_text.clear();
    m_log.appendRecordLine(m_text, row);
    m_folded.resize(size_t(m_text.size()));
    char16_t *out = m_folded.data();
    for (const char c : std::as_const(m_text))
        *out++ = FoldedBytes[quint8(c)];
    return QStringView(m_folded.data(), qsizetype(m_folded.size())).indexOf(m_needle) >= 0;
}

bool LogSearch::step(int rows) {
    if (m_left <= 0)
        return false;
    for (; rows > 0 && m_left > 0; --rows) {
        m_row = m_forward ? (m_row + 1) % m_total : (m_row + m_total - 1) % m_total;
        --m_left;
        if (m_row < m_log.count() && matches(int(m_row))) {
            m_left = 0;
            emit finished(int(m_row));
            return false;
        }
    }
    if (m_left > 0)
        return true;
    emit finished(-1);
    return false;
}

void LogSearch::runSlice() {
    QElapsedTimer elapsed;
    elapsed.start();
    constexpr int Chunk = 4096;
    for (int done = 0; done < SliceRows && elapsed.elapsed() < SliceMs; done += Chunk)
        if (!step(Chunk))
            return;
    emit progress(int((m_total - m_left) * 100 / m_total));
    m_next.start();
}

} // namespace Tarvelink
