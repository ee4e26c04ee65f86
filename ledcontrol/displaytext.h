#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

namespace Tarvelink {

// The number-mode text for cellCount cells: DecimalNum digits after ".",
// nearest last digit with ties away from zero (on the float's shortest
// decimal form), leading zeros and sign by PlusMinuMode.
QString FormatNumberText(float value, int decimalNum, bool leadingZeros, int plusMinuMode,
                         int cellCount);

// hh:mm:ss for TimePatten 0; otherwise the date (2 dd-mm-yyyy, 3 mm-dd-yyyy,
// else yyyy-mm-dd) directly followed by the time.
QString FormatClockText(int timePatten, const QDate &date, const QTime &time);

// Where the clock reads the local date and the local time; a test puts a
// fixed clock here.
struct LocalClock {
    std::function<QDate()> date = [] { return QDate::currentDate(); };
    std::function<QTime()> time = [] { return QTime::currentTime(); };
};

} // namespace Tarvelink
