/*
 * Turns a value stored in a property bag into the type its reader asks for. ConvertBagValue picks
 * the route by the stored type: text is parsed by FromText, whole numbers go to WholeAs for a
 * range check, and fractions pass through FromFraction, which rounds and then uses WholeAs for
 * targets other than float. A value that does not fit ends in Mismatch, which throws; nothing is
 * clamped to the range.
 */
#include "propertybag.h"

#include "platform/core/errors.h"
#include "platform/core/numeric.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace Tarvelink {

namespace {

// Being noreturn, it can close a branch of a function that returns a value without a dummy return
// after it.
[[noreturn]] void Mismatch() {
    throw Error(QStringLiteral("Type mismatch"));
}

// "0x1F" and "&H1F" both give 31. The whole text must parse, so an empty text, "12a" or "-0x10"
// gives nullopt, and the caller decides what that means.
std::optional<qint64> ParseWhole(const QString &text) {
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(const QString &text) {
    QByteArray bytes = text.toLatin1();
    // std::from_chars takes no leading plus, so a single one is dropped: "+1.5" reads as 1.5,
    // while "++1.5" is still refused.
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    float value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    // nan, inf and -inf are what the bag writes for those values.
    if (ec != std::errc() || ptr != end || bytes.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(const QString &text) {
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count as flags too: "-1" and "&H1" are true, "0" is false.
    if (const auto whole = ParseWhole(text))
        return *whole != 0;
    return std::nullopt;
}

QImage ParsePicture(const QString &text) {
    // Empty text stands for no picture and gives a null image; text that fails to decode raises
    // the mismatch instead.
    if (text.isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    QImage picture;
    if (!decoded || !picture.loadFromData(*decoded, "PNG"))
        Mismatch();
    return picture;
}

// A whole number in the range of the target type; colours (uint) also take
// their signed 32-bit form, the way the control stores them as int32.
QVariant WholeAs(qint64 value, QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
        if (value < std::numeric_limits<qint32>::min() ||
            value > std::numeric_limits<qint32>::max())
            Mismatch();
        return QVariant::fromValue(qint32(value));
    case QMetaType::UInt:
        // The lower bound is that of a signed 32-bit number, so -1 is taken and the cast wraps it
        // to 0xFFFFFFFF; 4294967296 is refused.
        if (value < std::numeric_limits<qint32>::min() ||
            value > std::numeric_limits<quint32>::max())
            Mismatch();
        return QVariant::fromValue(quint32(value));
    case QMetaType::Short:
        if (value < std::numeric_limits<qint16>::min() ||
            value > std::numeric_limits<qint16>::max())
            Mismatch();
        return QVariant::fromValue(qint16(value));
    case QMetaType::Float:
        return QVariant::fromValue(float(value));
    case QMetaType::Bool:
        return QVariant::fromValue(value != 0);
    default:
        Mismatch();
    }
}

QVariant FromText(const QString &raw, QMetaType type) {
    const QString text = raw.trimmed();
    switch (type.id()) {
    case QMetaType::QString:
        // Strings return untrimmed, since their outer spaces are part of the value; the other
        // types parse the trimmed text.
        return raw;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short: {
        const auto whole = ParseWhole(text);
        if (!whole)
            Mismatch();
        return WholeAs(*whole, type);
    }
    case QMetaType::Bool: {
        const auto flag = ParseBool(text);
        if (!flag)
            Mismatch();
        return QVariant::fromValue(*flag);
    }
    case QMetaType::Float: {
        const auto number = ParseFloat(text);
        if (!number)
            Mismatch();
        return QVariant::fromValue(*number);
    }
    case QMetaType::QFont: {
        QFont font;
        if (text.isEmpty() || !font.fromString(text))
            Mismatch();
        return font;
    }
    case QMetaType::QImage:
        return ParsePicture(text);
    default:
        Mismatch();
    }
}

// The unsigned long types are absent because their upper half does not fit qint64; ConvertBagValue
// tests their range before converting them.
bool IsWhole(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QVariant FromFraction(double value, QMetaType type) {
    if (type.id() == QMetaType::Float) {
        // A float holds NaN and the infinities too; only a finite value out
        // of its range does not fit.
        if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
            Mismatch();
        return QVariant::fromValue(float(value));
    }
    if (!std::isfinite(value))
        Mismatch();
    const double whole = RoundHalfEven(value);
    // Casting a double beyond qint64 is undefined in C++. This bound lies just inside the limit of
    // about 9.22e18, and WholeAs then applies the narrower range of the target.
    if (whole < -9.2e18 || whole > 9.2e18)
        Mismatch();
    return WholeAs(qint64(whole), type);
}

} // namespace

PropertyBag::~PropertyBag() = default;

QVariant ConvertBagValue(const QVariant &stored, QMetaType type) {
    const QMetaType from = stored.metaType();
    if (from == type)
        return stored;
    if (from.id() == QMetaType::QString)
        return FromText(stored.toString(), type);
    if (type.id() == QMetaType::QString &&
        (IsWhole(from) || from.id() == QMetaType::Bool || from.id() == QMetaType::Float ||
         from.id() == QMetaType::Double))
        return stored.toString();
    if (IsWhole(from))
        return WholeAs(stored.toLongLong(), type);
    if (from.id() == QMetaType::ULongLong || from.id() == QMetaType::ULong) {
        const qulonglong value = stored.toULongLong();
        if (value > qulonglong(std::numeric_limits<qint64>::max()))
            Mismatch();
        return WholeAs(qint64(value), type);
    }
    if (from.id() == QMetaType::Float || from.id() == QMetaType::Double)
        return FromFraction(stored.toDouble(), type);
    // A stored flag becomes 1 or 0 for whole-number targets only; asked for as a float it falls
    // through to the mismatch.
    if (from.id() == QMetaType::Bool && IsWhole(type))
        return WholeAs(stored.toBool() ? 1 : 0, type);
    Mismatch();
}

} // namespace Tarvelink
