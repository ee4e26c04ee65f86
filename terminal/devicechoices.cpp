/*
 * Builds the device list from three sources, with the present devices taking precedence. The link
 * folder is first turned into a map from target path to link, which decides the name a present
 * device goes under and later whether a configured or recent path is already in the list. Labels
 * gather what is known about a device, while entries added from the other two sources show just
 * their path.
 */
#include "devicechoices.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Tarvelink {

namespace {

// Pads with zeros to four lower-case digits: 0x403 gives "0403".
QString Hex4(quint16 id) {
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

QString Label(const QString &device, const PresentDevice &present) {
    QStringList facts;
    for (const QString &fact : {present.description, present.manufacturer})
        if (!fact.isEmpty() && !facts.contains(fact))
            facts << fact;
    if (!present.serialNumber.isEmpty())
        facts << QStringLiteral("serial ") + present.serialNumber;
    if (present.vendorId && present.productId)
        facts << QStringLiteral("USB ") + Hex4(*present.vendorId) + QLatin1Char(':') +
                     Hex4(*present.productId);
    if (device != present.path)
        facts << present.path;
    return facts.isEmpty() ? device : device + QStringLiteral("  (") + facts.join(", ") + ')';
}

} // namespace

QMap<QString, QString> ByIdNames(const QString &folder) {
    QMap<QString, QString> names;
    // System is needed because links to device nodes are not regular files and would otherwise be
    // left out.
    const QFileInfoList links = QDir(folder).entryInfoList(QDir::System | QDir::Files);
    for (const QFileInfo &link : links) {
        if (link.isSymLink())
            names.insert(QFileInfo(link.symLinkTarget()).absoluteFilePath(),
                         link.absoluteFilePath());
    }
    return names;
}

QList<DeviceChoice> DeviceChoices(const QList<PresentDevice> &present,
                                  const QMap<QString, QString> &byId,
                                  const QList<PortMapEntry> &ports, const QStringList &recent) {
    QList<DeviceChoice> named;
    QList<DeviceChoice> plain;
    for (const PresentDevice &device : present) {
        const QString name = byId.value(device.path);
        if (name.isEmpty())
            plain.append({device.path, Label(device.path, device)});
        else
            named.append({name, Label(name, device)});
    }
    const auto byDevice = [](const DeviceChoice &a, const DeviceChoice &b) {
        return a.device < b.device;
    };
    std::sort(named.begin(), named.end(), byDevice);
    std::sort(plain.begin(), plain.end(), byDevice);
    QList<DeviceChoice> choices = named + plain;
    // A node path counts as listed when its by-id name is: with /dev/ttyUSB0 shown under its link,
    // a recent "/dev/ttyUSB0" adds nothing. Searching the growing list also drops repeats among
    // the added entries.
    const auto add = [&choices, &byId](const QString &device) {
        const bool listed = std::any_of(choices.begin(), choices.end(), [&](const DeviceChoice &c) {
            return c.device == device || c.device == byId.value(device);
        });
        if (!device.isEmpty() && !listed)
            choices.append({device, device});
    };
    for (const PortMapEntry &entry : ports)
        add(entry.device);
    for (const QString &device : recent)
        add(device);
    return choices;
}

} // namespace Tarvelink
