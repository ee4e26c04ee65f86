#pragma once

#include "devicewatcher.h"

#include <QObject>
#include <QString>

namespace Tarvelink {

class Terminal;

// Opens a lost device path again, with the same port and line settings, as
// soon as it is back and opens ([Tools] Reopen). The loss has been reported
// as always; the reopening itself shows nothing.
class PortReopener : public QObject {
    Q_OBJECT
public:
    explicit PortReopener(Terminal &terminal, QObject *parent = nullptr);

    bool waiting() const { return m_watcher.watching(); }
    QString waitingFor() const { return m_watcher.path(); }

signals:
    void WaitingChanged();

private:
    void MSComm1_DeviceLost();
    void MSComm1_PortStateChanged();
    void Watcher_Changed();
    void stopWaiting();

    Terminal &m_terminal;
    DeviceWatcher m_watcher;
    QString m_deviceText;
    // The port number the device text belongs to.
    int m_port = 0;
};

} // namespace Tarvelink
