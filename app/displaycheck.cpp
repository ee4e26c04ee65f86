#include "displaycheck.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

namespace Tarvelink {

DisplayState CheckDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = platform.isEmpty() ? qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                        : platform.startsWith("xcb");
    if (!x11)
        return DisplayState::Available;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return DisplayState::NotNamed;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected ? DisplayState::Available : DisplayState::NoServer;
}

} // namespace Tarvelink
