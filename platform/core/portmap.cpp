/*
 * Finds the device text for a port number and parses device text into a DeviceSpec. DeviceForPort
 * takes the mapped text from the settings file, or builds a default path, without checking its
 * form; that is ParseDeviceSpec's job. Parsing branches on the scheme, sends both TCP schemes
 * through ParseHostPort, and throws an Error that quotes the text as it was given, untrimmed.
 */
#include "portmap.h"

#include "errors.h"
#include "profile.h"

namespace Tarvelink {

namespace {

constexpr int DeviceBufferSize = 4096;

// Does not return, so code after a failed check can rely on the condition it tested.
[[noreturn]] void Refuse(const QString &text, const QString &problem) {
    throw Error(QStringLiteral("Invalid device \"%1\": %2").arg(text, problem));
}

DeviceSpec ParseHostPort(const QString &text, const QString &scheme, DeviceSpec::Kind kind,
                         QStringView address) {
    const QString expected = QStringLiteral("expected %1://HOST:PORT").arg(scheme);
    QStringView host;
    QStringView rest;
    // Both branches leave rest starting at the colon: "[::1]:4000" gives host "::1" and rest
    // ":4000".
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close < 0)
            Refuse(text, QStringLiteral("missing \"]\" after the IPv6 address"));
        host = address.mid(1, close - 1);
        rest = address.mid(close + 1);
        if (!rest.startsWith(u':'))
            Refuse(text, expected);
    } else {
        // Splitting at the last colon leaves any others in the host, which is how an IPv6 address
        // without brackets is recognised.
        const qsizetype colon = address.lastIndexOf(u':');
        if (colon < 0)
            Refuse(text, expected);
        host = address.left(colon);
        rest = address.mid(colon);
        if (host.contains(u':'))
            Refuse(text, QStringLiteral("an IPv6 address must be written in [ ]"));
    }
    if (host.isEmpty())
        Refuse(text, QStringLiteral("the host is missing"));
    const QStringView portText = rest.mid(1);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // ok is false for an empty, non-numeric or overflowing port; a leading plus needs its own test
    // because toUInt accepts it.
    if (!ok || portText.startsWith(u'+') || port < 1 || port > 65535)
        Refuse(text, QStringLiteral("the TCP port must be 1 to 65535"));
    DeviceSpec where;
    where.kind = kind;
    where.host = host.toString();
    where.tcpPort = quint16(port);
    return where;
}

} // namespace

DeviceSpec ParseDeviceSpec(const QString &text) {
    const QString trimmed = text.trimmed();
    // Looked for before the path test, so a path containing "://" is refused as an unknown scheme.
    const qsizetype schemeEnd = trimmed.indexOf(QStringLiteral("://"));
    if (schemeEnd >= 0) {
        const QString scheme = trimmed.left(schemeEnd).toLower();
        const QStringView rest = QStringView(trimmed).mid(schemeEnd + 3);
        if (scheme == u"loop") {
            if (!rest.isEmpty())
                Refuse(text, QStringLiteral("loop:// takes nothing after it"));
            DeviceSpec where;
            where.kind = DeviceSpec::Kind::Loop;
            return where;
        }
        if (scheme == u"socket")
            return ParseHostPort(text, scheme, DeviceSpec::Kind::Socket, rest);
        if (scheme == u"rfc2217")
            return ParseHostPort(text, scheme, DeviceSpec::Kind::Rfc2217, rest);
        Refuse(text, QStringLiteral("unknown scheme \"%1\"").arg(scheme));
    }
    if (!trimmed.startsWith(u'/'))
        Refuse(text, QStringLiteral("a device path must be absolute"));
    DeviceSpec where;
    where.kind = DeviceSpec::Kind::Path;
    where.path = trimmed;
    return where;
}

QString DeviceForPort(int port, const QString &settingsPath) {
    // The size counts a terminator, so at most 4095 characters come back. A missing key and an
    // empty value look the same here, and both lead to the default, where port 1 is /dev/ttyS0.
    const QString mapped = GetPrivateProfileString(QStringLiteral("Ports"), QString::number(port),
                                                   QString(), DeviceBufferSize, settingsPath);
    if (!mapped.isEmpty())
        return mapped;
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

} // namespace Tarvelink
