#pragma once

#include "receivesink.h"
#include "transferengine.h"

#include <memory>

namespace Tarvelink {

// The receiving end of XMODEM, XMODEM-1K and YMODEM. It asks the sender to
// begin with C (CRC-16); an XMODEM sender that does not answer three of
// them is asked with NAK (checksums). Blocks of 128 and 1024 bytes are both
// taken. A damaged block is asked for again once the line has gone quiet; a
// repeated one is acknowledged and dropped. YMODEM files are cut to the size
// their header gives, so no fill is left in them.
class ReceiveEngine : public TransferEngine {
public:
    ReceiveEngine(TransferProtocol protocol, std::unique_ptr<ReceiveSink> files,
                  TransferTimings timings = {});

    TransferStep Start(qint64 nowMs) override;
    TransferStep Received(QByteArrayView bytes, qint64 nowMs) override;
    TransferStep Tick(qint64 nowMs) override;

private:
    enum class State { AwaitBlock, InBlock, Purge };
    enum class Cause { Damaged, Missing, BrokenOff };

    void Discard() override;
    void HandleHeaderByte(TransferStep &step, char byte, qint64 nowMs);
    void HandleBlock(TransferStep &step, qint64 nowMs);
    void HandleFileHeader(TransferStep &step, QByteArrayView payload, qint64 nowMs);
    void HandleData(TransferStep &step, quint8 number, QByteArrayView payload, qint64 nowMs);
    void HandleEot(TransferStep &step, qint64 nowMs);
    bool FinishFile(TransferStep &step);
    void FileBegun(TransferStep &step);
    void Ask(TransferStep &step, qint64 nowMs);
    void Answer(TransferStep &step, char reply, bool askStart, qint64 nowMs);
    void Reject(TransferStep &step, Cause cause, qint64 nowMs);
    QString BlockName() const;
    bool Batch() const { return m_protocol == TransferProtocol::YMODEM; }

    std::unique_ptr<ReceiveSink> m_files;
    State m_state = State::AwaitBlock;
    bool m_crc = true;
    // Nothing has come from the sender yet: the start character is repeated
    // every askMs until startMs have passed.
    bool m_asking = true;
    int m_asks = 0;
    qint64 m_startBy = 0;
    // The sender waits for C rather than an ACK or NAK: before the first
    // block, after a YMODEM header and after a YMODEM file.
    bool m_wantsStart = true;
    bool m_awaitHeader = false;
    quint8 m_expected = 1;
    qint64 m_blockIndex = 0; // data blocks of the file taken
    QByteArray m_block;
    qsizetype m_blockSize = 0;
    bool m_fileOpen = false;
    bool m_fileBegun = false;
    QString m_name;
    qint64 m_size = -1;
    qint64 m_written = 0;
    bool m_eotOnce = false;
    int m_tries = 0;
};

} // namespace Tarvelink
