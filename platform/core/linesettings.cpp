/*
 * Converts line settings between text and struct, and works out the silence that ends a frame.
 * Parsing checks the four fields in order and throws at the first bad one, so callers get either
 * complete settings or an Error. Stop bits are held doubled throughout, which keeps 1.5 a whole
 * number in the timing sum.
 */
#include "linesettings.h"

#include "errors.h"

#include <QStringList>

namespace Tarvelink {

namespace {

[[noreturn]] void Refuse(const QString &text, const QString &problem) {
    throw Error(QStringLiteral("Invalid line settings \"%1\": %2").arg(text, problem));
}

bool AllDigits(const QString &field) {
    if (field.isEmpty())
        return false;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

LineSettings ParseLineSettings(const QString &text) {
    const QStringList fields = text.split(u',');
    if (fields.size() != 4)
        Refuse(text, QStringLiteral("expected baud,parity,data,stop"));
    const QString baud = fields[0].trimmed();
    const QString parity = fields[1].trimmed().toLower();
    const QString data = fields[2].trimmed();
    const QString stop = fields[3].trimmed();

    LineSettings settings;
    bool ok = false;
    // toInt would accept a sign, hence the digit check first. ok stays false for a non-digit field
    // and for a number too large for an int, so both are refused below.
    settings.baudRate = AllDigits(baud) ? baud.toInt(&ok) : 0;
    if (!ok || settings.baudRate <= 0)
        Refuse(text, QStringLiteral("baud rate \"%1\" is not a positive whole number").arg(baud));

    // The size test comes first so that parity[0] is not read from an empty field.
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity[0]))
        Refuse(
            text,
            QStringLiteral("parity \"%1\" is not one of n, e, o, m, s").arg(fields[1].trimmed()));
    settings.parity = char(parity[0].unicode());

    if (data.size() != 1 || data[0] < u'5' || data[0] > u'8')
        Refuse(text, QStringLiteral("data bits \"%1\" are not 5 to 8").arg(data));
    settings.dataBits = data[0].unicode() - u'0';

    if (stop == u"1")
        settings.stopBitsTimesTwo = 2;
    else if (stop == u"1.5")
        settings.stopBitsTimesTwo = 3;
    else if (stop == u"2")
        settings.stopBitsTimesTwo = 4;
    else
        Refuse(text, QStringLiteral("stop bits \"%1\" are not 1, 1.5 or 2").arg(stop));
    return settings;
}

QString LineSettingsText(const LineSettings &settings) {
    // Integer halving turns 2 into "1" and 4 into "2" but would also turn 3 into "1", so 1.5 has
    // its own case.
    const QString stop = settings.stopBitsTimesTwo == 3
                             ? QStringLiteral("1.5")
                             : QString::number(settings.stopBitsTimesTwo / 2);
    return QStringLiteral("%1,%2,%3,%4")
        .arg(settings.baudRate)
        .arg(QChar::fromLatin1(settings.parity))
        .arg(settings.dataBits)
        .arg(stop);
}

qint64 SilentIntervalNs(const LineSettings &settings) {
    // For 9600,n,8,1 this is 2 * (1 + 8 + 0) + 2 = 20 half bits, and the result is 3,645,834 ns.
    const int halfBits =
        2 * (1 + settings.dataBits + (settings.parity == 'n' ? 0 : 1)) + settings.stopBitsTimesTwo;
    // 3.5 characters of halfBits / 2 bits each, in nanoseconds, rounded up.
    const qint64 scaled = qint64(halfBits) * 1'750'000'000LL;
    // Needs a positive baud rate, which ParseLineSettings ensures.
    qint64 ns = (scaled + settings.baudRate - 1) / settings.baudRate;
    if (settings.baudRate > 19200)
        ns = qMax<qint64>(ns, 1'750'000);
    return ns;
}

} // namespace Tarvelink
