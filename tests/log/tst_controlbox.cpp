#include "log/controlbox.h"
#include "log/logmodel.h"

#include <QTest>

#include <set>

using namespace Tarvelink;

namespace {

// The dots as rows of '#' and '.', one string a row.
QStringList Picture(const std::vector<QPoint> &dots, int width, int height) {
    QStringList rows(height, QString(width, QLatin1Char('.')));
    for (const QPoint &dot : dots)
        rows[dot.y()][dot.x()] = QLatin1Char('#');
    return rows;
}

// Every code the view draws as a box: C0, DEL and the five bytes that
// Windows-1252 leaves undefined.
QList<int> BoxedBytes() {
    QList<int> codes;
    for (int c = 0; c < 0x20; ++c)
        codes << c;
    codes << 0x7F << 0x81 << 0x8D << 0x8F << 0x90 << 0x9D;
    return codes;
}

} // namespace

class TestControlBox : public QObject {
    Q_OBJECT
private slots:
    void boxOfCarriageReturn();
    void everyBoxedByteHasABoxOfItsOwn();
    void boxedCodes_data();
    void boxedCodes();
    void contentWidthKeepsTheFractions();
};

void TestControlBox::boxOfCarriageReturn() {
    // A 0 over a D in a frame, in a cell of 8 by 17.
    const QStringList expected = {"........", "#######.", "#.....#.", "#.###.#.", "#.#.#.#.",
                                  "#.#.#.#.", "#.#.#.#.", "#.###.#.", "#.....#.", "#.##..#.",
                                  "#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.##..#.", "#.....#.",
                                  "#######.", "........"};
    QCOMPARE(Picture(ControlBoxDots(0x0D, 8, 17), 8, 17), expected);
    // A short row keeps the frame and loses the padding.
    const QStringList small = Picture(ControlBoxDots(0x0D, 7, 13), 7, 13);
    QCOMPARE(small.first(), QStringLiteral("#######"));
    QCOMPARE(small[1], QStringLiteral("#.###.#"));
    QCOMPARE(small[11], QStringLiteral("#######"));
    QCOMPARE(small.last(), QStringLiteral("......."));
}

void TestControlBox::everyBoxedByteHasABoxOfItsOwn() {
    std::set<QStringList> seen;
    for (const int code : BoxedBytes()) {
        const std::vector<QPoint> dots = ControlBoxDots(code, 8, 17);
        for (const QPoint &dot : dots)
            QVERIFY(QRect(0, 0, 8, 17).contains(dot));
        QVERIFY2(seen.insert(Picture(dots, 8, 17)).second, qPrintable(QString::number(code, 16)));
    }
}

void TestControlBox::boxedCodes_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("code");
    for (const int code : BoxedBytes())
        QTest::newRow(qPrintable(QString::number(code, 16))) << code << code;
    QTest::newRow("A") << int('A') << -1;
    QTest::newRow("space") << 0x20 << -1;
    QTest::newRow("euro sign") << 0x80 << -1;
    QTest::newRow("e acute") << 0xE9 << -1;
    QTest::newRow("A0") << 0xA0 << -1;
}

// As the log shows a byte, the view boxes exactly the codes it should.
void TestControlBox::boxedCodes() {
    QFETCH(int, byte);
    QFETCH(int, code);
    QCOMPARE(BoxedCode(LogModel::DisplayChar(quint8(byte))), code);
}

void TestControlBox::contentWidthKeepsTheFractions() {
    QCOMPARE(ContentWidth(3000, 7.8, 4), 23408);
    QCOMPARE(ContentWidth(0, 7.8, 4), 8);
    QCOMPARE(ContentWidth(10, 8.0, 4), 88);
}

QTEST_GUILESS_MAIN(TestControlBox)
#include "tst_controlbox.moc"
