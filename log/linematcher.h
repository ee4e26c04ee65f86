#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace Tarvelink {

class LogModel;

// What a log row's shown text (timestamp included) is tested for, without
// regard to letter case: a plain text, or a regular expression.
class LineMatcher {
public:
    // Matches no row.
    LineMatcher() = default;
    // The text itself, as Find looks for it.
    static LineMatcher Text(const QString &needle);
    // A text between slashes ("/ERR\d+/") is a regular expression, any other
    // a plain text.
    static LineMatcher Pattern(const QString &pattern);

    // Whether some row could match: not for an empty or malformed pattern,
    // nor a text of characters no byte shows as.
    bool canMatch() const { return m_canMatch; }
    // Why a malformed pattern is one; empty otherwise.
    const QString &error() const { return m_error; }

    // Not reentrant: the row's text is formed in a buffer kept between calls.
    bool matches(const LogModel &log, int row) const;

private:
    QByteArray m_canonical;
    QRegularExpression m_expression;
    bool m_regular = false;
    bool m_canMatch = false;
    QString m_error;
    mutable QByteArray m_text;
};

} // namespace Tarvelink
