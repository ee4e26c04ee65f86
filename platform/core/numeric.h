#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

namespace Tarvelink {

// Reads the number a text begins with, after blanks, tabs and line feeds are
// removed: "&H" hexadecimal, "&O" octal, or a decimal with optional sign,
// one "." and an exponent. A text without a number reads as 0.
double ReadLeadingNumber(const QString &text);

// Nearest whole number, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Nearest-even conversion to the target type; OverflowError outside its range
// (and for NaN).
qint32 ToInt32(double value);
qint16 ToInt16(double value);
quint8 ToByte(double value);

// Nearest-even conversion for drawing coordinates, saturating at the int32
// range instead of raising.
qint32 Nearest(double value);
// Largest whole number not above value, saturating at the int32 range.
qint32 Floor(double value);
// A 64-bit coordinate pinned to the int32 range rather than wrapping.
constexpr qint32 Saturate(qint64 value) {
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : qint32(value);
}

} // namespace Tarvelink
