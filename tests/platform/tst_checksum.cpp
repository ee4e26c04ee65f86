/*
 * Compares checksum bytes with known results and looks the kinds up by name. Each data row holds a
 * kind, the input and the expected bytes in the order they are sent, so a swapped CRC fails as
 * surely as a wrong one.
 */
#include "platform/core/checksum.h"

#include <QTest>

using namespace Tarvelink;

// Lets the kind travel through a test data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(Tarvelink::ChecksumKind)

class TestChecksum : public QObject {
    Q_OBJECT

private slots:
    void matchesPublishedCheckValues_data();
    void matchesPublishedCheckValues();
    void namesReadBack();
};

// The catalogue's check values are the CRC of "123456789"; a frame from a
// Modbus master shows the byte order on the wire.
void TestChecksum::matchesPublishedCheckValues_data() {
    QTest::addColumn<ChecksumKind>("kind");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("check");
    const QByteArray digits("123456789");
    // No checksum means an empty array, not a zero byte.
    QTest::newRow("none") << ChecksumKind::None << digits << QByteArray();
    QTest::newRow("CRC-16/MODBUS 4B37, low byte first")
        << ChecksumKind::ModbusCRC16 << digits << QByteArray::fromHex("374b");
    QTest::newRow("Modbus read request")
        << ChecksumKind::ModbusCRC16 << QByteArray::fromHex("010300000002")
        << QByteArray::fromHex("c40b");
    QTest::newRow("Modbus of nothing is FFFF")
        << ChecksumKind::ModbusCRC16 << QByteArray() << QByteArray::fromHex("ffff");
    QTest::newRow("CRC-16/CCITT-FALSE 29B1, high byte first")
        << ChecksumKind::Crc16Ccitt << digits << QByteArray::fromHex("29b1");
    QTest::newRow("CRC-8 F4") << ChecksumKind::Crc8 << digits << QByteArray::fromHex("f4");
    // The codes 0x31 to 0x39 add up to 477, or 0x1DD, and the low eight bits are 0xDD.
    QTest::newRow("sum 1DD keeps DD") << ChecksumKind::Sum8 << digits << QByteArray::fromHex("dd");
    // The high nibble 3 occurs nine times, an odd number, so it stays; the digits 1 to 9 cancel
    // down to 1.
    QTest::newRow("xor 31") << ChecksumKind::Xor8 << digits << QByteArray::fromHex("31");
    // FF + 80 + FF is 0x27E, which leaves 7E.
    QTest::newRow("high bytes") << ChecksumKind::Sum8 << QByteArray::fromHex("ff80ff")
                                << QByteArray::fromHex("7e");
}

void TestChecksum::matchesPublishedCheckValues() {
    QFETCH(ChecksumKind, kind);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, check);
    // Hex text makes a failed comparison readable.
    QCOMPARE(checksumBytes(kind, data).toHex(' '), check.toHex(' '));
}

void TestChecksum::namesReadBack() {
    for (const ChecksumKind kind : ChecksumKinds) {
        QCOMPARE(checksumKindFromName(checksumName(kind)), std::optional(kind));
        QCOMPARE(checksumKindFromName(checksumName(kind).toLower()), std::optional(kind));
    }
    QCOMPARE(checksumName(ChecksumKind::ModbusCRC16), QStringLiteral("ModbusCRC16"));
    // An unknown or empty name gives no kind at all, which differs from a valid
    // ChecksumKind::None.
    QCOMPARE(checksumKindFromName(u"CRC32"), std::nullopt);
    QCOMPARE(checksumKindFromName(u""), std::nullopt);
}

QTEST_GUILESS_MAIN(TestChecksum)
#include "tst_checksum.moc"
