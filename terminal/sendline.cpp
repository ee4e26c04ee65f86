#include "sendline.h"

#include "ansi.h"
#include "errors.h"
#include "numeric.h"

#include <QRegularExpression>

namespace Tarvelink {

QByteArray LineEndingBytes(LineEnding ending) {
    switch (ending) {
    case LineEnding::None:
        return QByteArray();
    case LineEnding::CR:
        return QByteArrayLiteral("\r");
    case LineEnding::LF:
        return QByteArrayLiteral("\n");
    case LineEnding::CRLF:
        return QByteArrayLiteral("\r\n");
    }
    return QByteArray();
}

SendLineBytes ParseSendLine(const QString &text, SendLineMode mode, LineEnding ending) {
    if (mode == SendLineMode::Text)
        return {EncodeAnsi(text) + LineEndingBytes(ending), {}, {}};
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    SendLineBytes result;
    try {
        for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
            const double value = ReadLeadingNumber(QStringLiteral("&H") + piece);
            if (value > 255)
                return {QByteArray(), QStringLiteral("Warning:Sending byte can't exceed FF!"), {}};
            result.bytes.append(char(ToByte(value)));
        }
    } catch (const Error &error) {
        return {QByteArray(), QString(), error.description()};
    }
    return result;
}

} // namespace Tarvelink
