/*
 * Builds a readable report of which port number opens which device. ReadPortMap supplies the
 * configured entries and PresentSerialDevices what Qt finds on the system; PortListText joins the
 * two lists into lines. It reads neither source itself and asks the caller's exists() about paths,
 * so its text depends only on its arguments.
 */
#include "portlist.h"

#include "platform/core/profile.h"

#include <QSerialPortInfo>
#include <QStringList>

namespace Tarvelink {

namespace {

constexpr int HighestPort = 99;
constexpr int DeviceTextSize = 1024;

bool IsDevicePath(const QString &device) {
    return device.startsWith(QLatin1Char('/'));
}

// Only a device text that starts with '/' is put to exists(); any other text except the loopback
// is listed without a mark.
QString EntryLine(const PortMapEntry &entry, const std::function<bool(const QString &)> &exists) {
    QString line = QStringLiteral("%1 = %2").arg(entry.port).arg(entry.device);
    if (entry.device.compare(QLatin1String("loop://"), Qt::CaseInsensitive) == 0)
        line += QStringLiteral(" (built in)");
    else if (IsDevicePath(entry.device) && !exists(entry.device))
        line += QStringLiteral(" (missing)");
    return line;
}

// Padded with zeros to four digits, the usual way to write USB ids: 0x403 becomes "0403".
QString Hex4(quint16 id) {
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

QString DeviceLine(const PresentDevice &device) {
    QString line = device.path;
    if (!device.description.isEmpty())
        line += QStringLiteral("  ") + device.description;
    if (device.vendorId && device.productId)
        line += QStringLiteral("  USB ") + Hex4(*device.vendorId) + QLatin1Char(':') +
                Hex4(*device.productId);
    return line;
}

} // namespace

QList<PortMapEntry> ReadPortMap(const QString &settingsPath) {
    QList<PortMapEntry> map;
    // Asking for the numbers in rising order gives port order without a sort, and keys outside 1
    // to 99 are never looked at.
    for (int port = 1; port <= HighestPort; ++port) {
        const QString device =
            GetPrivateProfileString(QStringLiteral("Ports"), QString::number(port), QString(),
                                    DeviceTextSize, settingsPath);
        if (!device.isEmpty())
            map.append({port, device});
    }
    return map;
}

QList<PresentDevice> PresentSerialDevices() {
    QList<PresentDevice> devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        // systemLocation() is the full path, such as /dev/ttyUSB0, which is the form PortListText
        // compares with the map's device texts.
        PresentDevice device{info.systemLocation(), info.description(), {}, {},
                             info.manufacturer(),   info.serialNumber()};
        // Both ids are set or neither is, so DeviceLine never has half a pair to show.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            device.vendorId = info.vendorIdentifier();
            device.productId = info.productIdentifier();
        }
        devices.append(device);
    }
    return devices;
}

QString PortListText(const QList<PortMapEntry> &map, const QList<PresentDevice> &present,
                     const std::function<bool(const QString &)> &exists) {
    QStringList lines{QStringLiteral("Ports of the settings file:")};
    if (map.isEmpty())
        lines << QStringLiteral("none; port n opens /dev/ttyS<n-1>");
    for (const PortMapEntry &entry : map)
        lines << EntryLine(entry, exists);

    QStringList unmapped;
    for (const PresentDevice &device : present) {
        // The texts must match exactly: a device mapped through a symbolic link is still listed
        // here under its own path.
        const bool mapped = std::any_of(map.begin(), map.end(), [&](const PortMapEntry &entry) {
            return entry.device == device.path;
        });
        if (!mapped)
            unmapped << DeviceLine(device);
    }
    lines << QStringLiteral("Serial devices no port maps to:");
    if (unmapped.isEmpty())
        lines << QStringLiteral("none");
    lines << unmapped;
    return lines.join(QLatin1Char('\n'));
}

} // namespace Tarvelink
