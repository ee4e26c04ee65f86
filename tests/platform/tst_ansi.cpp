/*
 * Checks the conversion between bytes and QString under code page 1252, where one byte stands for
 * one character both ways. The round trip runs over all 256 bytes, a table pins chosen bytes to
 * their code points, and a second table encodes text that the code page cannot hold. The tests
 * share no state and need no application object.
 */
#include "platform/core/ansi.h"

#include <QTest>

using namespace Tarvelink;

class TestAnsi : public QObject {
    Q_OBJECT

private slots:
    void everyByteSurvivesRoundTrip();
    void decodesCodePage_data();
    void decodesCodePage();
    void outsideCodePageBecomesQuestionMark_data();
    void outsideCodePageBecomesQuestionMark();
};

void TestAnsi::everyByteSurvivesRoundTrip() {
    QByteArray all;
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = DecodeAnsi(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(EncodeAnsi(text), all);
    // One character per byte and no two bytes alike.
    QSet<QChar> seen(text.begin(), text.end());
    QCOMPARE(seen.size(), 256);
}

void TestAnsi::decodesCodePage_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("NUL") << 0x00 << 0x0000;
    QTest::newRow("A") << 0x41 << 0x0041;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // Code page 1252 assigns no character to these five bytes. They decode to the code point of
    // the same number, which keeps them distinct in the round trip.
    QTest::newRow("undefined 81") << 0x81 << 0x0081;
    QTest::newRow("undefined 8D") << 0x8D << 0x008D;
    QTest::newRow("undefined 8F") << 0x8F << 0x008F;
    QTest::newRow("undefined 90") << 0x90 << 0x0090;
    QTest::newRow("undefined 9D") << 0x9D << 0x009D;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("Y diaeresis 9F") << 0x9F << 0x0178;
    QTest::newRow("no-break space") << 0xA0 << 0x00A0;
    QTest::newRow("y diaeresis FF") << 0xFF << 0x00FF;
}

void TestAnsi::decodesCodePage() {
    QFETCH(int, byte);
    QFETCH(int, unicode);
    QCOMPARE(AnsiToChar(quint8(byte)).unicode(), char16_t(unicode));
    QCOMPARE(DecodeAnsi(QByteArray(1, char(byte))), QString(QChar(char16_t(unicode))));
}

void TestAnsi::outsideCodePageBecomesQuestionMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Greek") << QString::fromUtf8("aαb") << QByteArray("a?b");
    // Byte 0x80 already belongs to the euro sign, so U+0080 has no byte left to encode to.
    QTest::newRow("C1 control without a 1252 byte") << QString(QChar(0x0080)) << QByteArray("?");
    // In UTF-16 the emoji is a surrogate pair, so four QChars must give three bytes.
    QTest::newRow("beyond BMP is one character")
        << QString::fromUtf8("x\U0001F600y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    QTest::newRow("euro and bullet") << QString::fromUtf8("€•") << QByteArray("\x80\x95");
}

void TestAnsi::outsideCodePageBecomesQuestionMark() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(EncodeAnsi(text), expected);
}

QTEST_APPLESS_MAIN(TestAnsi)
#include "tst_ansi.moc"
