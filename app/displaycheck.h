#pragma once

namespace Tarvelink {

enum class DisplayState {
    Available,
    // The X11 platform is to be used and DISPLAY names no display.
    NotNamed,
    // DISPLAY names a display, but no X server there takes a connection.
    NoServer,
};

// Whether QApplication will have somewhere to show windows. Without a
// display, or with one where no X server answers, Qt aborts inside the
// QApplication constructor, before a program could say why; so the X
// connection is tried here first, whenever the X11 platform is the one Qt
// will use. A platform chosen in QT_QPA_PLATFORM other than xcb, or a
// Wayland display, is left to Qt.
DisplayState CheckDisplay();

} // namespace Tarvelink
