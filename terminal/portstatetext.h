#pragma once

#include <QString>

namespace Tarvelink {

enum class PortCondition { Open, Closed, Waiting, Disconnected };

struct PortFacts {
    int port = 0;
    QString device;
    QString settings;
    PortCondition condition = PortCondition::Closed;
    // Why the last opening failed, as WhyNotOpen says it, or why a typed
    // device was refused; empty after an opening that succeeded.
    QString failure;
};

// The port's state in words, one fact a line: "Port 1: /dev/ttyUSB0",
// "9600,n,8,1", then "Open", "Closed", "Disconnected" or that a lost or
// missing device is awaited, and why it did not open. Awaiting a device is
// being connected: Disconnect ends the wait. No line is longer than
// StateColumns, so a long device name or reason does not widen the window
// that shows it.
QString PortStateText(const PortFacts &facts);
constexpr int StateColumns = 64;

// Each line longer than columns broken before the last blank or after the
// last '/', '_' or '-' that keeps it within columns, or at columns where it
// has none; the blank at a break is left out.
QString WrapLines(const QString &text, int columns);

// What the file system says of a device path.
struct DeviceAccess {
    bool exists = true;
    bool readWrite = true;
};
DeviceAccess AccessOf(const QString &path);

// Why a device did not open, in a sentence: it does not exist, the user may
// not open it (with the dialout hint), another program has it, or else the
// system's own text. Only device paths are looked at; a URL gets the
// system's text.
QString WhyNotOpen(const QString &device, const QString &systemText, const DeviceAccess &access);

} // namespace Tarvelink
