#pragma once

#include <QtGlobal>

namespace Tarvelink {

// Whether QApplication has somewhere to show windows: a platform chosen in
// QT_QPA_PLATFORM, or an X11 or Wayland display. Without any, Qt aborts
// inside the QApplication constructor, before a program could say why.
inline bool DisplayAvailable() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace Tarvelink
