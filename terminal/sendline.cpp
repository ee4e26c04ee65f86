/*
 * Turns typed text into the bytes to send. ReadSendByte reads one number of a list, while
 * ParseSendLine handles a whole line, either as encoded text or as hex tokens passed one by one to
 * ReadHexToken. Both line modes add a checksum only when there are bytes to check.
 */
#include "sendline.h"

#include "platform/core/ansi.h"
#include "platform/core/errors.h"
#include "platform/core/numeric.h"

#include <QRegularExpression>

namespace Tarvelink {

std::optional<quint8> ReadSendByte(const QString &piece, bool hex) {
    const double value = ReadLeadingNumber(hex ? QStringLiteral("&H") + piece : piece);
    // Compared before narrowing to a byte, so hex 100, which is 256, is refused instead of
    // wrapping to 0.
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

namespace {

int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The bytes of one token, or false for a token that is none.
bool ReadHexToken(QStringView token, QByteArray &bytes) {
    if (token.startsWith(u"0x", Qt::CaseInsensitive))
        token = token.sliced(2);
    // A lone digit is a whole byte, but a longer odd run such as 123 could be split in two ways
    // and is refused. A bare 0x is left empty here.
    if (token.isEmpty() || (token.size() > 2 && token.size() % 2 != 0))
        return false;
    // All digits are checked before the first append, so a refused token adds nothing to bytes.
    for (const QChar c : token) {
        if (HexDigit(c) < 0)
            return false;
    }
    if (token.size() == 1) {
        bytes.append(char(HexDigit(token[0])));
        return true;
    }
    for (qsizetype i = 0; i < token.size(); i += 2)
        bytes.append(char(HexDigit(token[i]) * 16 + HexDigit(token[i + 1])));
    return true;
}

} // namespace

SendLineBytes ParseSendLine(const QString &text, SendLineMode mode, LineEnding ending,
                            ChecksumKind checksum) {
    SendLineBytes result;
    if (mode == SendLineMode::Text) {
        result.bytes = EncodeAnsi(text);
        if (!result.bytes.isEmpty())
            result.bytes += checksumBytes(checksum, result.bytes);
        // Added after the checksum, which therefore does not cover it. An empty text still sends
        // its line ending.
        result.bytes += LineEndingBytes(ending);
        return result;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    for (const QString &token : text.split(separators, Qt::SkipEmptyParts)) {
        // A bad token drops the bytes of the tokens before it too, so a line is never sent in
        // part.
        if (!ReadHexToken(token, result.bytes))
            return {QByteArray(),
                    QStringLiteral("\"%1\" is not hex bytes; nothing was sent.").arg(token)};
    }
    if (!result.bytes.isEmpty())
        result.bytes += checksumBytes(checksum, result.bytes);
    return result;
}

} // namespace Tarvelink
