#pragma once

#include "sendsource.h"
#include "transferengine.h"

#include <memory>

namespace Tarvelink {

// The sending end of XMODEM, XMODEM-1K and YMODEM. It waits for the
// receiver's start character (C asks for CRC-16, NAK for checksums), sends
// each block until it is acknowledged, and ends each file with EOT; YMODEM
// puts a header block before every file and an empty one after the last.
class SendEngine : public TransferEngine {
public:
    SendEngine(TransferProtocol protocol, std::unique_ptr<SendSource> files,
               TransferTimings timings = {});

    TransferStep Start(qint64 nowMs) override;
    TransferStep Received(QByteArrayView bytes, qint64 nowMs) override;
    TransferStep Tick(qint64 nowMs) override;

private:
    enum class State { AwaitStart, AwaitBlockAck, AwaitEotAck };
    // What the next start character lets go.
    enum class Next { Header, FirstData, EndOfBatch };

    void Discard() override {}
    void HandleByte(TransferStep &step, char byte, qint64 nowMs);
    void Begin(TransferStep &step, qint64 nowMs);
    bool OpenFile(TransferStep &step, int index);
    void SendHeader(TransferStep &step, qint64 nowMs);
    void SendNextBlock(TransferStep &step, qint64 nowMs);
    void SendEot(TransferStep &step, qint64 nowMs);
    void Acknowledged(TransferStep &step, qint64 nowMs);
    void FileAcknowledged(TransferStep &step, qint64 nowMs);
    void AwaitStart(Next next, qint64 nowMs);
    void Transmit(TransferStep &step, qint64 nowMs);
    void Retry(TransferStep &step, bool timedOut, qint64 nowMs);
    int BlockSize(qint64 remaining) const;
    QString BlockName() const;

    std::unique_ptr<SendSource> m_files;
    State m_state = State::AwaitStart;
    Next m_next = Next::Header;
    bool m_crc = true;
    bool m_checkChosen = false;
    int m_index = 0;
    OutgoingFile m_file;
    qint64 m_acked = 0;   // bytes of the file the receiver has
    qint64 m_pending = 0; // bytes of the file in the block awaiting its ACK
    qint64 m_blockIndex = 0;
    QByteArray m_block; // as sent, for sending again
    int m_tries = 0;
};

} // namespace Tarvelink
