#pragma once

#include "transferengine.h"
#include "transferresult.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

namespace Tarvelink {

class MSComm;

// Runs one transfer engine over the serial control from the event loop:
// what arrives goes to the engine, what it answers goes out, its deadline
// is a timer. While it runs it takes every received byte; nobody else may
// read or write the port.
class TransferSession : public QObject {
    Q_OBJECT
public:
    TransferSession(MSComm &comm, std::unique_ptr<TransferEngine> engine,
                    QObject *parent = nullptr);
    // A transfer still running is cancelled, without a signal.
    ~TransferSession() override;

    void Start();
    void Cancel();
    bool Running() const;
    // After a transfer that this end cancelled, the port stays held for
    // LingerMs: a far end that was still reading a block may have dropped
    // the cancel sequence with the block's tail, so its next answer gets the
    // sequence once more, and the far end's own cancel bytes are swallowed.
    bool HoldsPort() const;
    static constexpr int LingerMs = 2000;

    // Progress is told at most this often, and at the end of every file.
    static constexpr qint64 ProgressIntervalMs = 100;

signals:
    void FileStarted(const QString &name, qint64 size);
    void Progress(const QString &name, qint64 bytes, qint64 size, qint64 elapsedMs);
    // The last signal; the session may be deleted from it.
    void Finished(const TransferResult &result);
    // HoldsPort() has become false.
    void PortReleased();

private:
    void Comm_OnComm();
    void Comm_DeviceLost(const QString &description);
    void Comm_PortStateChanged();
    void Timer_Timeout();
    void Linger_Timeout();
    // Sends what the step holds and tells its events; false when the
    // session was deleted meanwhile.
    bool Apply(TransferStep step);
    bool Tell(const TransferEvent &event);
    qint64 Now() const { return m_clock.elapsed(); }
    qint64 Elapsed() const;

    MSComm &m_comm;
    std::unique_ptr<TransferEngine> m_engine;
    QTimer m_timer;
    QTimer m_linger;
    bool m_cancelRepeated = false;
    QElapsedTimer m_clock;
    qint64 m_begunMs = -1;
    qint64 m_lastProgressMs = -1;
    TransferResult m_result;
};

} // namespace Tarvelink
