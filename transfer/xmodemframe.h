#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace Tarvelink::Xmodem {

constexpr char SOH = 0x01; // a 128-byte block follows
constexpr char STX = 0x02; // a 1024-byte block follows
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15; // send again; as a start character: checksums
constexpr char CAN = 0x18; // two in a row end the transfer
constexpr char SUB = 0x1A; // fills the last block of a file
constexpr char CRC = 'C';  // the start character that asks for CRC-16

constexpr int ShortBlock = 128;
constexpr int LongBlock = 1024;

// CRC-16 with polynomial 0x1021 and start value 0, sent high byte first.
quint16 Crc16(QByteArrayView data);
// The sum of the bytes modulo 256.
quint8 Checksum(QByteArrayView data);

// Header, number, its complement, data filled up to size with fill, then
// the CRC or the checksum.
QByteArray FrameBlock(quint8 number, QByteArrayView data, int size, char fill, bool crc);

// The bytes of a whole block with this header byte, from header to check.
constexpr int FramedSize(int size, bool crc) {
    return 3 + size + (crc ? 2 : 1);
}

// True when a whole framed block has a matching number complement and check.
bool BlockIntact(QByteArrayView framed, bool crc);

// Eight CANs end the transfer at the far end; the backspaces after them
// erase the CANs from a terminal's line editor when the far end had already
// stopped.
QByteArray CancelSequence();

} // namespace Tarvelink::Xmodem
