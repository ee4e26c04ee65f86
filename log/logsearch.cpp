#include "logsearch.h"

#include "logmodel.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>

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

// The first byte whose shown character folds as each byte's does: texts and
// needles compared through it match as their shown, case-folded characters
// do, a byte at a time.
std::array<char, 256> MakeCanonicalBytes() {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int first = 0;
        while (FoldedBytes[size_t(first)] != FoldedBytes[size_t(b)])
            ++first;
        table[size_t(b)] = char(first);
    }
    return table;
}

const std::array<char, 256> CanonicalBytes = MakeCanonicalBytes();

// The needle as canonical bytes; nothing when one of its characters is no
// byte's shown character, so that no row can hold it.
std::optional<QByteArray> CanonicalNeedle(const QString &folded) {
    QByteArray bytes;
    for (const QChar c : folded) {
        const auto at = std::find(FoldedBytes.begin(), FoldedBytes.end(), c.unicode());
        if (at == FoldedBytes.end())
            return std::nullopt;
        bytes.append(CanonicalBytes[size_t(at - FoldedBytes.begin())]);
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> ParseHexPattern(const QString &text, QString *bad) {
    QByteArray bytes;
    static const QRegularExpression Separators(QStringLiteral("[\\s,]+"));
    for (const QString &token : text.split(Separators, Qt::SkipEmptyParts)) {
        QStringView digits(token);
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            digits = digits.sliced(2);
        const QByteArray pairs = QByteArray::fromHex(digits.toLatin1());
        const bool hex = !digits.isEmpty() && digits.size() % 2 == 0 &&
                         std::all_of(digits.begin(), digits.end(), [](QChar c) {
                             return c.isDigit() || (c.toLower() >= QLatin1Char('a') &&
                                                    c.toLower() <= QLatin1Char('f'));
                         });
        if (!hex) {
            if (bad)
                *bad = token;
            return std::nullopt;
        }
        bytes += pairs;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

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
    m_byBytes = false;
    const std::optional<QByteArray> canonical = CanonicalNeedle(needle.toCaseFolded());
    if (needle.isEmpty() || !canonical) {
        emit finished(-1);
        return;
    }
    m_pattern = *canonical;
    begin(from, forward);
}

void LogSearch::startBytes(const QByteArray &pattern, int from, bool forward) {
    cancel();
    m_pattern = pattern;
    m_byBytes = true;
    if (m_pattern.isEmpty()) {
        emit finished(-1);
        return;
    }
    begin(from, forward);
}

void LogSearch::begin(int from, bool forward) {
    m_forward = forward;
    m_total = m_log.count();
    if (m_total == 0) {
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
    if (m_byBytes)
        return m_log.payload(row).indexOf(m_pattern) >= 0;
    // resize(0) keeps the buffer, where clear() would give it back.
    m_text.resize(0);
    m_log.appendRecordLine(m_text, row);
    for (char &c : m_text)
        c = CanonicalBytes[quint8(c)];
    return QByteArrayView(m_text).indexOf(m_pattern) >= 0;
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
