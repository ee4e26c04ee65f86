#pragma once

#include "platform/gui/rect.h"

#include <QtGlobal>
#include <array>

namespace Tarvelink {

// The indices of cmbDataType.
constexpr int DataTypeAscii = 0;
constexpr int DataTypeDec = 1;
constexpr int DataTypeHex = 2;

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

// Lines a block of n bytes (n >= 1) takes at bytesPerLine (>= 1) bytes a line.
qsizetype LineCount(qsizetype n, qsizetype bytesPerLine);

// The progress bar for a fraction of the message panel: the panel with its
// right edge at left + (right - left) x fraction, never past the panel.
Rect ProgressBarRect(const Rect &panel, float fraction);

} // namespace Tarvelink
