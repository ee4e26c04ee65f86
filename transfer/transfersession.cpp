/*
 * Joins a protocol engine to a serial port. Received bytes, timer expiries and port changes become
 * engine calls, and their steps go through Apply, which writes the bytes, hands the events to Tell
 * and then sets the timer to the engine's next deadline. Tell gathers m_result until an ending
 * event sends it out with Finished. After an ending that sent the cancel sequence, the port stays
 * held until m_linger runs out.
 */
#include "transfersession.h"

#include "platform/core/errors.h"
#include "platform/serial/mscomm.h"
#include "xmodemframe.h"

#include <QPointer>

namespace Tarvelink {

TransferSession::TransferSession(MSComm &comm, std::unique_ptr<TransferEngine> engine,
                                 QObject *parent)
    : QObject(parent), m_comm(comm), m_engine(std::move(engine)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TransferSession::Timer_Timeout);
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, this, &TransferSession::Linger_Timeout);
    connect(&m_comm, &MSComm::OnComm, this, &TransferSession::Comm_OnComm);
    connect(&m_comm, &MSComm::DeviceLost, this, &TransferSession::Comm_DeviceLost);
    connect(&m_comm, &MSComm::PortStateChanged, this, &TransferSession::Comm_PortStateChanged);
}

TransferSession::~TransferSession() {
    if (!m_engine->Running())
        return;
    // Only the bytes of this step are used; its Cancelled event is dropped, so no Finished is
    // emitted during destruction.
    const TransferStep step = m_engine->Cancel();
    try {
        if (m_comm.portOpen())
            m_comm.output(step.send);
    } catch (const Error &) {
        // The far end then gives up by its own timeouts.
    }
}

bool TransferSession::Running() const {
    return m_engine->Running();
}

bool TransferSession::HoldsPort() const {
    return m_engine->Running() || m_linger.isActive();
}

void TransferSession::Linger_Timeout() {
    emit PortReleased();
}

void TransferSession::Start() {
    m_clock.start();
    if (!m_comm.portOpen()) {
        m_result.outcome = TransferResult::Outcome::Failed;
        m_result.reason = QStringLiteral("The port is not open.");
        // Emitted from inside Start, so listeners have to be connected before the call.
        emit Finished(m_result);
        return;
    }
    Apply(m_engine->Start(Now()));
}

void TransferSession::Cancel() {
    Apply(m_engine->Cancel());
}

void TransferSession::Comm_OnComm() {
    if (!HoldsPort() || m_comm.inBufferCount() == 0)
        return;
    const QByteArray bytes = m_comm.input();
    if (m_engine->Running()) {
        Apply(m_engine->Received(bytes, Now()));
        return;
    }
    // While lingering, input is read and dropped; the first arrival has the cancel sequence sent
    // once more, later ones get no answer.
    if (std::exchange(m_cancelRepeated, true))
        return;
    try {
        m_comm.output(Xmodem::CancelSequence());
    } catch (const Error &) {
        // The port's own failure is told by the port.
    }
}

void TransferSession::Comm_DeviceLost(const QString &description) {
    // Set before Apply, which may emit Finished with m_result before it returns.
    m_result.portFailed = true;
    Apply(m_engine->Abort(description));
}

void TransferSession::Comm_PortStateChanged() {
    if (m_comm.portOpen() || !m_engine->Running())
        return;
    m_result.portFailed = true;
    Apply(m_engine->Abort(QStringLiteral("The port was closed.")));
}

void TransferSession::Timer_Timeout() {
    Apply(m_engine->Tick(Now()));
}

bool TransferSession::Apply(TransferStep step) {
    // Started ahead of the events, so HoldsPort is already true when a slot of Finished asks.
    if (!m_engine->Running() && step.send.endsWith(Xmodem::CancelSequence()))
        m_linger.start(LingerMs);
    if (!step.send.isEmpty()) {
        try {
            m_comm.output(step.send);
        } catch (const Error &error) {
            // What the engine meant to tell stays true; the port's failure
            // ends the transfer after it.
            TransferStep aborted = m_engine->Abort(error.description());
            // The step's own events stay in front. If the engine had already ended, Abort returns
            // no events and the ending is not told twice.
            step.events.insert(step.events.end(), aborted.events.begin(), aborted.events.end());
            m_result.portFailed = true;
        }
    }
    // A slot may delete this session while an event is being told. The guard then turns null, and
    // Apply returns without touching a member again.
    QPointer<TransferSession> self(this);
    for (const TransferEvent &event : step.events) {
        if (!Tell(event) || !self)
            return false;
    }
    // A deadline already past gives 0, which fires on the next pass of the event loop. The upper
    // bound, 2^30 ms or about 12 days, keeps the value within int; firing early does no harm, as
    // Tick does nothing before the deadline and Apply sets the timer again.
    if (m_engine->Running())
        m_timer.start(int(qBound<qint64>(0, m_engine->Deadline() - Now(), qint64(1) << 30)));
    else
        m_timer.stop();
    return true;
}

qint64 TransferSession::Elapsed() const {
    return m_begunMs < 0 ? 0 : Now() - m_begunMs;
}

bool TransferSession::Tell(const TransferEvent &event) {
    using Kind = TransferEvent::Kind;
    QPointer<TransferSession> self(this);
    switch (event.kind) {
    case Kind::FileStarted:
        if (m_begunMs < 0)
            m_begunMs = Now();
        emit FileStarted(event.name, event.size);
        break;
    case Kind::Progress:
        // The first report passes at once; later ones inside the interval are dropped, not queued.
        if (m_lastProgressMs >= 0 && Now() - m_lastProgressMs < ProgressIntervalMs)
            break;
        m_lastProgressMs = Now();
        emit Progress(event.name, event.bytes, event.size, Elapsed());
        break;
    case Kind::FileDone:
        // Only whole files are counted: a batch that fails in its second file still reports the
        // first one and its bytes.
        m_result.files.append(event.name);
        m_result.bytes += event.bytes;
        m_lastProgressMs = Now();
        // Sent whatever the interval says, so a file's final count is shown even if its last
        // Progress was dropped.
        emit Progress(event.name, event.bytes, event.size, Elapsed());
        break;
    case Kind::Finished:
    case Kind::Failed:
    case Kind::Cancelled:
        // Apply stops the timer only after the events are told. A slot of Finished that runs its
        // own event loop would otherwise let it fire in between.
        m_timer.stop();
        m_result.outcome = event.kind == Kind::Finished ? TransferResult::Outcome::Done
                           : event.kind == Kind::Failed ? TransferResult::Outcome::Failed
                                                        : TransferResult::Outcome::Cancelled;
        m_result.reason = event.reason;
        m_result.elapsedMs = Elapsed();
        emit Finished(m_result);
        break;
    }
    return !self.isNull();
}

} // namespace Tarvelink
