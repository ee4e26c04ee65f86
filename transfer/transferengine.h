#pragma once

#include "transferprotocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace Tarvelink {

// What a step of a transfer tells its driver besides the bytes to send.
struct TransferEvent {
    enum class Kind {
        FileStarted, // the far end has begun on the file
        Progress,    // bytes of the file are through
        FileDone,    // the file is whole at the far end or on disk
        Finished,    // every file is through
        Failed,      // the transfer ended; reason says why
        Cancelled,   // ended by Cancel
    };
    Kind kind = Kind::Progress;
    QString name;
    qint64 bytes = 0; // of the file so far
    qint64 size = -1; // of the file, when known
    QString reason;
};

inline TransferEvent FileEvent(TransferEvent::Kind kind, const QString &name, qint64 bytes,
                               qint64 size) {
    TransferEvent event;
    event.kind = kind;
    event.name = name;
    event.bytes = bytes;
    event.size = size;
    return event;
}

struct TransferStep {
    QByteArray send;
    std::vector<TransferEvent> events;
};

// A protocol end as a state machine: fed what the port received and the
// passing of time, it answers with what to send and what happened. It knows
// no port, timer or event loop, so every exchange can be played in a test.
// Times are milliseconds of one steady clock.
class TransferEngine {
public:
    virtual ~TransferEngine() = default;

    virtual TransferStep Start(qint64 nowMs) = 0;
    virtual TransferStep Received(QByteArrayView bytes, qint64 nowMs) = 0;
    // Call at Deadline() or later; earlier calls do nothing.
    virtual TransferStep Tick(qint64 nowMs) = 0;
    // Ends at once with the cancel sequence.
    TransferStep Cancel();
    // Ends without a byte more, as when the port itself failed.
    TransferStep Abort(const QString &reason);

    bool Running() const { return m_running; }
    qint64 Deadline() const { return m_deadline; }

protected:
    explicit TransferEngine(TransferProtocol protocol, TransferTimings timings)
        : m_protocol(protocol), m_timings(timings) {}

    // Files on their way are dropped when the transfer ends unfinished.
    virtual void Discard() = 0;

    void Fail(TransferStep &step, const QString &reason, bool cancelFarEnd = true);
    void Finish(TransferStep &step);
    // True when byte completes the far end's cancel: two CANs in a row.
    bool FarEndCancels(char byte);

    TransferProtocol m_protocol;
    TransferTimings m_timings;
    bool m_running = false;
    qint64 m_deadline = 0;

private:
    int m_cans = 0;
};

} // namespace Tarvelink
