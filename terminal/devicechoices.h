#pragma once

#include "portlist.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Tarvelink {

// One entry of the Tools window's device box: what opening it types, and
// what the list shows for it.
struct DeviceChoice {
    QString device;
    QString label;
    friend bool operator==(const DeviceChoice &, const DeviceChoice &) = default;
};

// The stable names of /dev/serial/by-id: each link's target path to the link.
QMap<QString, QString> ByIdNames(const QString &folder);

// The device box's entries: the devices the system has, each under its
// by-id name where it has one (those first, then the rest, each group in
// name order) with its description, manufacturer, serial number and USB
// vendor:product; then the [Ports] entries and the recent devices that are
// not listed yet, each once.
QList<DeviceChoice> DeviceChoices(const QList<PresentDevice> &present,
                                  const QMap<QString, QString> &byId,
                                  const QList<PortMapEntry> &ports, const QStringList &recent);

} // namespace Tarvelink
