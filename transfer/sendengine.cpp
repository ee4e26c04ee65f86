#include "sendengine.h"

#include "xmodemframe.h"
#include "ymodemheader.h"

namespace Tarvelink {

using namespace Xmodem;

SendEngine::SendEngine(TransferProtocol protocol, std::unique_ptr<SendSource> files,
                       TransferTimings timings)
    : TransferEngine(protocol, timings), m_files(std::move(files)) {}

TransferStep SendEngine::Start(qint64 nowMs) {
    TransferStep step;
    m_running = true;
    if (m_files->Count() == 0) {
        Fail(step, QStringLiteral("There is no file to send."), false);
        return step;
    }
    if (m_protocol != TransferProtocol::YMODEM && m_files->Count() > 1) {
        Fail(step, QStringLiteral("%1 sends one file at a time.").arg(ProtocolCaption(m_protocol)),
             false);
        return step;
    }
    // A file that cannot be read is told before the receiver is kept waiting.
    if (!OpenFile(step, 0))
        return step;
    AwaitStart(m_protocol == TransferProtocol::YMODEM ? Next::Header : Next::FirstData, nowMs);
    return step;
}

bool SendEngine::OpenFile(TransferStep &step, int index) {
    m_index = index;
    m_file = OutgoingFile();
    const QString error = m_files->Open(index, m_file);
    if (!error.isEmpty()) {
        // Only a batch under way has a far end to stop.
        Fail(step, error, index > 0);
        return false;
    }
    m_acked = 0;
    m_pending = 0;
    m_blockIndex = 0;
    return true;
}

void SendEngine::AwaitStart(Next next, qint64 nowMs) {
    m_state = State::AwaitStart;
    m_next = next;
    m_deadline = nowMs + m_timings.startMs;
}

// What came after a byte that sent a block was on its way before the block
// left, so it answers nothing: a far end that sends a run of ACKs gets one
// block, not one per ACK. Only a cancel among it still counts.
TransferStep SendEngine::Received(QByteArrayView bytes, qint64 nowMs) {
    TransferStep step;
    for (qsizetype at = 0; at < bytes.size() && m_running; ++at) {
        const qsizetype sent = step.send.size();
        HandleByte(step, bytes[at], nowMs);
        if (step.send.size() == sent)
            continue;
        for (const char byte : bytes.sliced(at + 1)) {
            if (m_running && FarEndCancels(byte))
                Fail(step, QStringLiteral("The receiver cancelled the transfer."), false);
        }
        break;
    }
    return step;
}

void SendEngine::HandleByte(TransferStep &step, char byte, qint64 nowMs) {
    if (FarEndCancels(byte)) {
        Fail(step, QStringLiteral("The receiver cancelled the transfer."), false);
        return;
    }
    switch (m_state) {
    case State::AwaitStart:
        if (byte == CRC || byte == NAK) {
            // The first start character settles the check for the whole run.
            if (!m_checkChosen)
                m_crc = byte == CRC;
            m_checkChosen = true;
            Begin(step, nowMs);
        }
        return;
    case State::AwaitBlockAck:
        if (byte == ACK)
            Acknowledged(step, nowMs);
        else if (byte == NAK)
            Retry(step, false, nowMs);
        // A receiver still asking to start has missed the first block.
        else if (byte == CRC && m_blockIndex <= 1)
            Retry(step, false, nowMs);
        return;
    case State::AwaitEotAck:
        if (byte == ACK)
            FileAcknowledged(step, nowMs);
        else if (byte == NAK)
            Retry(step, false, nowMs);
        return;
    }
}

void SendEngine::Begin(TransferStep &step, qint64 nowMs) {
    switch (m_next) {
    case Next::Header:
        SendHeader(step, nowMs);
        return;
    case Next::FirstData:
        if (m_protocol != TransferProtocol::YMODEM)
            step.events.push_back(
                FileEvent(TransferEvent::Kind::FileStarted, m_file.name, 0, m_file.size));
        SendNextBlock(step, nowMs);
        return;
    case Next::EndOfBatch:
        m_file = OutgoingFile();
        SendHeader(step, nowMs);
        return;
    }
}

void SendEngine::SendHeader(TransferStep &step, qint64 nowMs) {
    const bool end = m_next == Next::EndOfBatch;
    const QByteArray payload =
        end ? QByteArray() : YmodemHeader({m_file.name, m_file.size, m_file.modified});
    const int size = payload.size() > ShortBlock ? LongBlock : ShortBlock;
    m_block = FrameBlock(0, payload, size, '\0', m_crc);
    m_blockIndex = 0;
    m_pending = 0;
    m_tries = 0;
    m_state = State::AwaitBlockAck;
    if (!end)
        step.events.push_back(
            FileEvent(TransferEvent::Kind::FileStarted, m_file.name, 0, m_file.size));
    Transmit(step, nowMs);
}

// Long blocks where they save bytes: a tail of up to seven short blocks
// carries no more fill than one long block would.
int SendEngine::BlockSize(qint64 remaining) const {
    const bool longBlocks = m_protocol != TransferProtocol::XMODEM && m_crc;
    return longBlocks && remaining > 7 * ShortBlock ? LongBlock : ShortBlock;
}

void SendEngine::SendNextBlock(TransferStep &step, qint64 nowMs) {
    const qint64 remaining = m_file.size - m_acked;
    if (remaining <= 0) {
        SendEot(step, nowMs);
        return;
    }
    const int size = BlockSize(remaining);
    QByteArray data;
    const QString error = m_files->Read(qMin<qint64>(size, remaining), data);
    if (!error.isEmpty()) {
        Fail(step, error);
        return;
    }
    if (data.isEmpty()) {
        Fail(step, QStringLiteral("%1 became shorter while it was being sent.").arg(m_file.name));
        return;
    }
    ++m_blockIndex;
    m_pending = data.size();
    m_block = FrameBlock(quint8(m_blockIndex), data, size, SUB, m_crc);
    m_tries = 0;
    m_state = State::AwaitBlockAck;
    Transmit(step, nowMs);
}

void SendEngine::SendEot(TransferStep &step, qint64 nowMs) {
    m_block = QByteArray(1, EOT);
    m_tries = 0;
    m_state = State::AwaitEotAck;
    Transmit(step, nowMs);
}

void SendEngine::Transmit(TransferStep &step, qint64 nowMs) {
    ++m_tries;
    step.send += m_block;
    // Twice the receiver's wait: after a lost answer it is the receiver's
    // NAK that brings the block again, never both ends at once, which would
    // leave a stale ACK that acknowledges the next block unseen.
    m_deadline = nowMs + 2 * qint64(m_timings.answerMs);
}

void SendEngine::Acknowledged(TransferStep &step, qint64 nowMs) {
    if (m_blockIndex == 0) {
        if (m_file.name.isEmpty()) {
            Finish(step);
            return;
        }
        AwaitStart(Next::FirstData, nowMs);
        return;
    }
    m_acked += m_pending;
    m_pending = 0;
    step.events.push_back(
        FileEvent(TransferEvent::Kind::Progress, m_file.name, m_acked, m_file.size));
    SendNextBlock(step, nowMs);
}

void SendEngine::FileAcknowledged(TransferStep &step, qint64 nowMs) {
    step.events.push_back(
        FileEvent(TransferEvent::Kind::FileDone, m_file.name, m_acked, m_file.size));
    if (m_protocol != TransferProtocol::YMODEM) {
        Finish(step);
        return;
    }
    if (m_index + 1 < m_files->Count()) {
        if (OpenFile(step, m_index + 1))
            AwaitStart(Next::Header, nowMs);
        return;
    }
    AwaitStart(Next::EndOfBatch, nowMs);
}

void SendEngine::Retry(TransferStep &step, bool timedOut, qint64 nowMs) {
    if (m_tries > m_timings.retries) {
        Fail(step,
             QStringLiteral("The receiver %1 %2, sent %3 times.")
                 .arg(timedOut ? QStringLiteral("did not answer") : QStringLiteral("did not take"),
                      BlockName())
                 .arg(m_tries));
        return;
    }
    Transmit(step, nowMs);
}

QString SendEngine::BlockName() const {
    if (m_state == State::AwaitEotAck)
        return QStringLiteral("the end of %1").arg(m_file.name);
    if (m_blockIndex == 0)
        return m_file.name.isEmpty() ? QStringLiteral("the end of the batch")
                                     : QStringLiteral("the header of %1").arg(m_file.name);
    return QStringLiteral("block %1 of %2").arg(m_blockIndex).arg(m_file.name);
}

TransferStep SendEngine::Tick(qint64 nowMs) {
    TransferStep step;
    if (!m_running || nowMs < m_deadline)
        return step;
    if (m_state == State::AwaitStart) {
        Fail(step,
             QStringLiteral("The receiver did not ask for %1 within %2 s.")
                 .arg(m_next == Next::EndOfBatch ? QStringLiteral("the end of the batch")
                                                 : m_file.name)
                 .arg(m_timings.startMs / 1000.0),
             false);
        return step;
    }
    Retry(step, true, nowMs);
    return step;
}

} // namespace Tarvelink
