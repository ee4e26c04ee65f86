#include "displaytext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace Tarvelink {

namespace {

// A float carries no decimal digit beyond the 45th place, and the property
// guard keeps DecimalNum below the largest LEDBitNum, so longer fractions
// would only add zeros.
constexpr int MaxDecimals = 100;

// v (not negative, finite) with exactly `decimals` digits after the point,
// the last one nearest with ties away from zero. The rounding works on the
// float's shortest decimal form, so 2.675f counts as the tie it reads as.
std::string FixedDigits(float v, int decimals) {
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    const std::string shortest(buffer, result.ptr);
    const size_t point = shortest.find('.');
    std::string digits = shortest.substr(0, point);
    const size_t intLength = digits.size();
    std::string fraction = point == std::string::npos ? std::string() : shortest.substr(point + 1);
    bool roundUp = false;
    if (fraction.size() > size_t(decimals)) {
        roundUp = fraction[size_t(decimals)] >= '5';
        fraction.resize(size_t(decimals));
    }
    fraction.resize(size_t(decimals), '0');
    digits += fraction;
    size_t integerDigits = intLength;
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
