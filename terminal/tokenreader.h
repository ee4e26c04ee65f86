#pragma once

#include <QString>

namespace Tarvelink {

// Splits a send text into its values one call at a time: Next(text) returns
// the piece before the first delimiter and keeps the rest; Next() with an
// empty text goes on with the rest, which it returns whole once no
// delimiter is left. A text without any delimiter gives an empty piece.
class TokenReader {
public:
    QString Next(const QString &text, const QString &delimiter);

private:
    QString m_remainder;
};

} // namespace Tarvelink
