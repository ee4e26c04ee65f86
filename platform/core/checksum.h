#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace Tarvelink {

// Checks a device expects after a frame's bytes:
// ModbusCRC16  CRC-16/MODBUS, poly 0x8005 reflected, init FFFF; low byte first
// Crc16Ccitt   CRC-16/CCITT-FALSE, poly 0x1021, init FFFF; high byte first
// Crc8         CRC-8 (SMBus), poly 0x07, init 00
// Sum8         the bytes added, modulo 256
// Xor8         the bytes combined by exclusive or
enum class ChecksumKind { None, ModbusCRC16, Crc16Ccitt, Crc8, Sum8, Xor8 };

constexpr std::array<ChecksumKind, 6> ChecksumKinds{
    ChecksumKind::None, ChecksumKind::ModbusCRC16, ChecksumKind::Crc16Ccitt,
    ChecksumKind::Crc8, ChecksumKind::Sum8,        ChecksumKind::Xor8};

// The check of data as its bytes go on the wire after it; empty for None.
QByteArray checksumBytes(ChecksumKind kind, QByteArrayView data);

// The names of [Tools] Checksum=, as the enumerators are spelt; a name is
// found without regard to letter case.
QString checksumName(ChecksumKind kind);
std::optional<ChecksumKind> checksumKindFromName(QStringView name);

} // namespace Tarvelink
