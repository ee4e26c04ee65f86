#include "displaytext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace Tarvelink {

namespace {

// A float carries no decimal digit beyond the 45th place, and the property
// guard keeps DecimalNum below the largest LEDBitNum, so longer fractions
// would only add zeros.
constexpr int MaxDecimals = 100;

// The integer and fraction digits of v (not negative, finite) in its shortest
// round-trip form: 1e38f gives "1" and 38 zeros, not its exact binary value.
std::pair<std::string, std::string> ShortestDigits(float v) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(text.substr(e + 1));
    if (exponent < 0)
        return {"0", std::string(size_t(-exponent - 1), '0') + digits};
    const size_t integerLength = size_t(exponent) + 1;
    if (digits.size() <= integerLength)
        return {digits + std::string(integerLength - digits.size(), '0'), {}};
    return {digits.substr(0, integerLength), digits.substr(integerLength)};
}

// v with exactly `decimals` digits after the point, the last one nearest with
// ties away from zero, decided on the shortest form (2.675f is a tie).
std::string FixedDigits(float v, int decimals) {
    auto [digits, fraction] = ShortestDigits(v);
    size_t integerDigits = digits.size();
    bool roundUp = false;
    if (fraction.size() > size_t(decimals)) {
        roundUp = fraction[size_t(decimals)] >= '5';
        fraction.resize(size_t(decimals));
    }
    fraction.resize(size_t(decimals), '0');
    digits += fraction;
    if (roundUp) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++integerDigits;
        } else {
            ++digits[i - 1];
        }
    }
    if (decimals > 0)
        digits.insert(integerDigits, 1, '.');
    return digits;
}

QString TwoDigits(int n) {
    QString text = QString::number(n);
    if (text.size() == 1)
        text.prepend(u'0');
    return text;
}

} // namespace

QString FormatNumberText(float value, int decimalNum, bool leadingZeros, int plusMinuMode,
                         int cellCount) {
    // Neither has digits; both read as words the glyph table can show.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value)) {
        const bool negative = value < 0;
        if (plusMinuMode == 1 || (plusMinuMode == 0 && negative))
            return negative ? QStringLiteral("-Inf") : QStringLiteral("+Inf");
        return QStringLiteral("Inf");
    }
    const int decimals = std::clamp(decimalNum, 0, MaxDecimals);
    QString s = QString::fromLatin1(FixedDigits(std::fabs(value), decimals));
    if (leadingZeros) {
        const qsizetype digitCount = s.size() - (decimals > 0 ? 1 : 0);
        const qsizetype wanted = qsizetype(cellCount) - 1;
        if (digitCount < wanted)
            s.prepend(QString(wanted - digitCount, u'0'));
    }
    if (plusMinuMode == 1)
        s.prepend(value >= 0 ? u'+' : u'-');
    else if (plusMinuMode == 0 && value < 0)
        s.prepend(u'-');
    else if (plusMinuMode == 0 && leadingZeros)
        s.prepend(u'0');
    return s;
}

QString FormatClockText(int timePatten, const QDate &date, const QTime &time) {
    const QString clock =
        TwoDigits(time.hour()) + u':' + TwoDigits(time.minute()) + u':' + TwoDigits(time.second());
    if (timePatten == 0)
        return clock;
    const QString year = QString::number(date.year());
    const QString month = TwoDigits(date.month());
    const QString day = TwoDigits(date.day());
    switch (timePatten) {
    case 2:
        return day + u'-' + month + u'-' + year + clock;
    case 3:
        return month + u'-' + day + u'-' + year + clock;
    default:
        return year + u'-' + month + u'-' + day + clock;
    }
}

} // namespace Tarvelink
