#pragma once

#include "platform/gui/rect.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <array>

namespace Tarvelink {

// The indices of cmbDataType.
constexpr int DataTypeAscii = 0;
constexpr int DataTypeDec = 1;
constexpr int DataTypeHex = 2;
// Not an entry of cmbDataType: the whole log shown as hex bytes with their
// characters beside them.
constexpr int DataTypeHexAscii = 3;

// The log text of one byte followed by its separator: "A", "65 " or "41 ".
// size counts the separator, separator is its length (0 in Ascii, 1 else).
struct ByteText {
    std::array<char, 4> chars{};
    quint8 size = 0;
    quint8 separator = 0;
};
constexpr qsizetype MaxByteTextSize = 4;

// Any index but Ascii and Dec formats as Hex.
const ByteText &FormatByte(int dataType, quint8 byte);

// How a log line turns its bytes into text: its direction, the
// representation it shows, and how it ends. A line of the Block rule that
// does not end its block keeps the separator after its last byte; a line
// the Newline rule ended at its LF hides, in Ascii, the LF and a CR right
// before it, so it reads as the device's text line.
struct LineShape {
    bool sent = false;
    int dataType = DataTypeHex;
    bool openEnd = false;
    bool lineFeedEnd = false;
    // Hex + Ascii pads the hex bytes to this many, so the characters of
    // lines shorter than the others stand in one column.
    int columns = 0;
    // A note of the program's own (a port event): its bytes as they are,
    // no prefix, in every representation.
    bool note = false;
};

// The length of the line's "Received: " or "Sending: ".
qsizetype PrefixSize(const LineShape &shape);

// The text of a line, prefix included, in the system ANSI code page: its
// size, and written at out with the end returned.
qsizetype LineTextSize(QByteArrayView bytes, const LineShape &shape);
char *WriteLineText(char *out, QByteArrayView bytes, const LineShape &shape);

// Lines a block of n bytes (n >= 1) takes at bytesPerLine (>= 1) bytes a line.
qsizetype LineCount(qsizetype n, qsizetype bytesPerLine);

// The progress bar for a fraction of the message panel: the panel with its
// right edge at left + (right - left) x fraction, never past the panel.
Rect ProgressBarRect(const Rect &panel, float fraction);

} // namespace Tarvelink
