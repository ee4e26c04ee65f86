#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Tarvelink {

// The host's store of named values that the LED control saves into and
// loads from. Values travel as QVariants of the default's type: int32 and
// 16-bit integers, uint for colours, bool, float, QString, QFont, QImage.
class PropertyBag {
public:
    virtual ~PropertyBag() = default;

    // The value stored under name converted to the default's type, or the
    // default when nothing is stored. A stored value that does not convert
    // raises Error("Type mismatch").
    virtual QVariant ReadProperty(const QString &name, const QVariant &defaultValue) = 0;
    // Stores value under name; a value equal to the default is not stored
    // (and one stored before is dropped, so a reload yields the default).
    virtual void WriteProperty(const QString &name, const QVariant &value,
                               const QVariant &defaultValue) = 0;
};

// Converts a stored value to type, the way both bags read: a value of that
// type as it is; text parsed strictly (whole numbers in decimal or 0x hex,
// true/false, the shortest decimal of a float or nan, inf and -inf,
// QFont::toString(), PNG in base64); numbers between the numeric types when they fit. Raises
// Error("Type mismatch") otherwise.
QVariant ConvertBagValue(const QVariant &stored, QMetaType type);

} // namespace Tarvelink
