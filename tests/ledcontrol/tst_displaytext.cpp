/*
 * Table-driven checks of the text shown on the display: FormatNumberText for floats and
 * FormatClockText for a date and time. Qt Test runs the _data slot first, then calls the slot of
 * the same name once per row, which fetches the columns by name and compares the result exactly.
 * The rows hold plain values and the slots share no state, so a new case is just a new row.
 */
#include "ledcontrol/displaytext.h"

#include <QTest>
#include <limits>

using namespace Tarvelink;

class TestDisplayText : public QObject {
    Q_OBJECT

private slots:
    void numberText_data();
    void numberText();
    void clockText_data();
    void clockText();
};

void TestDisplayText::numberText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("zeros");
    QTest::addColumn<int>("signMode");
    QTest::addColumn<int>("cells");
    QTest::addColumn<QString>("expected");
    const float pi = 3.14159f;
    // Columns in order: value, decimals, zeros, sign mode, cells, expected text. Sign mode 0
    // writes a minus for negatives, 1 also writes a plus, and 2 writes no sign.
    QTest::newRow("pi") << pi << 2 << false << 0 << 7 << "3.14";
    QTest::newRow("-pi") << -pi << 2 << false << 0 << 7 << "-3.14";
    QTest::newRow("pi, sign 1") << pi << 2 << false << 1 << 7 << "+3.14";
    QTest::newRow("-pi, sign 1") << -pi << 2 << false << 1 << 7 << "-3.14";
    QTest::newRow("-pi, sign 2") << -pi << 2 << false << 2 << 7 << "3.14";
    // Zero filling counts digits, not the point: 00003.14 has seven digits for seven cells. A
    // written sign uses up one of them, so +0003.14 has six digits.
    QTest::newRow("pi, zeros") << pi << 2 << true << 0 << 7 << "00003.14";
    QTest::newRow("pi, zeros, sign 1") << pi << 2 << true << 1 << 7 << "+0003.14";
    QTest::newRow("-pi, zeros") << -pi << 2 << true << 0 << 7 << "-0003.14";
    // In mode 2 one cell stays reserved for the sign though none is written, so six digits remain.
    // Mode 7 in the next row behaves alike.
    QTest::newRow("pi, zeros, sign 2") << pi << 2 << true << 2 << 7 << "0003.14";
    QTest::newRow("-pi, zeros, other sign mode") << -pi << 2 << true << 7 << 7 << "0003.14";
    QTest::newRow("2.5 ties away from zero") << 2.5f << 0 << false << 0 << 7 << "3";
    QTest::newRow("-2.5 ties away from zero") << -2.5f << 0 << false << 0 << 7 << "-3";
    QTest::newRow("0.4") << 0.4f << 0 << false << 0 << 7 << "0";
    // 0.125 is an exact tie in binary; rounding half to even would give 0.12.
    QTest::newRow("0.125 on its decimal form") << 0.125f << 2 << false << 0 << 7 << "0.13";
    // The stored float lies slightly below 2.675, so rounding its exact value would give 2.67. The
    // expected 2.68 needs rounding on the shortest decimal form.
    QTest::newRow("2.675 on its shortest form") << 2.675f << 2 << false << 0 << 7 << "2.68";
    QTest::newRow("carry into a new digit") << 9.96f << 1 << false << 0 << 7 << "10.0";
    // The sign comes from the value before rounding, so it stays on a text of zeros. Negative zero
    // in the next row does not compare below zero and gets the plus.
    QTest::newRow("-0.001 keeps its sign") << -0.001f << 2 << false << 0 << 7 << "-0.00";
    QTest::newRow("-0 is not negative") << -0.0f << 1 << false << 1 << 7 << "+0.0";
    QTest::newRow("12345678") << 12345678.0f << 1 << false << 0 << 7 << "12345678.0";
    QTest::newRow("-12345678") << -12345678.0f << 1 << false << 0 << 7 << "-12345678.0";
    // Digits beyond the seven cells are not cut off, and zero filling still puts one zero in
    // front.
    QTest::newRow("wider than the row, zeros")
        << 12345678.0f << 1 << true << 0 << 7 << "012345678.0";
    QTest::newRow("20") << 20.0f << 0 << false << 0 << 7 << "20";
    QTest::newRow("0, zeros") << 0.0f << 0 << true << 0 << 7 << "0000000";
    QTest::newRow("one cell, zeros") << 5.0f << 0 << true << 1 << 1 << "+5";
    QTest::newRow("negative decimals as none") << 3.7f << -3 << false << 0 << 7 << "4";
    // Padding uses zeros after the shortest form 0.1, not the binary digits 0.10000000149 that the
    // float really holds.
    QTest::newRow("more decimals than the float has")
        << 0.1f << 12 << false << 0 << 7 << "0.100000000000";
    QTest::newRow("smallest float")
        << std::numeric_limits<float>::denorm_min() << 2 << false << 0 << 7 << "0.00";
    QTest::newRow("largest float") << std::numeric_limits<float>::max() << 0 << false << 0 << 7
                                   << "340282350000000000000000000000000000000";
    QTest::newRow("1e38") << 1e38f << 1 << false << 0 << 7
                          << "100000000000000000000000000000000000000.0";
    // One digit 5 and 99 zeros make the 100 decimals.
    QTest::newRow("decimals capped at 100")
        << 1.5f << 1000 << false << 0 << 7 << "1.5" + QString(99, u'0');
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity ignores decimals and zero filling but follows the sign modes; NaN gets no sign,
    // even in mode 1.
    QTest::newRow("infinity") << inf << 2 << true << 0 << 7 << "Inf";
    QTest::newRow("-infinity") << -inf << 2 << true << 0 << 7 << "-Inf";
    QTest::newRow("infinity, sign 1") << inf << 2 << false << 1 << 7 << "+Inf";
    QTest::newRow("-infinity, sign 2") << -inf << 2 << false << 2 << 7 << "Inf";
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 2 << true << 1 << 7 << "NaN";
}

void TestDisplayText::numberText() {
    QFETCH(float, value);
    QFETCH(int, decimals);
    QFETCH(bool, zeros);
    QFETCH(int, signMode);
    QFETCH(int, cells);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumberText(value, decimals, zeros, signMode, cells), expected);
}

void TestDisplayText::clockText_data() {
    QTest::addColumn<int>("pattern");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    const QDate march7(2024, 3, 7);
    const QTime morning(9, 5, 3);
    QTest::newRow("time only") << 0 << march7 << morning << "09:05:03";
    // Date and time follow each other without a separator.
    QTest::newRow("year first") << 1 << march7 << morning << "2024-03-0709:05:03";
    QTest::newRow("day first") << 2 << march7 << morning << "07-03-202409:05:03";
    QTest::newRow("month first") << 3 << march7 << morning << "03-07-202409:05:03";
    QTest::newRow("other pattern is year first") << -4 << march7 << morning << "2024-03-0709:05:03";
    QTest::newRow("two-digit fields")
        << 2 << QDate(1999, 12, 31) << QTime(23, 59, 58) << "31-12-199923:59:58";
    QTest::newRow("midnight") << 0 << march7 << QTime(0, 0, 0) << "00:00:00";
}

void TestDisplayText::clockText() {
    QFETCH(int, pattern);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(FormatClockText(pattern, date, time), expected);
}

QTEST_APPLESS_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
