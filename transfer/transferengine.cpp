/*
 * Holds the ways a transfer ends, shared by both protocol ends. Each clears m_running, and the
 * unfinished endings also call Discard. Cancel and Abort return an empty step when nothing is
 * running, so a second call reports nothing.
 */
#include "transferengine.h"

#include "xmodemframe.h"

namespace Tarvelink {

TransferStep TransferEngine::Cancel() {
    TransferStep step;
    if (!m_running)
        return step;
    m_running = false;
    Discard();
    step.send = Xmodem::CancelSequence();
    step.events.push_back(FileEvent(TransferEvent::Kind::Cancelled, {}, 0, -1));
    return step;
}

TransferStep TransferEngine::Abort(const QString &reason) {
    TransferStep step;
    if (m_running)
        Fail(step, reason, false);
    return step;
}

void TransferEngine::Fail(TransferStep &step, const QString &reason, bool cancelFarEnd) {
    m_running = false;
    Discard();
    // Appended, so bytes already in the step go out ahead of the cancel.
    if (cancelFarEnd)
        step.send += Xmodem::CancelSequence();
    TransferEvent failed = FileEvent(TransferEvent::Kind::Failed, {}, 0, -1);
    failed.reason = reason;
    step.events.push_back(failed);
}

void TransferEngine::Finish(TransferStep &step) {
    m_running = false;
    step.events.push_back(FileEvent(TransferEvent::Kind::Finished, {}, 0, -1));
}

bool TransferEngine::FarEndCancels(char byte) {
    // The count lasts between calls, so a pair split over two reads still counts; CAN, another
    // byte, CAN gives 1, 0, 1 and does not cancel.
    m_cans = byte == Xmodem::CAN ? m_cans + 1 : 0;
    return m_cans >= 2;
}

} // namespace Tarvelink
