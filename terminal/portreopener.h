#pragma once

#include "devicewatcher.h"

#include <QObject>
#include <QString>

namespace Tarvelink {

class Terminal;

// Opens a lost or missing device path, with the same port and line
// settings, as soon as it is there and opens ([Tools] Reopen).
class PortReopener : public QObject {
    Q_OBJECT
public:
    explicit PortReopener(Terminal &terminal, QObject *parent = nullptr);

    bool waiting() const { return m_watcher.watching(); }
    QString waitingFor() const { return m_watcher.path(); }
    // Waits for the device text of the port, when it is a path; false
    // when it is not one.
    bool Await(const QString &device);
    void stopWaiting();

signals:
    void WaitingChanged();
    // The awaited device is open.
    void Reopened(const QString &device);

private:
    void MSComm1_DeviceLost();
    void MSComm1_PortStateChanged();
    void Watcher_Changed();

    Terminal &m_terminal;
    DeviceWatcher m_watcher;
    QString m_deviceText;
    // The port number the device text belongs to.
    int m_port = 0;
};

} // namespace Tarvelink
