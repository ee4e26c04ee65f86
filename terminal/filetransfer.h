#pragma once

#include "platform/serial/mscomm.h"
#include "progressbar.h"
#include "shellview.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <memory>

namespace Tarvelink {

// The most a file's sending lets the serial layer hold before it waits for
// the queue to drain; the ticks of the send timer keep the same bound.
constexpr qint64 MaxQueuedOutput = 4096;

// What a file's sending came to.
struct TransferEnd {
    // The transfer was destroyed with its owner while the event loop ran.
    bool destroyed = false;
    // Why it stopped early: the file's or the port's words; empty when all
    // went or it was stopped.
    QString failure;
    // The device went away meanwhile, a loss that has its own report.
    bool deviceLost = false;
};

// Sending a file byte by byte through the port, the status bar's progress
// bar growing in the message panel. The serial layer's queue is held under a
// few KiB so memory stays flat and the bar shows what left; the event loop
// runs between bytes, so the window answers and Stop() can end it.
class FileTransfer : public QObject {
    Q_OBJECT
public:
    FileTransfer(MSComm &comm, ShellView &shell) : m_comm(comm), m_bar(shell) {}
    ~FileTransfer() override;

    TransferEnd Send(const QString &path);
    // Ends a transfer in progress at its next event pass.
    void Stop();
    bool Active() const { return m_active; }
    void DeviceLost() { m_deviceLost = m_active; }

private:
    // Lets the serial layer's output queue drain below a few KiB; false when
    // the transfer was destroyed meanwhile.
    bool DrainOutput();

    MSComm &m_comm;
    ProgressBar m_bar;
    std::unique_ptr<QFile> m_file;
    bool m_active = false;
    bool m_stop = false;
    bool m_deviceLost = false;
    QByteArray m_byte = QByteArray(1, '\0');
};

// What a path that is not a regular file is named as in a box.
QString NotRegularText(const QString &path, const QString &kind);

} // namespace Tarvelink
