#pragma once

#include "ledcontrol/numberled_p.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QVariant>
#include <utility>
#include <vector>

namespace Tarvelink {

// The insides a host never sees: the surface the control draws into, its
// cells, the colour of the last redraw and the clock it reads.
inline DrawingSurface &Surface(NumberLED &led) {
    return NumberLEDPrivate::of(led).m_surface;
}
inline const std::vector<DigitCell> &Cells(const NumberLED &led) {
    return NumberLEDPrivate::of(led).m_cells;
}
inline WinColor LitColor(const NumberLED &led) {
    return NumberLEDPrivate::of(led).m_litColor;
}
inline void SetClock(NumberLED &led, LocalClock clock) {
    NumberLEDPrivate::of(led).m_clock = std::move(clock);
}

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
