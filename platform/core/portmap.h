#pragma once

#include <QString>
#include <QtGlobal>

namespace Tarvelink {

// Where a port number leads: a device path, the in-process loopback, or a
// serial device server over TCP, raw or with Telnet serial port control.
struct DeviceSpec {
    enum class Kind { Path, Loop, Socket, Rfc2217 };
    Kind kind = Kind::Path;
    QString path; // Kind::Path
    QString host; // Kind::Socket and Kind::Rfc2217
    quint16 tcpPort = 0;
    friend bool operator==(const DeviceSpec &, const DeviceSpec &) = default;
};

// "loop://", "socket://HOST:PORT", "rfc2217://HOST:PORT" (HOST may be
// [v6]) or an absolute device path; anything else raises Error.
DeviceSpec ParseDeviceSpec(const QString &text);

// The device text for port n: key n of the optional [Ports] section of the
// settings file, else "/dev/ttyS<n-1>".
QString DeviceForPort(int port, const QString &settingsPath);

} // namespace Tarvelink
