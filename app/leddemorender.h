#pragma once

#include <QStringList>

namespace Tarvelink {

// leddemo --render BAG.ini OUT.png [WIDTH HEIGHT]: loads one display from
// the [NumberLED] section of BAG.ini and writes its picture, without a
// window. Returns the exit code; messages go to stderr.
int RenderBag(const QStringList &arguments);

} // namespace Tarvelink
