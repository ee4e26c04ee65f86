/*
 * Shows log lines in a real view and finds the colour of their text from the painted pixels. Lines
 * go into a LogModel with highlight rules, and in some cases with the CRC warning on; the view is
 * grabbed as an image, Ink picks the darkest pixel of a row and Near compares it with the colour
 * wanted. This works only while the row's background is white, so both tests set the palette
 * before the view is shown.
 */
#include "log/linematcher.h"
#include "log/logmodel.h"
#include "log/uniformlistview.h"
#include "tests/support/logtext.h"

#include <QFontDatabase>
#include <QTest>

using namespace Tarvelink;

namespace {

struct Line {
    // Sent lines are shown with the prefix "Sending: " and are not checked for a CRC.
    bool sent;
    int dataType;
    QByteArray bytes;
};

// The darkest pixel of a row on the white view: a full pixel of its text.
QColor Ink(const QImage &shown, const QRect &row) {
    // Smoothed edges of letters mix with the white behind them, so the smallest sum of channels
    // comes nearest to the pure text colour. The answer is white if the row has no text.
    QColor darkest = Qt::white;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < darkest.red() + darkest.green() + darkest.blue())
                darkest = c;
        }
    return darkest;
}

// The margin of 60 allows for thin strokes that don't reach the full colour, and still tells the
// test colours apart: Green is 160 away from black in one channel.
bool Near(const QColor &a, const QColor &b) {
    return qAbs(a.red() - b.red()) < 60 && qAbs(a.green() - b.green()) < 60 &&
           qAbs(a.blue() - b.blue()) < 60;
}

// A pattern between slashes is a regular expression, any other is plain text; case is ignored in
// both, as status finds STATUS and /err\d+/ finds Err42.
HighlightRule Rule(const QString &pattern, QColor color) {
    return {LineMatcher::Pattern(pattern), color};
}

const QColor Red(255, 0, 0);
const QColor Green(0, 160, 0);
const QColor Blue(0, 0, 255);
// Taken from the model, so a new shade needs no change here as long as it stays at least 60 from
// black in some channel; otherwise the bad CRC rows would pass uncoloured.
const QColor Warning = QColor::fromRgba(LogModel::CrcWarningColor);

} // namespace

Q_DECLARE_METATYPE(Line)

class TestLineColours : public QObject {
    Q_OBJECT
private slots:
    void rowsAreDrawnInTheirColour_data();
    void rowsAreDrawnInTheirColour();
    void aSelectedRowKeepsTheSelectionColours();
};

void TestLineColours::rowsAreDrawnInTheirColour_data() {
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("crcCheck");
    QTest::addColumn<QColor>("expected");
    const QByteArray good = QByteArray::fromHex("010300000002C40B");
    // Differs from good in the last byte alone, so only the CRC can explain a different colour.
    const QByteArray bad = QByteArray::fromHex("010300000002C40C");
    const QColor text = Qt::black;
    QTest::newRow("plain text, other case")
        << Line{false, DataTypeAscii, "link STATUS 3"} << false << Red;
    QTest::newRow("no rule matches") << Line{false, DataTypeAscii, "idle"} << false << text;
    QTest::newRow("regular expression") << Line{false, DataTypeAscii, "e=Err42"} << false << Green;
    QTest::newRow("expression needs digits")
        << Line{false, DataTypeAscii, "e=Err"} << false << text;
    QTest::newRow("first matching rule wins")
        << Line{false, DataTypeAscii, "status err7"} << false << Red;
    // The pattern is tested against the text shown, not the bytes.
    QTest::newRow("hex shown") << Line{false, DataTypeHex, "AB"} << false << Blue;
    QTest::newRow("hex bytes are not their characters")
        << Line{false, DataTypeHex, "ab"} << false << text;
    QTest::newRow("prefix is shown text") << Line{true, DataTypeAscii, "x"} << false << Blue;
    QTest::newRow("good CRC") << Line{false, DataTypeHex, good} << true << text;
    QTest::newRow("bad CRC") << Line{false, DataTypeHex, bad} << true << Warning;
    QTest::newRow("bad CRC, check off") << Line{false, DataTypeHex, bad} << false << text;
    QTest::newRow("too short for a CRC")
        << Line{false, DataTypeHex, QByteArray::fromHex("0103")} << true << Warning;
    QTest::newRow("sent lines are not checked") << Line{true, DataTypeHex, bad} << true << text;
    QTest::newRow("warning before highlight")
        << Line{false, DataTypeAscii, "STATUS" + bad} << true << Warning;
}

// Black text on white, in a view as the log's: each row's ink is its colour.
void TestLineColours::rowsAreDrawnInTheirColour() {
    QFETCH(Line, line);
    QFETCH(bool, crcCheck);
    QFETCH(QColor, expected);
    LogModel log;
    log.appendNote("port opened", 0);
    log.append(line.sent, line.dataType, line.bytes);
    log.setHighlights(
        {Rule(QStringLiteral("status"), Red), Rule(QStringLiteral("/err\\d+/"), Green),
         Rule(QStringLiteral("41 42"), Blue), Rule(QStringLiteral("Sending: x"), Blue)});
    log.setCrcWarning(crcCheck);
    UniformListView view;
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    view.setPalette(palette);
    view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view.setModel(&log);
    view.resize(400, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // visualRect counts from the viewport's corner, so the viewport is grabbed and not the whole
    // view with its frame.
    const QImage shown = view.viewport()->grab().toImage();
    const QColor ink = Ink(shown, view.visualRect(log.index(1)));
    QVERIFY2(Near(ink, expected), qPrintable(ink.name() + " for " + expected.name()));
    // A note of the program's own is never checked nor highlighted.
    QVERIFY(Near(Ink(shown, view.visualRect(log.index(0))), Qt::black));
}

void TestLineColours::aSelectedRowKeepsTheSelectionColours() {
    LogModel log;
    AppendShown(log, "Received: STATUS");
    log.setHighlights({Rule(QStringLiteral("status"), Red)});
    UniformListView view;
    QPalette palette = view.palette();
    // The selected row must keep a white background too, or Ink could return the highlight colour
    // in place of the text's.
    palette.setColor(QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    view.setPalette(palette);
    view.setModel(&log);
    view.resize(300, 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(Near(Ink(view.viewport()->grab().toImage(), view.visualRect(log.index(0))), Red));
    view.selectRow(0);
    QVERIFY(Near(Ink(view.viewport()->grab().toImage(), view.visualRect(log.index(0))), Qt::black));
    // New rules repaint the rows already laid out.
    view.clearSelection();
    // The ^ holds at "Received: ", since rules see the line with its prefix.
    log.setHighlights({Rule(QStringLiteral("/^received/"), Green)});
    QVERIFY(Near(Ink(view.viewport()->grab().toImage(), view.visualRect(log.index(0))), Green));
}

QTEST_MAIN(TestLineColours)
#include "tst_linecolours.moc"
