#pragma once

#include <QLoggingCategory>

// Categories for the paths that show nothing to the user. Their debug lines
// are off unless asked for, e.g.
//   QT_LOGGING_RULES='tarvelink.*.debug=true' build/tarvelink
//   QT_LOGGING_RULES='tarvelink.capture.debug=true' build/tarvelink
namespace Tarvelink {

// Writes of the settings file at shut-down.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
// Save Record: the log written to a text file.
Q_DECLARE_LOGGING_CATEGORY(lcRecord)
// Ports opened and closed, and devices that went away.
Q_DECLARE_LOGGING_CATEGORY(lcDevice)
// The Telnet option and serial-port-control negotiation with a remote port.
Q_DECLARE_LOGGING_CATEGORY(lcRfc2217)
// The Readout window: channels set up, exports and recordings.
Q_DECLARE_LOGGING_CATEGORY(lcReadout)
// Captures started and stopped, and why they ended.
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
// Waiting for a lost device to come back, and opening it again.
Q_DECLARE_LOGGING_CATEGORY(lcReopen)

} // namespace Tarvelink
