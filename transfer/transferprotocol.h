#pragma once

#include <QString>
#include <optional>

namespace Tarvelink {

// The block protocols a file goes by. XMODEM asks for checksum or CRC as the
// receiver chooses; XMODEM1K sends 1024-byte blocks; YMODEM sends a batch of
// files with their names and sizes.
enum class TransferProtocol { XMODEM, XMODEM1K, YMODEM };

// As [Tools] Protocol keeps it.
QString ProtocolKey(TransferProtocol protocol);
std::optional<TransferProtocol> ProtocolFromKey(const QString &key);
// As the window and the log name it.
QString ProtocolCaption(TransferProtocol protocol);

// How long either end waits and how often it tries again. The defaults are
// the protocols' own; tests shorten them.
struct TransferTimings {
    // For the far end's first start character, or its first block.
    int startMs = 60000;
    // A receiver repeats its start character this often until the sender
    // begins.
    int askMs = 3000;
    // A receiver's wait for the next block; a sender waits twice as long
    // for the answer to one.
    int answerMs = 10000;
    // Between two bytes of one block; also the quiet time a receiver waits
    // for after a damaged block before it asks for the block again.
    int charMs = 1000;
    // Tries per block before the transfer gives up.
    int retries = 10;
};

} // namespace Tarvelink
