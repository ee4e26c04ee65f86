#pragma once

struct xcb_connection_t;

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
//
// An X server on a loaded machine refuses now and then a connection that
// follows a disconnection by a few milliseconds, and also one that comes
// while it is busy: the check tries a refused connection a few times, and
// keeps the one it made open until release(), to be called once
// QApplication has its own.
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck &) = delete;
    DisplayCheck &operator=(const DisplayCheck &) = delete;

    DisplayState state() const { return m_state; }
    void release();

private:
    DisplayState m_state = DisplayState::Available;
    xcb_connection_t *m_connection = nullptr;
};

// While it lives, Qt's messages are held back, and a fatal one (Qt could not
// start its platform after all) ends the run with one line on standard
// error, "PROGRAM: the window cannot be shown: WHY", and status 1, instead
// of an abort and a core dump. The messages held go out when it ends. It
// spans the construction of QApplication.
class FatalStartGuard {
public:
    explicit FatalStartGuard(const char *program);
    ~FatalStartGuard();
    FatalStartGuard(const FatalStartGuard &) = delete;
    FatalStartGuard &operator=(const FatalStartGuard &) = delete;
};

} // namespace Tarvelink
