/*
 * Receives files by XMODEM or YMODEM as a state machine that touches neither port nor clock: the
 * caller passes in bytes and the time, and gets back a TransferStep with the bytes to send and the
 * events to report. Start comes first, then Received for incoming data and Tick for the passing of
 * time. Between blocks the engine waits for a header byte, then gathers a frame of known size, and
 * after a damaged one drops input until the line is quiet. Files go to the sink block by block,
 * and a block is acknowledged after its data has been written.
 */
#include "receiveengine.h"

#include "xmodemframe.h"
#include "ymodemheader.h"

namespace Tarvelink {

using namespace Xmodem;

namespace {

// An XMODEM sender that does not answer this many Cs may know checksums only.
constexpr int CrcAsks = 3;

} // namespace

ReceiveEngine::ReceiveEngine(TransferProtocol protocol, std::unique_ptr<ReceiveSink> files,
                             TransferTimings timings)
    : TransferEngine(protocol, timings), m_files(std::move(files)) {}

TransferStep ReceiveEngine::Start(qint64 nowMs) {
    TransferStep step;
    m_running = true;
    if (Batch()) {
        m_awaitHeader = true;
        m_expected = 0;
    } else {
        // The file is made before the sender is asked, so a folder that
        // cannot take it is told before anything is on its way.
        const QString error = m_files->Begin(QString(), -1);
        if (!error.isEmpty()) {
            Fail(step, error, false);
            return step;
        }
        m_fileOpen = true;
        m_name = m_files->Name();
    }
    m_startBy = nowMs + m_timings.startMs;
    Ask(step, nowMs);
    return step;
}

// After CrcAsks requests an XMODEM receive falls back to checksums, while YMODEM stays with CRC.
// m_crc also decides the frame size that HandleHeaderByte expects, so the request and the size
// change together.
void ReceiveEngine::Ask(TransferStep &step, qint64 nowMs) {
    if (!Batch() && m_asks == CrcAsks)
        m_crc = false;
    ++m_asks;
    step.send += m_crc ? CRC : NAK;
    m_state = State::AwaitBlock;
    // Cut off at m_startBy, so that Tick gives up on time: with 1 s left and an interval of 3 s,
    // the next deadline is in 1 s.
    m_deadline = qMin(nowMs + m_timings.askMs, m_startBy);
}

// Does nothing without an open file, so it can be called more than once.
void ReceiveEngine::Discard() {
    if (m_fileOpen)
        m_files->Discard();
    m_fileOpen = false;
}

TransferStep ReceiveEngine::Received(QByteArrayView bytes, qint64 nowMs) {
    TransferStep step;
    qsizetype at = 0;
    while (m_running && at < bytes.size()) {
        switch (m_state) {
        case State::AwaitBlock:
            HandleHeaderByte(step, bytes[at++], nowMs);
            break;
        case State::InBlock: {
            // Takes no more than the frame still lacks. With 100 of 133 bytes held and 50
            // arriving, 33 complete the block and the other 17 are read in whatever state
            // HandleBlock leaves.
            const qsizetype take = qMin(m_blockSize - m_block.size(), bytes.size() - at);
            m_block.append(bytes.sliced(at, take));
            at += take;
            m_deadline = nowMs + m_timings.charMs;
            if (m_block.size() == m_blockSize)
                HandleBlock(step, nowMs);
            break;
        }
        case State::Purge:
            // Each arrival pushes the deadline on, so the NAK goes out from Tick after a silence
            // of charMs. Sent sooner, it would let the rest of the bad block be read as new
            // headers.
            at = bytes.size();
            m_deadline = nowMs + m_timings.charMs;
            break;
        }
    }
    return step;
}

void ReceiveEngine::HandleHeaderByte(TransferStep &step, char byte, qint64 nowMs) {
    // Asked only between blocks, so file data that looks like a cancel does not end the transfer.
    if (FarEndCancels(byte)) {
        Fail(step, QStringLiteral("The sender cancelled the transfer."), false);
        return;
    }
    if (byte == SOH || byte == STX) {
        m_block.clear();
        m_block.append(byte);
        m_blockSize = FramedSize(byte == STX ? LongBlock : ShortBlock, m_crc);
        m_state = State::InBlock;
        m_deadline = nowMs + m_timings.charMs;
    } else if (byte == EOT) {
        HandleEot(step, nowMs);
    }
    // Anything else between blocks is line noise or the far end's own text.
}

void ReceiveEngine::HandleBlock(TransferStep &step, qint64 nowMs) {
    if (!BlockIntact(m_block, m_crc)) {
        m_state = State::Purge;
        m_deadline = nowMs + m_timings.charMs;
        return;
    }
    m_asking = false;
    const quint8 number = quint8(m_block[1]);
    // Leaves out the start byte, the number and its complement in front and the check at the end:
    // 133 - 3 - 2 = 128 with CRC, 132 - 3 - 1 = 128 with a checksum.
    const QByteArrayView payload =
        QByteArrayView(m_block).sliced(3, m_blockSize - 3 - (m_crc ? 2 : 1));
    // The number alone does not mark a header, since data blocks reach 0 again after 255.
    if (m_awaitHeader && number == 0)
        HandleFileHeader(step, payload, nowMs);
    else
        HandleData(step, number, payload, nowMs);
}

void ReceiveEngine::HandleFileHeader(TransferStep &step, QByteArrayView payload, qint64 nowMs) {
    const YmodemFileInfo info = ParseYmodemHeader(payload);
    if (info.name.isEmpty()) {
        step.send += ACK;
        Finish(step);
        return;
    }
    const QString error = m_files->Begin(info.name, info.size);
    if (!error.isEmpty()) {
        Fail(step, error);
        return;
    }
    m_fileOpen = true;
    m_fileBegun = false;
    m_name = m_files->Name();
    m_size = info.size;
    m_written = 0;
    m_blockIndex = 0;
    m_eotOnce = false;
    m_awaitHeader = false;
    m_expected = 1;
    FileBegun(step);
    // Data follows a C of its own after the header's ACK. While this is set, Reject repeats the C
    // if nothing comes.
    m_wantsStart = true;
    Answer(step, ACK, true, nowMs);
}

void ReceiveEngine::HandleData(TransferStep &step, quint8 number, QByteArrayView payload,
                               qint64 nowMs) {
    // The subtraction is done in int, so the cast is needed to turn 0 - 1 into 255, the number
    // before a wrap.
    if (number == quint8(m_expected - 1) && !m_awaitHeader) {
        // Its ACK was lost. A header sent again still waits for its C too.
        const bool header = Batch() && m_blockIndex == 0;
        Answer(step, ACK, header, nowMs);
        return;
    }
    if (number != m_expected || m_awaitHeader) {
        Fail(step, QStringLiteral("Block %1 came where %2 was due.").arg(number).arg(BlockName()));
        return;
    }
    FileBegun(step);
    // Cuts the fill off the last block when the size is known: with 1024 of 1025 bytes written,
    // one byte is kept. Once the size is reached, nothing more is. A negative size means unknown,
    // and the payload is kept whole, fill included.
    const qint64 keep =
        m_size >= 0 ? qBound<qint64>(0, m_size - m_written, payload.size()) : payload.size();
    const QString error = m_files->Write(payload.first(keep));
    if (!error.isEmpty()) {
        Fail(step, error);
        return;
    }
    m_written += keep;
    ++m_expected;
    ++m_blockIndex;
    m_eotOnce = false;
    m_wantsStart = false;
    step.events.push_back(FileEvent(TransferEvent::Kind::Progress, m_name, m_written, m_size));
    Answer(step, ACK, false, nowMs);
}

void ReceiveEngine::FileBegun(TransferStep &step) {
    if (m_fileBegun)
        return;
    m_fileBegun = true;
    step.events.push_back(FileEvent(TransferEvent::Kind::FileStarted, m_name, 0, m_size));
}

void ReceiveEngine::HandleEot(TransferStep &step, qint64 nowMs) {
    m_asking = false;
    if (!Batch()) {
        // An empty XMODEM file has no data block, so its start is reported here, ahead of
        // FileDone.
        FileBegun(step);
        if (!FinishFile(step))
            return;
        step.send += ACK;
        Finish(step);
        return;
    }
    if (m_awaitHeader) {
        // The sender missed the ACK of its last EOT.
        Answer(step, ACK, true, nowMs);
        return;
    }
    // The first EOT is answered with NAK: a damaged byte that only looks
    // like one is not sent twice.
    if (!m_eotOnce) {
        m_eotOnce = true;
        Answer(step, NAK, false, nowMs);
        return;
    }
    if (m_size >= 0 && m_written < m_size) {
        Fail(step, QStringLiteral("%1 ended after %2 of its %3 bytes.")
                       .arg(m_name)
                       .arg(m_written)
                       .arg(m_size));
        return;
    }
    if (!FinishFile(step))
        return;
    m_awaitHeader = true;
    m_expected = 0;
    m_wantsStart = true;
    Answer(step, ACK, true, nowMs);
}

bool ReceiveEngine::FinishFile(TransferStep &step) {
    const QString error = m_files->Finish();
    // The file counts as closed even when this fails, so a later Discard does not reach the sink.
    m_fileOpen = false;
    if (!error.isEmpty()) {
        Fail(step, error);
        return false;
    }
    step.events.push_back(FileEvent(TransferEvent::Kind::FileDone, m_name, m_written, m_size));
    return true;
}

void ReceiveEngine::Answer(TransferStep &step, char reply, bool askStart, qint64 nowMs) {
    step.send += reply;
    if (askStart)
        step.send += CRC;
    m_tries = 0;
    m_state = State::AwaitBlock;
    m_deadline = nowMs + m_timings.answerMs;
}

void ReceiveEngine::Reject(TransferStep &step, Cause cause, qint64 nowMs) {
    ++m_tries;
    m_state = State::AwaitBlock;
    m_block.clear();
    // With retries at 10, ten repeats are requested and the eleventh call fails; its count of 11
    // includes the first, unrepeated request.
    if (m_tries > m_timings.retries) {
        const QString why = cause == Cause::Damaged   ? QStringLiteral("came damaged")
                            : cause == Cause::Missing ? QStringLiteral("did not come")
                                                      : QStringLiteral("broke off");
        QString what = BlockName();
        what[0] = what[0].toUpper();
        Fail(step, QStringLiteral("%1 %2, asked for %3 times.").arg(what, why).arg(m_tries));
        return;
    }
    step.send += m_wantsStart && cause == Cause::Missing && m_crc ? CRC : NAK;
    m_deadline = nowMs + m_timings.answerMs;
}

QString ReceiveEngine::BlockName() const {
    if (m_awaitHeader)
        return QStringLiteral("the header of the next file");
    if (m_eotOnce)
        return QStringLiteral("the end of %1").arg(m_name);
    // Counts on past 255, unlike the number on the wire: block 300 is sent as 44.
    return QStringLiteral("block %1 of %2").arg(m_blockIndex + 1).arg(m_name);
}

TransferStep ReceiveEngine::Tick(qint64 nowMs) {
    TransferStep step;
    if (!m_running || nowMs < m_deadline)
        return step;
    switch (m_state) {
    case State::Purge:
        Reject(step, Cause::Damaged, nowMs);
        break;
    case State::InBlock:
        Reject(step, Cause::BrokenOff, nowMs);
        break;
    case State::AwaitBlock:
        // Until the first intact block or EOT, silence means the sender has not begun, and it is
        // asked again up to m_startBy. After that, silence counts against the retries.
        if (!m_asking) {
            Reject(step, Cause::Missing, nowMs);
        } else if (nowMs >= m_startBy) {
            Fail(step,
                 QStringLiteral("The sender did not begin within %1 s.")
                     .arg(m_timings.startMs / 1000.0),
                 false);
        } else {
            Ask(step, nowMs);
        }
        break;
    }
    return step;
}

} // namespace Tarvelink
