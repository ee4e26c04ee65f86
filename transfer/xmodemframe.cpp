/*
 * Builds and checks the blocks that XMODEM and YMODEM put on the line. FrameBlock and BlockIntact
 * share one layout, and both compute the check over the filled payload alone, without the three
 * bytes before it. Sender and receiver must therefore agree on the crc flag.
 */
#include "xmodemframe.h"

#include <array>

namespace Tarvelink::Xmodem {

namespace {

// Computed at compile time: each entry is the CRC of one byte, so entry 1 is 0x1021.
constexpr std::array<quint16, 256> CrcTable = [] {
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        quint16 crc = quint16(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint16((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[size_t(byte)] = crc;
    }
    return table;
}();

} // namespace

quint16 Crc16(QByteArrayView data) {
    quint16 crc = 0;
    for (const char c : data)
        crc = quint16((crc << 8) ^ CrcTable[((crc >> 8) ^ quint8(c)) & 0xFF]);
    return crc;
}

quint8 Checksum(QByteArrayView data) {
    quint8 sum = 0;
    for (const char c : data)
        sum = quint8(sum + quint8(c));
    return sum;
}

QByteArray FrameBlock(quint8 number, QByteArrayView data, int size, char fill, bool crc) {
    QByteArray block;
    block.reserve(FramedSize(size, crc));
    block.append(size == LongBlock ? STX : SOH);
    block.append(char(number));
    block.append(char(255 - number));
    block.append(data.first(qMin<qsizetype>(data.size(), size)));
    // block already holds three bytes before the data, hence the 3: 100 bytes in a 128-byte block
    // get 128 - 103 + 3 = 28 fills.
    block.append(size - block.size() + 3, fill);
    const QByteArrayView payload = QByteArrayView(block).sliced(3, size);
    if (crc) {
        const quint16 check = Crc16(payload);
        block.append(char(check >> 8));
        block.append(char(check & 0xFF));
    } else {
        block.append(char(Checksum(payload)));
    }
    return block;
}

bool BlockIntact(QByteArrayView framed, bool crc) {
    // The size test comes first because it makes the indexing below valid. With crc, 133 bytes
    // leave 128.
    const qsizetype size = framed.size() - 3 - (crc ? 2 : 1);
    if (size != ShortBlock && size != LongBlock)
        return false;
    if (quint8(framed[1]) != quint8(255 - quint8(framed[2])))
        return false;
    const QByteArrayView payload = framed.sliced(3, size);
    if (crc) {
        // Without the quint8 casts, a signed char of 0x80 or more would spread ones over the high
        // byte.
        const quint16 check = quint16((quint8(framed[3 + size]) << 8) | quint8(framed[4 + size]));
        return Crc16(payload) == check;
    }
    return Checksum(payload) == quint8(framed[3 + size]);
}

QByteArray CancelSequence() {
    return QByteArray(8, CAN) + QByteArray(8, '\b');
}

} // namespace Tarvelink::Xmodem
