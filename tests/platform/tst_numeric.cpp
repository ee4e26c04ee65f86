/*
 * Checks the path from typed text to a bounded integer: reading a number from the start of a
 * string, rounding it with halves going to the even neighbour, and narrowing it to 32, 16 or 8
 * bits. Reading is lenient and yields 0 where no number starts, while narrowing is strict and
 * throws OverflowError. A second family, Nearest() and Floor(), is meant for values that must not
 * throw and clamps to the 32-bit range instead. The functions keep no state between calls as far
 * as the rows use them, and most cases are table rows fetched by a short test body.
 */
#include "platform/core/errors.h"
#include "platform/core/numeric.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Tarvelink;

class TestNumeric : public QObject {
    Q_OBJECT

private slots:
    void readLeadingNumber_data();
    void readLeadingNumber();
    void hugeNumbersOverflowOnConversion_data();
    void hugeNumbersOverflowOnConversion();
    void roundHalfEven_data();
    void roundHalfEven();
    void conversionRange_data();
    void conversionRange();
    void drawingConversionsSaturate();
};

// Blanks, tabs and line feeds are dropped wherever they stand, even inside a prefix; reading then
// goes on until the first character that does not fit. What was read up to there counts, and 0 is
// the result if that is nothing.
void TestNumeric::readLeadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "123" << 123.0;
    QTest::newRow("hex") << "&H1F" << 31.0;
    QTest::newRow("hex lower case") << "&hff" << 255.0;
    QTest::newRow("octal") << "&o17" << 15.0;
    // 8 is no octal digit, so reading ends after 17, which is 1 * 8 + 7 = 15.
    QTest::newRow("octal stops at 8") << "&O178" << 15.0;
    // Four hex digits are not taken as a signed 16-bit value, which would give -1.
    QTest::newRow("hex is never negative") << "&HFFFF" << 65535.0;
    QTest::newRow("hex alone") << "&H" << 0.0;
    QTest::newRow("hex then junk") << "&HZ1" << 0.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    QTest::newRow("blanks inside removed") << " 1 2 " << 12.0;
    QTest::newRow("tabs and line feeds removed") << "\t1\n2\t" << 12.0;
    QTest::newRow("blank inside hex prefix") << "& H 1 F" << 31.0;
    // Unlike a line feed, a carriage return is not dropped: it ends the number.
    QTest::newRow("carriage return stops") << "1\r2" << 1.0;
    QTest::newRow("trailing letters") << "12abc" << 12.0;
    QTest::newRow("second point stops") << "1.5.3" << 1.5;
    QTest::newRow("exponent") << "-2.5e1" << -25.0;
    QTest::newRow("exponent upper case, signed") << "25E-1" << 2.5;
    // An exponent mark counts only with digits after it; otherwise the mark and its sign are
    // ignored and the 1 stays.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
    QTest::newRow("leading point") << "-.5" << -0.5;
    QTest::newRow("trailing point") << "7." << 7.0;
    QTest::newRow("plus sign") << "+4" << 4.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("double sign") << "--1" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("١٢") << 0.0;
    QTest::newRow("tiny exponent underflows to zero") << "1e-400" << 0.0;
}

void TestNumeric::readLeadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a tiny relative difference, but that shrinks to nothing at an
    // expected 0, so those rows need an exact zero.
    QCOMPARE(ReadLeadingNumber(text), expected);
}

void TestNumeric::hugeNumbersOverflowOnConversion_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("huge exponent") << "1e400";
    QTest::newRow("huge negative exponent") << "-1e99999999999999999999";
    // 300 hex digits make a number near 2^1200, while a double ends just below 2^1024.
    QTest::newRow("hex longer than a double holds") << "&H" + QString(300, u'F');
    // One more than the largest 32-bit value; a double holds it exactly, so the range check has to
    // catch it.
    QTest::newRow("above int32") << "2147483648";
}

void TestNumeric::hugeNumbersOverflowOnConversion() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(OverflowError, ToInt32(ReadLeadingNumber(text)));
}

// Halves go to the even neighbour on both sides of zero: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
// Values off the half go to the nearest whole number.
void TestNumeric::roundHalfEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    // The result may be a negative zero, which compares equal to 0.0.
    QTest::newRow("-0.5") << -0.5 << 0.0;
    QTest::newRow("just below half") << 2.4999999 << 2.0;
    QTest::newRow("just above half") << 2.5000001 << 3.0;
    QTest::newRow("negative above half") << -2.6 << -3.0;
    QTest::newRow("whole") << 7.0 << 7.0;
    // Doubles this large have no fraction, so the value must come back unchanged.
    QTest::newRow("beyond 2^53") << 1e17 << 1e17;
}

void TestNumeric::roundHalfEven() {
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfEven(value), expected);
}

// Rounding comes before the range check. 2147483647.4 rounds down to the maximum and passes, while
// 2147483647.5 rounds to the even 2147483648 and overflows. The 0 in the overflow rows is a filler
// that is not compared.
void TestNumeric::conversionRange_data() {
    QTest::addColumn<int>("bits"); // 32, 16 or 8 (byte)
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<int>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("int32 max") << 32 << 2147483647.4 << false << 2147483647;
    QTest::newRow("int32 max + half rounds up") << 32 << 2147483647.5 << true << 0;
    // -2147483648.5 lies halfway, and the even neighbour is the minimum itself. The expected value
    // is written as a subtraction because the literal 2147483648 does not fit an int.
    QTest::newRow("int32 min") << 32 << -2147483648.5 << false << int(-2147483647 - 1);
    QTest::newRow("int32 below min") << 32 << -2147483648.6 << true << 0;
    QTest::newRow("int32 half to even") << 32 << 2.5 << false << 2;
    QTest::newRow("int32 infinity") << 32 << inf << true << 0;
    // NaN fails ordinary comparisons, so testing just for "too small" or "too large" would let it
    // through.
    QTest::newRow("int32 NaN") << 32 << nan << true << 0;
    QTest::newRow("int16 max") << 16 << 32767.0 << false << 32767;
    QTest::newRow("int16 above") << 16 << 32768.0 << true << 0;
    QTest::newRow("int16 min") << 16 << -32768.0 << false << -32768;
    QTest::newRow("int16 below") << 16 << -32769.0 << true << 0;
    QTest::newRow("int16 half below max") << 16 << 32766.5 << false << 32766;
    QTest::newRow("byte max") << 8 << 255.4 << false << 255;
    QTest::newRow("byte above") << 8 << 255.5 << true << 0;
    QTest::newRow("byte minus half") << 8 << -0.5 << false << 0;
    QTest::newRow("byte minus 0.4") << 8 << -0.4 << false << 0;
    // -0.5 rounds to 0 and fits, but -0.6 rounds to -1, below the range of a byte.
    QTest::newRow("byte minus 0.6") << 8 << -0.6 << true << 0;
    QTest::newRow("byte NaN") << 8 << nan << true << 0;
}

void TestNumeric::conversionRange() {
    QFETCH(int, bits);
    QFETCH(double, value);
    QFETCH(bool, overflow);
    QFETCH(int, expected);
    // Returns int for the three target types, so one expected column serves them all.
    const auto convert = [&]() -> int {
        switch (bits) {
        case 32:
            return ToInt32(value);
        case 16:
            return ToInt16(value);
        default:
            return ToByte(value);
        }
    };
    if (overflow) {
        // Caught by hand because the message is checked as well as the type.
        try {
            convert();
            QFAIL("no overflow raised");
        } catch (const OverflowError &e) {
            QCOMPARE(e.description(), QStringLiteral("Overflow"));
        }
    } else {
        QCOMPARE(convert(), expected);
    }
}

void TestNumeric::drawingConversionsSaturate() {
    QCOMPARE(Nearest(2.5), 2);
    QCOMPARE(Nearest(-3.5), -4);
    // Rounds towards minus infinity; a plain cast would cut -0.5 to 0.
    QCOMPARE(Floor(-0.5), -1);
    QCOMPARE(Floor(2.9), 2);
    // Out-of-range values stop at the nearest limit, infinity included, and NaN becomes 0.
    QCOMPARE(Nearest(1e12), std::numeric_limits<qint32>::max());
    QCOMPARE(Floor(-1e12), std::numeric_limits<qint32>::min());
    QCOMPARE(Nearest(std::numeric_limits<double>::quiet_NaN()), 0);
    QCOMPARE(Floor(std::numeric_limits<double>::infinity()), std::numeric_limits<qint32>::max());
}

// No application object is created; plain number functions do not need one.
QTEST_APPLESS_MAIN(TestNumeric)
#include "tst_numeric.moc"
