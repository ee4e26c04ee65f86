#include "sendline.h"

#include "platform/core/ansi.h"
#include "platform/core/errors.h"
#include "platform/core/numeric.h"

#include <QRegularExpression>

namespace Tarvelink {

std::optional<quint8> ReadSendByte(const QString &piece, bool hex) {
    const double value = ReadLeadingNumber(hex ? QStringLiteral("&H") + piece : piece);
    if (value > 255)
        return std::nullopt;
    return ToByte(value);
}

QString SendByteTooLarge(bool hex) {
    return hex ? QStringLiteral("Warning:Sending byte can't exceed FF!")
               : QStringLiteral("Warning:Sending byte can't exceed 255!");
}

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
            const std::optional<quint8> byte = ReadSendByte(piece, true);
            if (!byte)
                return {QByteArray(), SendByteTooLarge(true), {}};
            result.bytes.append(char(*byte));
        }
    } catch (const Error &error) {
        return {QByteArray(), QString(), error.description()};
    }
    return result;
}

} // namespace Tarvelink
