/*
 * Keeps a bounded list of sent lines with a cursor that walks it, and carries the list to and from
 * a profile section. The cursor m_at is an index into m_lines, or -1 while no walk is under way.
 * Adding or replacing lines ends a walk, because the index may no longer fit the list.
 */
#include "sendhistory.h"

#include "platform/core/profile.h"

#include <climits>

namespace Tarvelink {

namespace {

const QString Section = QStringLiteral("History");
constexpr int ValueBufferSize = 4096;

} // namespace

void SendHistory::add(const QString &line) {
    m_at = -1;
    m_typed.clear();
    // Only the newest line is compared, so A, B, A keeps all three.
    if (line.isEmpty() || (!m_lines.isEmpty() && m_lines.last() == line))
        return;
    m_lines.append(line);
    if (m_lines.size() > MaxLines)
        m_lines.remove(0, m_lines.size() - MaxLines);
}

std::optional<QString> SendHistory::older(const QString &typed) {
    if (m_lines.isEmpty() || m_at == 0)
        return std::nullopt;
    if (m_at < 0) {
        m_typed = typed;
        // One past the newest, so the decrement below lands on it: with three lines, 3 becomes 2.
        m_at = m_lines.size();
    }
    return m_lines[--m_at];
}

std::optional<QString> SendHistory::newer() {
    if (m_at < 0)
        return std::nullopt;
    if (++m_at < m_lines.size())
        return m_lines[m_at];
    m_at = -1;
    return std::exchange(m_typed, QString());
}

void SendHistory::setLines(QStringList lines) {
    if (lines.size() > MaxLines)
        lines.remove(0, lines.size() - MaxLines);
    m_lines = std::move(lines);
    m_at = -1;
}

QStringList ReadHistory(const QString &path) {
    const ProfileSectionReader r(Section, path);
    const int count = r.number(QStringLiteral("Count"), 16, 0, INT_MIN, INT_MAX);
    QStringList lines;
    // A zero or negative Count reads nothing, and a Count of 80 stops at key 50.
    for (int key = 1; key <= qMin(count, SendHistory::MaxLines); ++key) {
        const QString value = UnquoteValue(r.text(QString::number(key), ValueBufferSize));
        if (!value.isEmpty())
            lines.append(value);
    }
    return lines;
}

// Count tells how many keys hold lines; keys past it, of an earlier run with
// more lines, are left in the file and not read.
ProfileSection HistorySection(const QStringList &lines) {
    ProfileSection section{Section, {{QStringLiteral("Count"), QString::number(lines.size())}}};
    for (qsizetype i = 0; i < lines.size(); ++i)
        section.keys.emplace_back(QString::number(i + 1), QuoteValue(lines[i]));
    return section;
}

} // namespace Tarvelink
