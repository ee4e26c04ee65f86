#include "lineformat.h"

#include "platform/core/numeric.h"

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
        table[b].chars = {digits[b >> 4], digits[b & 15], ' ', 0};
        table[b].size = 3;
        table[b].separator = 1;
    }
    return table;
}

constexpr ByteTable AsciiTable = MakeAsciiTable();
constexpr ByteTable DecTable = MakeDecTable();
constexpr ByteTable HexTable = MakeHexTable();

} // namespace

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
    return (n - 1) / bytesPerLine + 1;
}

Rect ProgressBarRect(const Rect &panel, float fraction) {
    Rect bar = panel;
    const qint32 right = panel.left + ToInt32(double(panel.right - panel.left) * double(fraction));
    bar.right = qMin(right, panel.right);
    return bar;
}

} // namespace Tarvelink
