#pragma once

#include <QString>
#include <QtGlobal>

namespace Tarvelink {

// The line's flow control; not part of the settings text.
enum class FlowControl { None, RtsCts, XonXoff };

// The line settings text "baud,parity,data,stop", for example "9600,n,8,1".
struct LineSettings {
    qint32 baudRate = 9600;
    char parity = 'n';        // n, e, o, m, s
    int dataBits = 8;         // 5 to 8
    int stopBitsTimesTwo = 2; // 2, 3 (1.5) or 4
    friend bool operator==(const LineSettings &, const LineSettings &) = default;
};

// Raises Error naming what is wrong for anything but four fields of that form:
// a positive baud rate, parity n/e/o/m/s in either case, data bits 5 to 8 and
// stop bits 1, 1.5 or 2.
LineSettings ParseLineSettings(const QString &text);
// The text of settings as ParseLineSettings reads it: "9600,n,8,1.5".
QString LineSettingsText(const LineSettings &settings);

// The silence that ends a Modbus RTU frame: 3.5 character times (start bit,
// data bits, parity bit, stop bits), at least 1.75 ms above 19200 baud.
qint64 SilentIntervalNs(const LineSettings &settings);

} // namespace Tarvelink
