#pragma once

#include "numberled.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace Tarvelink {

// The resize a host's window gives the control when it first shows it.
inline void FirstResize(NumberLED &led) {
    QResizeEvent event(led.size(), QSize());
    QCoreApplication::sendEvent(&led, &event);
}

} // namespace Tarvelink
