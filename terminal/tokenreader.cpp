/*
 * Cuts a text at a delimiter found without regard to case, keeping what follows it in m_remainder
 * for the next call.
 */
#include "tokenreader.h"

#include <utility>

namespace Tarvelink {

QString TokenReader::Next(const QString &text, const QString &delimiter) {
    if (!text.isEmpty()) {
        const qsizetype at = text.indexOf(delimiter, 0, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        m_remainder = text.mid(at + delimiter.size());
        return text.left(at);
    }
    const qsizetype at = m_remainder.indexOf(delimiter, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const QString piece = m_remainder.left(at);
        m_remainder = m_remainder.mid(at + delimiter.size());
        return piece;
    }
    // Emptying the rest here makes further calls with an empty text return empty pieces.
    return std::exchange(m_remainder, QString());
}

} // namespace Tarvelink
