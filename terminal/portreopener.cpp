#include "portreopener.h"

#include "platform/core/errors.h"
#include "platform/core/logging.h"
#include "platform/core/portmap.h"
#include "terminal.h"

#include <QFileInfo>

namespace Tarvelink {

PortReopener::PortReopener(Terminal &terminal, QObject *parent)
    : QObject(parent), m_terminal(terminal) {
    MSComm &comm = terminal.Comm();
    connect(&comm, &MSComm::DeviceLost, this, &PortReopener::MSComm1_DeviceLost);
    connect(&comm, &MSComm::PortStateChanged, this, &PortReopener::MSComm1_PortStateChanged);
    connect(&m_watcher, &DeviceWatcher::changed, this, &PortReopener::Watcher_Changed);
}

void PortReopener::MSComm1_DeviceLost() {
    if (m_terminal.Options().Reopen)
        Await(m_terminal.Comm().deviceText());
}

bool PortReopener::Await(const QString &device) {
    try {
        const DeviceSpec form = ParseDeviceSpec(device);
        if (form.kind != DeviceSpec::Kind::Path)
            return false;
        m_deviceText = device;
        m_port = m_terminal.Comm().commPort();
        m_watcher.watch(form.path);
    } catch (const Error &) {
        return false;
    }
    qCDebug(lcReopen) << "waiting for" << device;
    emit WaitingChanged();
    return true;
}

// An opening by other means (the settings dialog) ends the wait.
void PortReopener::MSComm1_PortStateChanged() {
    if (waiting() && m_terminal.Comm().portOpen())
        stopWaiting();
}

// A busy folder such as /dev changes often; the settings file, which may be
// large, is looked at again only when the port's number has changed.
void PortReopener::Watcher_Changed() {
    MSComm &comm = m_terminal.Comm();
    try {
        // The port may have been set to another device meanwhile; the
        // settings file is looked at only when the port's number changed.
        const int port = comm.commPort();
        const auto chosen = comm.chosenDevices().constFind(port);
        const bool elsewhere = chosen != comm.chosenDevices().cend()
                                   ? *chosen != m_deviceText
                                   : port != m_port && comm.portDevice(port) != m_deviceText;
        if (elsewhere) {
            stopWaiting();
            return;
        }
        m_port = port;
        if (!QFileInfo::exists(m_watcher.path()))
            return;
        qCDebug(lcReopen) << "opening" << m_deviceText << "again";
        // The opening ends the wait and forgets what was awaited.
        const QString device = m_deviceText;
        comm.setPortOpen(true);
        emit Reopened(device);
    } catch (const Error &) {
        // Not ready yet (a node whose permissions udev has still to set):
        // the next change of the node tries again.
    }
}

void PortReopener::stopWaiting() {
    qCDebug(lcReopen) << "no longer waiting for" << m_deviceText;
    m_watcher.stop();
    m_deviceText.clear();
    emit WaitingChanged();
}

} // namespace Tarvelink
