#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Tarvelink {

// One key of the settings file's [Ports] section: port number to device text.
struct PortMapEntry {
    int port = 0;
    QString device;
    friend bool operator==(const PortMapEntry &, const PortMapEntry &) = default;
};

// A serial device the system has now, as Qt SerialPort lists it.
struct PresentDevice {
    QString path;
    QString description;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
    QString manufacturer;
    QString serialNumber;
};

// The keys 1 to 99 of [Ports] that hold a device, in port order.
QList<PortMapEntry> ReadPortMap(const QString &settingsPath);

// The serial devices the system has now.
QList<PresentDevice> PresentSerialDevices();

// The text that tells which port opens which device: each [Ports] entry,
// device paths marked "(missing)" when exists() says so and the loopback
// "(built in)", then the present devices that no port maps to yet, with
// their description and USB vendor:product ids.
QString PortListText(const QList<PortMapEntry> &map, const QList<PresentDevice> &present,
                     const std::function<bool(const QString &)> &exists);

} // namespace Tarvelink
