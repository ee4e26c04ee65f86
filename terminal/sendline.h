#pragma once

#include "terminaloptions.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Tarvelink {

// One piece of a send list as a byte, read as a hex or a decimal number;
// nothing when it is above 255. Raises Error for what is no number at all.
std::optional<quint8> ReadSendByte(const QString &piece, bool hex);
// The warning for a piece above 255, shown with the error icon.
QString SendByteTooLarge(bool hex);

// What one line typed in the Tools window sends, or why it sends nothing.
struct SendLineBytes {
    QByteArray bytes;
    // The hex send list's warning for a byte above FF (a Warning box with the
    // error icon); nothing is sent then.
    QString warning;
    // Any other refusal, described as the send path's general error box does.
    QString error;
};

// Text: the text as Windows-1252 bytes followed by the line ending. Hex:
// bytes separated by blanks or commas, each read as a piece of the hex send
// list is; the line ending is not added.
SendLineBytes ParseSendLine(const QString &text, SendLineMode mode, LineEnding ending);

QByteArray LineEndingBytes(LineEnding ending);

} // namespace Tarvelink
