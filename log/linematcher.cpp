#include "linematcher.h"

#include "logmodel.h"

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

LineMatcher LineMatcher::Text(const QString &needle) {
    LineMatcher matcher;
    const std::optional<QByteArray> canonical = CanonicalNeedle(needle.toCaseFolded());
    if (!needle.isEmpty() && canonical) {
        matcher.m_canonical = *canonical;
        matcher.m_canMatch = true;
    }
    return matcher;
}

LineMatcher LineMatcher::Pattern(const QString &pattern) {
    if (pattern.size() < 3 || !pattern.startsWith(QLatin1Char('/')) ||
        !pattern.endsWith(QLatin1Char('/')))
        return Text(pattern);
    LineMatcher matcher;
    matcher.m_regular = true;
    matcher.m_expression = QRegularExpression(pattern.mid(1, pattern.size() - 2),
                                              QRegularExpression::CaseInsensitiveOption);
    if (matcher.m_expression.isValid()) {
        matcher.m_expression.optimize();
        matcher.m_canMatch = true;
    } else {
        matcher.m_error = matcher.m_expression.errorString();
    }
    return matcher;
}

bool LineMatcher::matches(const LogModel &log, int row) const {
    if (!m_canMatch)
        return false;
    if (m_regular)
        return m_expression.match(log.text(row)).hasMatch();
    // resize(0) keeps the buffer, where clear() would give it back.
    m_text.resize(0);
    log.appendRecordLine(m_text, row);
    for (char &c : m_text)
        c = CanonicalBytes[quint8(c)];
    return QByteArrayView(m_text).indexOf(m_canonical) >= 0;
}

} // namespace Tarvelink
