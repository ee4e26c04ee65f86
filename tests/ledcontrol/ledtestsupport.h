#pragma once

#include "ledcontrol/numberled.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QVariant>

namespace Tarvelink {

// The resize a host's window gives the control when it first shows it.
inline void FirstResize(NumberLED &led) {
    QResizeEvent event(led.size(), QSize());
    QCoreApplication::sendEvent(&led, &event);
}

// A property's value with the enumerations as their numbers, so that it
// compares equal to the int32 a test expects.
inline QVariant PlainValue(QVariant value) {
    if (value.metaType().flags() & QMetaType::IsEnumeration)
        value.convert(QMetaType::fromType<int>());
    return value;
}

} // namespace Tarvelink
