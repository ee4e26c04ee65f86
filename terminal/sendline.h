#pragma once

#include "platform/core/checksum.h"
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
    // A Hex line's token that is no byte, named for the Tools window to
    // show; nothing is sent then.
    QString refusal;
};

// Text: the text as Windows-1252 bytes. Hex: tokens between blanks or
// commas, each one or two hex digits or a run of pairs (0103ff), after an
// optional 0x; any other token refuses the whole line. The check goes after
// the bytes, then the line ending, which a Hex line never has.
SendLineBytes ParseSendLine(const QString &text, SendLineMode mode, LineEnding ending,
                            ChecksumKind checksum = ChecksumKind::None);

QByteArray LineEndingBytes(LineEnding ending);

} // namespace Tarvelink
