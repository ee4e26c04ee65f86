/*
 * Turns the bytes of a log line into its text: a prefix, then the bytes as characters, decimal,
 * hex or hex with a character column. LineTextSize gives the length and WriteLineText fills a
 * buffer the caller provides, without checking its room, so the two must change together. Both
 * take the digits' widths from the same rules, with byte tables built at compile time. The last
 * functions count lines and size a progress bar.
 */
#include "lineformat.h"

#include "platform/core/numeric.h"

#include <cstring>
#include <string_view>

namespace Tarvelink {

namespace {

using ByteTable = std::array<ByteText, 256>;

constexpr ByteTable MakeAsciiTable() {
    ByteTable table{};
    for (int b = 0; b < 256; ++b) {
        table[b].chars[0] = char(b);
        table[b].size = 1;
        table[b].separator = 0;
    }
    return table;
}

// No leading zeros, so widths vary: 7 becomes "7 " with size 2 and 205 becomes "205 " with size 4.
// The size includes the blank, which separator counts.
constexpr ByteTable MakeDecTable() {
    ByteTable table{};
    for (int b = 0; b < 256; ++b) {
        ByteText &t = table[b];
        int n = 0;
        if (b >= 100)
            t.chars[n++] = char('0' + b / 100);
        if (b >= 10)
            t.chars[n++] = char('0' + b / 10 % 10);
        t.chars[n++] = char('0' + b % 10);
        t.chars[n++] = ' ';
        t.size = quint8(n);
        t.separator = 1;
    }
    return table;
}

constexpr ByteTable MakeHexTable() {
    constexpr char digits[] = "0123456789ABCDEF";
    ByteTable table{};
    for (int b = 0; b < 256; ++b) {
        // The final 0 only fills the array; size 3 leaves it out.
        table[b].chars = {digits[b >> 4], digits[b & 15], ' ', 0};
        table[b].size = 3;
        table[b].separator = 1;
    }
    return table;
}

constexpr ByteTable AsciiTable = MakeAsciiTable();
constexpr ByteTable DecTable = MakeDecTable();
constexpr ByteTable HexTable = MakeHexTable();

constexpr std::string_view ReceivedPrefix = "Received: ";
constexpr std::string_view SentPrefix = "Sending: ";
constexpr qsizetype HexAsciiGap = 2;

std::string_view Prefix(const LineShape &shape) {
    if (shape.note)
        return {};
    return shape.sent ? SentPrefix : ReceivedPrefix;
}

// The bytes an Ascii line shows: a line ended by its LF drops it, and a CR
// right before it.
QByteArrayView ShownAscii(QByteArrayView bytes, const LineShape &shape) {
    // The view shrinks and the data stays as it is. "ab\r\n" shows as "ab", and only one CR is
    // dropped.
    if (!shape.lineFeedEnd || bytes.isEmpty() || bytes.back() != '\n')
        return bytes;
    bytes.chop(1);
    if (!bytes.isEmpty() && bytes.back() == '\r')
        bytes.chop(1);
    return bytes;
}

// Short lines are measured as if they had shape.columns bytes, so the character column lines up:
// 16 columns take 47, two digits each and 15 blanks.
qsizetype HexColumnsSize(QByteArrayView bytes, const LineShape &shape) {
    const qsizetype columns = qMax(bytes.size(), qsizetype(shape.columns));
    return columns > 0 ? 3 * columns - 1 : 0;
}

// Hex + Ascii shows C0 controls and DEL as dots, as hex dumps do: their own
// character would break the column or the line.
char DumpChar(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for controls;
    // the cast lets them through unchanged.
    const auto byte = quint8(c);
    return byte < 0x20 || byte == 0x7F ? '.' : c;
}

} // namespace

qsizetype PrefixSize(const LineShape &shape) {
    return qsizetype(Prefix(shape).size());
}

// Must equal the distance WriteLineText advances. A sent Dec line of 7 and 205 has 9 for the
// prefix, then 2 + 4 less the last blank, 14 in all.
qsizetype LineTextSize(QByteArrayView bytes, const LineShape &shape) {
    if (shape.note)
        return bytes.size();
    qsizetype size = qsizetype(Prefix(shape).size());
    switch (shape.dataType) {
    case DataTypeAscii:
        return size + ShownAscii(bytes, shape).size();
    case DataTypeDec:
        for (const char c : bytes)
            size += DecTable[quint8(c)].size;
        break;
    case DataTypeHexAscii:
        // The column layout ignores openEnd, since padding follows the digits anyway.
        return bytes.isEmpty() ? size
                               : size + HexColumnsSize(bytes, shape) + HexAsciiGap + bytes.size();
    default:
        size += 3 * bytes.size();
        break;
    }
    return bytes.isEmpty() || shape.openEnd ? size : size - 1;
}

// Returns the position after the last character and writes no terminator.
char *WriteLineText(char *out, QByteArrayView bytes, const LineShape &shape) {
    const std::string_view prefix = Prefix(shape);
    if (!prefix.empty())
        std::memcpy(out, prefix.data(), prefix.size());
    out += prefix.size();
    if (shape.note) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.isEmpty())
            std::memcpy(out, bytes.data(), size_t(bytes.size()));
        return out + bytes.size();
    }
    if (shape.dataType == DataTypeAscii) {
        const QByteArrayView shown = ShownAscii(bytes, shape);
        if (!shown.isEmpty())
            std::memcpy(out, shown.data(), size_t(shown.size()));
        return out + shown.size();
    }
    if (bytes.isEmpty())
        return out;
    // Each byte's digits with a blank between bytes, and after the last one
    // only when the line is open; never a byte past the text's end.
    const ByteTable &table = shape.dataType == DataTypeDec ? DecTable : HexTable;
    const bool openEnd = shape.openEnd && shape.dataType != DataTypeHexAscii;
    char *const digitsStart = out;
    // The last byte is written apart from the loop, because its blank may lie beyond the room
    // LineTextSize counted.
    const qsizetype last = bytes.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const ByteText &text = table[quint8(bytes[i])];
        std::memcpy(out, text.chars.data(), text.size);
        out += text.size;
    }
    const ByteText &text = table[quint8(bytes[last])];
    const qsizetype digits = text.size - text.separator;
    std::memcpy(out, text.chars.data(), size_t(digits));
    out += digits;
    if (openEnd)
        *out++ = ' ';
    if (shape.dataType != DataTypeHexAscii)
        return out;
    // Two bytes in 16 columns have written 5 characters, so 47 - 5 + 2 gives 44 blanks. A full
    // line gets just the gap of 2.
    const qsizetype pad = HexColumnsSize(bytes, shape) - (out - digitsStart) + HexAsciiGap;
    std::memset(out, ' ', size_t(pad));
    out += pad;
    for (const char c : bytes)
        *out++ = DumpChar(c);
    return out;
}

// The entry lives in a static table, so the reference stays valid. Its size includes the trailing
// blank for Dec and hex.
const ByteText &FormatByte(int dataType, quint8 byte) {
    switch (dataType) {
    case DataTypeAscii:
        return AsciiTable[byte];
    case DataTypeDec:
        return DecTable[byte];
    default:
        return HexTable[byte];
    }
}

qsizetype LineCount(qsizetype n, qsizetype bytesPerLine) {
    // Rounds up: 16 bytes at 16 to a line give 1, and 17 give 2. bytesPerLine must not be 0.
    return (n - 1) / bytesPerLine + 1;
}

Rect ProgressBarRect(const Rect &panel, float fraction) {
    Rect bar = panel;
    // A panel from 10 to 210 at 0.25 ends its bar at 60; a fraction above 1 stops at the panel's
    // right edge.
    const qint32 right = panel.left + ToInt32(double(panel.right - panel.left) * double(fraction));
    bar.right = qMin(right, panel.right);
    return bar;
}

} // namespace Tarvelink
