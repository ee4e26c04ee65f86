/*
 * Checks how a row of digit cells is painted: where points, colons and sign bars lie, in which
 * order the text is walked, and what colours end up on the surface. Most tests switch a
 * DrawingSurface to recording and compare its list of operations. The walk is compared with
 * operations replayed from a short script, the rectangles with worked numbers. The last test
 * leaves recording off and looks at pixels. The cells come from DefaultCells, so the expected
 * coordinates depend on its 35 x 60 cells at a pitch of 49 from (10, 10).
 */
#include "geometryfixture.h"
#include "ledcontrol/digitrow.h"
#include "ledcontrol/glyphs.h"
#include "ledcontrol/ledstyle.h"
#include "ledcontrol/segments.h"

#include <QTest>

using namespace Tarvelink;

// These let Rect and LedStyle travel through the data tables of Qt Test. The macro has to stand at
// global scope, outside the namespaces.
Q_DECLARE_METATYPE(Tarvelink::Rect)
Q_DECLARE_METATYPE(Tarvelink::LedStyle)

namespace {

// A WinColor keeps red in its lowest byte, so 0x00FFFF is yellow and 0xFF0000 below is blue, as
// the pixel test at the end expects.
constexpr WinColor Lit = 0x00FFFF;
constexpr WinColor Off = 0xFF0000;

// Type 1 draws bevelled segments and type 0 hexagonal ones. Lit and unlit colours differ here; a
// test gets the dark flash phase by setting LitColor equal to LedOffColor. Fields not set here
// keep the defaults of LedStyle.
LedStyle Style(int ledType = 1, int adjust = 1) {
    LedStyle style;
    style.LedType = ledType;
    style.AdjustMode = adjust;
    style.LitColor = Lit;
    style.LedOffColor = Off;
    return style;
}

using Ops = std::vector<DrawingSurface::Op>;

// What the walk should paint, step by step: "5@6" a glyph in cell 6 ("_" a
// blank), ".@5" or ":@5" a point or colon after cell 5, "sign" the indicator.
Ops ExpectedOps(const QString &script, std::vector<DigitCell> cells, const LedStyle &style) {
    // Replays the script on a surface of the same size as the one in textWalk, so the two
    // operation lists can be compared entry by entry. The cells are a copy, so drawing here cannot
    // change the caller's row.
    DrawingSurface surface(QSize(400, 80));
    surface.setRecording(true);
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        // Tested first because this step has no cell number, and the parsing below would misread
        // it.
        if (step == u"sign") {
            DrawSignIndicator(surface, cells, style);
            continue;
        }
        const QChar c = step[0] == u'_' ? QChar(u' ') : step[0];
        // Skips the character and the @ sign: "5@6" draws the glyph 5 in cell 6, and ".@5" a point
        // after cell 5.
        const int cell = step.mid(2).toInt();
        if (c == u'.' || c == u':')
            DrawPointOrColon(surface, cells, cell, c, style);
        else
            DrawGlyph(surface, cells[size_t(cell)], QString(c), style);
    }
    return surface.ops();
}

// The part of a recorded rectangle the tests care about. The defaulted comparison lets whole lists
// be compared with QCOMPARE.
struct Painted {
    Rect rect;
    WinColor color;
    friend bool operator==(const Painted &, const Painted &) = default;
};

// Operations of other kinds are dropped, so a test that must rule them out also compares the size
// of the full list.
std::vector<Painted> Rectangles(const Ops &ops) {
    std::vector<Painted> painted;
    for (const DrawingSurface::Op &op : ops) {
        if (op.kind == DrawingSurface::Op::Kind::Rectangle) {
            if (op.foreColor != op.fillColor)
                qWarning("rectangle with outline %x and fill %x", op.foreColor, op.fillColor);
            painted.push_back({op.rect, op.fillColor});
        }
    }
    return painted;
}

} // namespace

class TestDigitRow : public QObject {
    Q_OBJECT

private slots:
    void workedRectangles_data();
    void workedRectangles();
    void textWalk_data();
    void textWalk();
    void emptyCellArrayPaintsNothing();
    void pointsAndColonsUseLitColor();
    void signIndicator_data();
    void signIndicator();
    void renderedRowMatchesOutlines_data();
    void renderedRowMatchesOutlines();
};

// The rectangles are given as left, top, right, bottom around cell 0, which spans x 10 to 45 and y
// 10 to 70. The next cell starts at 59, so the hexagon point, 47 to 57, is centred in the gap at
// 52, while the bevel point is centred at 50.
void TestDigitRow::workedRectangles_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<LedStyle>("style");
    QTest::addColumn<QList<Rect>>("expected");
    QTest::newRow("point, bevel") << "." << Style(1) << QList<Rect>{{45, 59, 55, 69}};
    QTest::newRow("colon, bevel") << ":" << Style(1)
                                  << QList<Rect>{{45, 25, 55, 35}, {45, 45, 55, 55}};
    QTest::newRow("point, hexagon") << "." << Style(0) << QList<Rect>{{47, 59, 57, 69}};
    QTest::newRow("point, bevel, adjust off")
        << "." << Style(1, 0) << QList<Rect>{{47, 61, 53, 67}};
    LedStyle odd = Style(0);
    odd.DecimalSize = 7; // half 3.5 unrounded: x = nearest(46.5), y = nearest(63.5)
    odd.DecimalPosX = -2;
    odd.DecimalPosY = 3;
    // The hexagon centre (52, 64) moves by the offsets to (50, 67). Less half the size that is
    // 46.5 and 63.5, and both ties go to the even number, 46 and 64. Adding the size 7 gives 53
    // and 71. Rounding the half size first would shift the result.
    QTest::newRow("point, odd size and offsets") << "." << odd << QList<Rect>{{46, 64, 53, 71}};
    // The order is upright bar, crossbar, minus. The first two cross at (28, 24) to form the plus,
    // and the minus lies below in the same columns as the crossbar.
    QTest::newRow("sign bars") << "sign" << Style(1)
                               << QList<Rect>{{24, 14, 32, 34}, {18, 20, 38, 28}, {18, 55, 38, 63}};
}

void TestDigitRow::workedRectangles() {
    QFETCH(QString, item);
    QFETCH(LedStyle, style);
    QFETCH(QList<Rect>, expected);
    const std::vector<DigitCell> cells = DefaultCells(7);
    QList<Rect> actual;
    if (item == u".") {
        actual = {PointRect(cells, 0, style)};
    } else if (item == u":") {
        const auto colon = ColonRects(cells, 0, style);
        actual = {colon.begin(), colon.end()};
    } else {
        const auto bars = SignBars(cells, style);
        actual = {bars.begin(), bars.end()};
    }
    QCOMPARE(actual, expected);
}

// The script lists the paint steps from right to left, as the walk takes them. The column chars
// holds what the cells contain afterwards, from left to right, with a blank for an unused cell.
void TestDigitRow::textWalk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cellCount");
    QTest::addColumn<LedStyle>("style");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("chars");
    const LedStyle bevel = Style(1);
    // The 5 takes cell 6. The point takes no cell of its own and goes after cell 5, the next one
    // to be filled, so it sits between the 2 and the 5. The three cells left over are painted as
    // blanks.
    QTest::newRow("-12.5") << "-12.5" << 7 << bevel << "5@6 .@5 2@5 1@4 -@3 _@2 _@1 _@0"
                           << "   -125";
    // A character without a glyph is skipped and uses up no cell, so the 1 lands directly beside
    // the 2.
    QTest::newRow("1?2") << "1?2" << 7 << bevel << "2@6 1@5 _@4 _@3 _@2 _@1 _@0"
                         << "     12";
    // The point is met before any digit, while cell 6 is still free, so it goes after the last
    // cell.
    QTest::newRow("5.") << "5." << 7 << bevel << ".@6 5@6 _@5 _@4 _@3 _@2 _@1 _@0"
                        << "      5";
    // Nine characters meet seven cells. The walk starts at the right, so the leading A and B are
    // the ones lost.
    QTest::newRow("ABCDEFGHJ") << "ABCDEFGHJ" << 7 << bevel << "J@6 H@5 G@4 F@3 E@2 D@1 C@0"
                               << "CDEFGHJ";
    QTest::newRow("12:34:56") << "12:34:56" << 6 << Style(0) << "6@5 5@4 :@3 4@3 3@2 :@1 2@1 1@0"
                              << "123456";
    QTest::newRow("empty") << "" << 7 << bevel << "_@6 _@5 _@4 _@3 _@2 _@1 _@0"
                           << "       ";
    // Two points in a row do not advance the cell, so both are painted at the same place.
    QTest::newRow("1..2") << "1..2" << 7 << bevel << "2@6 .@5 .@5 1@5 _@4 _@3 _@2 _@1 _@0"
                          << "     12";
    // The 3 and the 2 fill both cells. The point would belong after cell -1, which does not exist,
    // so it is dropped along with the 1.
    QTest::newRow("point left of the row is lost") << "1.23" << 2 << bevel << "3@1 2@0"
                                                   << "23";
    LedStyle signed_ = Style(1);
    signed_.Mode = 1;
    signed_.PlusMinuMode = 2;
    signed_.Value = -3;
    // The sign comes last, after the blanks, because it is painted over cell 0, which the walk has
    // just filled.
    QTest::newRow("sign for -3") << "3" << 3 << signed_ << "3@2 _@1 _@0 sign"
                                 << "  3";
    signed_.Value = 0;
    QTest::newRow("sign for 0") << "0" << 3 << signed_ << "0@2 _@1 _@0 sign"
                                << "  0";
    LedStyle dark = signed_;
    dark.LitColor = dark.LedOffColor;
    // With equal lit and unlit colours the walk stays the same: the point and the sign are still
    // among its steps, and the cells still receive their characters.
    QTest::newRow("dark flash phase") << "8.8" << 3 << dark << "8@2 .@1 8@1 _@0 sign"
                                      << " 88";
    // PlusMinuMode and Value stay as they were, so the missing sign in this row and the clock row
    // below comes from Mode alone.
    LedStyle text = signed_;
    text.Mode = 2;
    QTest::newRow("no sign in text mode") << "0" << 3 << text << "0@2 _@1 _@0"
                                          << "  0";
    LedStyle clock = signed_;
    clock.Mode = 0;
    QTest::newRow("no sign in clock mode") << "0" << 3 << clock << "0@2 _@1 _@0"
                                           << "  0";
}

void TestDigitRow::textWalk() {
    QFETCH(QString, text);
    QFETCH(int, cellCount);
    QFETCH(LedStyle, style);
    QFETCH(QString, script);
    QFETCH(QString, chars);
    std::vector<DigitCell> cells = DefaultCells(cellCount);
    DrawingSurface surface(QSize(400, 80));
    surface.setRecording(true);
    DrawTextRow(surface, cells, text, style);
    // The expected list is made with the same drawing functions, so this checks the order of steps
    // and the choice of cells, not the shapes. The rectangle and pixel tests cover those.
    QCOMPARE(surface.ops(), ExpectedOps(script, cells, style));
    QString written;
    for (const DigitCell &cell : cells)
        written += cell.Char;
    // DrawTextRow writes each character into its cell as it goes. Comparing them finds a stale or
    // missing Char that the painted operations would not show.
    QCOMPARE(written, chars);
}

void TestDigitRow::emptyCellArrayPaintsNothing() {
    LedStyle style = Style(1);
    style.Mode = 1;
    style.PlusMinuMode = 2;
    std::vector<DigitCell> none;
    DrawingSurface surface(QSize(100, 80));
    surface.setRecording(true);
    DrawTextRow(surface, none, QStringLiteral("1.2"), style);
    // The sign is switched on in the style, and the point below asks for cell 0, yet there is no
    // cell to take a position from. Each call has to return before it reads one.
    DrawSignIndicator(surface, none, style);
    DrawPointOrColon(surface, none, 0, u'.', style);
    QVERIFY(surface.ops().empty());
}

void TestDigitRow::pointsAndColonsUseLitColor() {
    const std::vector<DigitCell> cells = DefaultCells(7);
    const LedStyle style = Style(1);
    DrawingSurface surface(QSize(400, 80));
    surface.setRecording(true);
    DrawPointOrColon(surface, cells, 2, u':', style);
    DrawPointOrColon(surface, cells, 3, u'.', style);
    // Neither a point nor a colon, so it must paint nothing.
    DrawPointOrColon(surface, cells, 3, u'x', style);
    const auto colon = ColonRects(cells, 2, style);
    const std::vector<Painted> expected = {
        {colon[0], Lit}, {colon[1], Lit}, {PointRect(cells, 3, style), Lit}};
    QCOMPARE(Rectangles(surface.ops()), expected);
    // Two rectangles for the colon and one for the point. The count over all operations shows that
    // the x added none and that nothing other than rectangles was recorded.
    QCOMPARE(surface.ops().size(), size_t(3));
}

// The letters in litBars name the bars that light up: V and P together make the plus, M is the
// minus. Zero counts as positive.
void TestDigitRow::signIndicator_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("litBars");
    QTest::newRow("-3 lights the minus") << -3.0f << false << "M";
    QTest::newRow("0 lights the plus") << 0.0f << false << "VP";
    QTest::newRow("2.5 lights the plus") << 2.5f << false << "VP";
    QTest::newRow("dark phase, unlit only") << -3.0f << true << "";
}

void TestDigitRow::signIndicator() {
    QFETCH(float, value);
    QFETCH(bool, dark);
    QFETCH(QString, litBars);
    LedStyle style = Style(1);
    style.Value = value;
    if (dark)
        style.LitColor = style.LedOffColor;
    // The worked numbers from the sign bars row, written out so that this test does not lean on
    // SignBars.
    const Rect V{24, 14, 32, 34}, P{18, 20, 38, 28}, M{18, 55, 38, 63};
    // The three bars are first painted unlit, then the lit ones are painted over them. So -3 gives
    // four rectangles, 0 gives five, and the dark phase stops after the first three.
    std::vector<Painted> expected = {{V, Off}, {P, Off}, {M, Off}};
    for (QChar bar : litBars)
        expected.push_back({bar == u'V' ? V : bar == u'P' ? P : M, Lit});
    DrawingSurface surface(QSize(400, 80));
    surface.setRecording(true);
    DrawSignIndicator(surface, DefaultCells(7), style);
    QCOMPARE(Rectangles(surface.ops()), expected);
    QCOMPARE(surface.ops().size(), expected.size());
}

void TestDigitRow::renderedRowMatchesOutlines_data() {
    QTest::addColumn<int>("ledType");
    QTest::addColumn<bool>("italic");
    QTest::newRow("bevel") << 1 << false;
    QTest::newRow("upright hexagon") << 0 << false;
    QTest::newRow("slanted hexagon") << 0 << true;
}

// The default control's row on its white surface: every bar shows its colour
// at its middle, the space between bars and cells stays white.
void TestDigitRow::renderedRowMatchesOutlines() {
    QFETCH(int, ledType);
    QFETCH(bool, italic);
    LedStyle style = Style(ledType);
    style.Italic = italic;
    std::vector<DigitCell> cells = DefaultCells(7);
    DrawingSurface surface(QSize(320, 69));
    surface.setBackColor(0xFFFFFF);
    surface.Clear();
    // Seven characters with a glyph each and no points fill the seven cells exactly, so text[i]
    // stands in cell i.
    const QString text = QStringLiteral("qelvora");
    DrawTextRow(surface, cells, text, style);
    const QRgb white = qRgb(255, 255, 255), yellow = qRgb(255, 255, 0), blue = qRgb(0, 0, 255);
    // The surface is the control's 4800 x 1035 twips: the last cell is cut at x = 320.
    const auto at = [&](int x, int y) { return x < 320 ? surface.pixel(x, y).rgb() : white; };
    for (int i = 0; i < 7; ++i) {
        const GlyphRow *row = nullptr;
        for (const GlyphRow &candidate : GlyphTable())
            if (candidate.chars.contains(text[i]))
                row = &candidate;
        QVERIFY(row);
        const Rect cell = cells[size_t(i)].rect();
        for (QChar name : QStringLiteral("abcdefg")) {
            const SegmentPolygon p = ledType ? BevelSegment(cell, name.toLatin1(), style)
                                             : HexSegment(cell, name.toLatin1(), style);
            // A segment has six corners, and their average is a point inside the bar, away from
            // edges where rounding could pick a neighbouring colour.
            QPoint sum;
            for (const QPoint &corner : p)
                sum += corner;
            const QPoint middle(qRound(sum.x() / 6.0), qRound(sum.y() / 6.0));
            // The last cell runs from x = 304 to 339, so part of its bars lie beyond the 320
            // pixels of the surface and have no pixel to compare.
            if (middle.x() >= 320)
                continue;
            // Unlit bars are painted as well, in blue, so each bar is checked whether or not the
            // glyph lights it.
            const QRgb expected = row->lit.contains(name) ? yellow : blue;
            QVERIFY2(at(middle.x(), middle.y()) == expected,
                     qPrintable(QStringLiteral("cell %1 bar %2 at %3,%4")
                                    .arg(i)
                                    .arg(name)
                                    .arg(middle.x())
                                    .arg(middle.y())));
        }
        const int left = cells[size_t(i)].Left;
        // Inside the upper and lower loops of the digit, and in the gap after the cell.
        QCOMPARE(at(left + 17, 27), white);
        QCOMPARE(at(left + 17, 52), white);
        // For cell 0 this is x = 52, the middle of the gap from 45 to 59. For the last cell all
        // three positions lie past the right edge, where the helper answers white without reading
        // a pixel.
        QCOMPARE(at(left + 42, 40), white);
    }
}

QTEST_MAIN(TestDigitRow)
#include "tst_digitrow.moc"
