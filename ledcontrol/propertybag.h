#pragma once

#include "numberled.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Tarvelink {

// Converts a stored value to type, the way both bags read: a value of that
// type as it is; text parsed strictly (whole numbers in decimal or 0x hex,
// true/false, the shortest decimal of a float or nan, inf and -inf,
// QFont::toString(), PNG in base64); numbers between the numeric types when they fit. Raises
// Error("Type mismatch") otherwise.
QVariant ConvertBagValue(const QVariant &stored, QMetaType type);

} // namespace Tarvelink
