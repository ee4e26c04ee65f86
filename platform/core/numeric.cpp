/*
 * Reads numbers from text and rounds doubles to integer types. ReadLeadingNumber strips blanks and
 * picks a radix or decimal reader; both stop at the first character that does not fit and give 0
 * when no digit came before it. The integer conversions differ in what they do out of range:
 * ToInt32, ToInt16 and ToByte throw OverflowError, while Nearest and Floor clamp.
 */
#include "numeric.h"

#include "errors.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace Tarvelink {

namespace {

// Blanks inside a number go too, so "1 234" reads as 1234.
QString WithoutBlanks(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n')
            result.append(c);
    }
    return result;
}

int DigitValue(QChar c, int radix) {
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c.unicode() - u'A' + 10;
    // A digit too large for the radix counts as no digit: "&O18" stops at the 8 and reads as 1.
    return value < radix ? value : -1;
}

// Digits are accumulated in a double: a run longer than a double holds
// grows towards infinity, which whole-number conversion then refuses.
double ReadRadix(QStringView digits, int radix) {
    double value = 0;
    for (const QChar c : digits) {
        const int digit = DigitValue(c, radix);
        if (digit < 0)
            break;
        value = value * radix + digit;
    }
    return value;
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// strtod in the C locale, so the locale's decimal separator never applies.
double ParseC(const std::string &number) {
    // Created on the first call and kept for all later ones.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

double ReadDecimal(QStringView text) {
    // Only checked characters are copied, so strtod never sees other forms it accepts, such as
    // "inf" or "0x10".
    std::string number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++].unicode());
    // A digit on either side of the point is enough: "5." and ".5" are numbers, "." alone is 0.
    bool anyDigit = false;
    while (i < n && IsDigit(text[i])) {
        number += char(text[i++].unicode());
        anyDigit = true;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && IsDigit(text[i])) {
            number += char(text[i++].unicode());
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is scanned ahead and added only once it has a digit, so "2e+" reads as 2.
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exponent += char(text[j++].unicode());
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j]))
                exponent += char(text[j++].unicode());
            number += exponent;
        }
    }
    return ParseC(number);
}

} // namespace

double ReadLeadingNumber(const QString &text) {
    const QString compact = WithoutBlanks(text);
    const QStringView view(compact);
    // The prefix must come first: "-&H10" falls through to the decimal reader and gives 0.
    if (view.size() >= 2 && view[0] == u'&') {
        const QChar kind = view[1].toUpper();
        if (kind == u'H')
            return ReadRadix(view.mid(2), 16);
        if (kind == u'O')
            return ReadRadix(view.mid(2), 8);
    }
    return ReadDecimal(view);
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1;
    // An exact half goes to whichever neighbour is even: -2.5 has below = -3, which is odd, so the
    // result is -2.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

namespace {

template <typename T> T ConvertChecked(double value) {
    const double rounded = RoundHalfEven(value);
    // The range is tested after rounding, so for a byte 255.4 passes as 255 and 255.5 becomes 256
    // and throws. The negated form also catches NaN, which fails every comparison.
    if (!(rounded >= double(std::numeric_limits<T>::min()) &&
          rounded <= double(std::numeric_limits<T>::max())))
        throw OverflowError();
    return T(rounded);
}

qint32 Saturate(double value) {
    // NaN would slip past both limits below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(value);
}

} // namespace

qint32 ToInt32(double value) {
    return ConvertChecked<qint32>(value);
}
qint16 ToInt16(double value) {
    return ConvertChecked<qint16>(value);
}
quint8 ToByte(double value) {
    return ConvertChecked<quint8>(value);
}

qint32 Nearest(double value) {
    return Saturate(RoundHalfEven(value));
}
qint32 Floor(double value) {
    return Saturate(std::floor(value));
}

} // namespace Tarvelink
