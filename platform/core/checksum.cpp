/*
 * Computes the check bytes that follow a frame and maps each kind of check to its name and back.
 * checksumBytes picks the algorithm and alone decides byte order; the CRC helpers return plain
 * numbers. No state is kept between calls, so a frame must be passed whole.
 */
#include "checksum.h"

namespace Tarvelink {

namespace {

// Bits leave at the low end, so the register shifts right and 0xA001 is 0x8005 with its bits
// reversed.
quint16 ModbusCrc(QByteArrayView data) {
    quint16 crc = 0xFFFF;
    for (const char c : data) {
        // Where char is signed, a byte from 0x80 up would without the cast also flip the high half
        // of crc.
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

quint16 CcittCrc(QByteArrayView data) {
    quint16 crc = 0xFFFF;
    for (const char c : data) {
        // The top bit leaves first here, so the byte enters the high half.
        crc ^= quint16(quint8(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

quint8 Crc8(QByteArrayView data) {
    quint8 crc = 0;
    for (const char c : data) {
        crc ^= quint8(c);
        // A lone byte 0x01 shifts up to 0x80 in seven steps; the eighth drops that bit and leaves
        // 0x07.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) != 0 ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return crc;
}

QByteArray Bytes(std::initializer_list<quint8> bytes) {
    QByteArray out;
    for (const quint8 b : bytes)
        out.append(char(b));
    return out;
}

} // namespace

QByteArray checksumBytes(ChecksumKind kind, QByteArrayView data) {
    switch (kind) {
    case ChecksumKind::None:
        return QByteArray();
    case ChecksumKind::ModbusCRC16: {
        const quint16 crc = ModbusCrc(data);
        // Empty data still yields two bytes, FF FF, the untouched start value.
        return Bytes({quint8(crc & 0xFF), quint8(crc >> 8)});
    }
    case ChecksumKind::Crc16Ccitt: {
        const quint16 crc = CcittCrc(data);
        return Bytes({quint8(crc >> 8), quint8(crc & 0xFF)});
    }
    case ChecksumKind::Crc8:
        return Bytes({Crc8(data)});
    case ChecksumKind::Sum8: {
        quint8 sum = 0;
        for (const char c : data)
            sum = quint8(sum + quint8(c));
        return Bytes({sum});
    }
    case ChecksumKind::Xor8: {
        quint8 x = 0;
        for (const char c : data)
            x ^= quint8(c);
        return Bytes({x});
    }
    }
    return QByteArray();
}

QString checksumName(ChecksumKind kind) {
    switch (kind) {
    case ChecksumKind::None:
        return QStringLiteral("None");
    case ChecksumKind::ModbusCRC16:
        return QStringLiteral("ModbusCRC16");
    case ChecksumKind::Crc16Ccitt:
        return QStringLiteral("Crc16Ccitt");
    case ChecksumKind::Crc8:
        return QStringLiteral("Crc8");
    case ChecksumKind::Sum8:
        return QStringLiteral("Sum8");
    case ChecksumKind::Xor8:
        return QStringLiteral("Xor8");
    }
    return QString();
}

std::optional<ChecksumKind> checksumKindFromName(QStringView name) {
    // A new kind must be in ChecksumKinds and have a case in checksumName, or its name is not
    // found here.
    for (const ChecksumKind kind : ChecksumKinds) {
        if (name.compare(checksumName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

} // namespace Tarvelink
