/*
 * Checks the arithmetic that places digit cells and builds the frame, without painting anything.
 * CellWidth, CellSpacing and CellCount are tested alone, then LayoutCells, whose cells show the
 * same width and spacing put together. FramePolygons is compared point by point for one frame,
 * then for the effect of styles, zero or negative sizes and extreme widths. Values near the 32-bit
 * limits must saturate instead of wrapping, and cell counts that cannot be held must throw.
 */
#include "ledcontrol/ledlayout.h"
#include "platform/core/errors.h"

#include <QTest>
#include <limits>

using namespace Tarvelink;

namespace {

constexpr qint32 Max32 = std::numeric_limits<qint32>::max();
constexpr qint32 Min32 = std::numeric_limits<qint32>::min();

QList<qint32> Lefts(const std::vector<DigitCell> &cells) {
    QList<qint32> lefts;
    for (const DigitCell &cell : cells)
        lefts.append(cell.Left);
    return lefts;
}

using Points = std::array<QPoint, 6>;

} // namespace

class TestLedLayout : public QObject {
    Q_OBJECT

private slots:
    void cellWidth_data() {
        QTest::addColumn<qint32>("ledSize");
        QTest::addColumn<qint32>("width");
        // The rows agree with four sevenths of the size, rounded to the nearest integer, plus one:
        // 60 gives 34.28, so 34 and then 35. The largest size shows the rounding: 1227133512.57
        // goes up to 1227133513, plus one.
        QTest::newRow("60") << 60 << 35;
        QTest::newRow("25") << 25 << 15;
        QTest::newRow("7") << 7 << 5;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("negative") << -60 << -33;
        // The 32-bit product would wrap; the width keeps growing instead.
        QTest::newRow("largest") << Max32 << 1227133514;
        QTest::newRow("smallest") << Min32 << -1227133512;
    }
    void cellWidth() {
        QFETCH(qint32, ledSize);
        QFETCH(qint32, width);
        QCOMPARE(CellWidth(ledSize), width);
    }

    void cellSpacing_data() {
        QTest::addColumn<qint32>("width");
        QTest::addColumn<qint32>("adjustMode");
        QTest::addColumn<qint32>("hSpace");
        QTest::addColumn<qint32>("spacing");
        // With adjust mode 0 the spacing is two fifths of the width, 35 * 2 / 5 = 14. The HSpace
        // of 99 is there to show that it is ignored; a nonzero mode returns HSpace unchanged.
        QTest::newRow("derived from 35") << 35 << 0 << 99 << 14;
        QTest::newRow("derived from 15") << 15 << 0 << 99 << 6;
        QTest::newRow("derived from 45") << 45 << 0 << 99 << 18;
        QTest::newRow("manual") << 35 << 1 << 3 << 3;
        QTest::newRow("loaded adjust 7 acts as manual") << 35 << 7 << 0 << 0;
    }
    void cellSpacing() {
        QFETCH(qint32, width);
        QFETCH(qint32, adjustMode);
        QFETCH(qint32, hSpace);
        QFETCH(qint32, spacing);
        QCOMPARE(CellSpacing(width, adjustMode, hSpace), spacing);
    }

    void cellCount_data() {
        QTest::addColumn<qint32>("mode");
        QTest::addColumn<qint32>("timePatten");
        QTest::addColumn<qint32>("count");
        // A clock ignores the configured 9 cells. Pattern 0 takes six; every other pattern tested,
        // even -4, takes 16, which equals ten date characters plus six time digits. The remaining
        // modes use the configured count.
        QTest::newRow("clock, time only") << 0 << 0 << 6;
        QTest::newRow("clock with date 1") << 0 << 1 << 16;
        QTest::newRow("clock with date 3") << 0 << 3 << 16;
        QTest::newRow("clock, other pattern") << 0 << -4 << 16;
        QTest::newRow("number") << 1 << 1 << 9;
        QTest::newRow("text") << 2 << 0 << 9;
    }
    void cellCount() {
        QFETCH(qint32, mode);
        QFETCH(qint32, timePatten);
        QFETCH(qint32, count);
        QCOMPARE(CellCount(mode, timePatten, 9), count);
    }

    void layoutCells_data() {
        QTest::addColumn<qint32>("adjustMode");
        QTest::addColumn<qint32>("hSpace");
        QTest::addColumn<qint32>("plusMinuMode");
        QTest::addColumn<QList<qint32>>("lefts");
        // The step from cell to cell is width plus spacing, 35 + 14 = 49, hence 10, 59, 108. Sign
        // mode 2 moves the whole row one step right and still returns three cells.
        QTest::newRow("derived spacing") << 0 << 99 << 0 << QList<qint32>{10, 59, 108};
        QTest::newRow("sign slot left free") << 0 << 99 << 2 << QList<qint32>{59, 108, 157};
        QTest::newRow("sign mode 1 takes no slot") << 0 << 99 << 1 << QList<qint32>{10, 59, 108};
        QTest::newRow("manual spacing") << 1 << 14 << 0 << QList<qint32>{10, 59, 108};
        QTest::newRow("cells touch") << 1 << 0 << 0 << QList<qint32>{10, 45, 80};
    }
    void layoutCells() {
        QFETCH(qint32, adjustMode);
        QFETCH(qint32, hSpace);
        QFETCH(qint32, plusMinuMode);
        QFETCH(QList<qint32>, lefts);
        // Position and size are not set, so the expected left and top of 10, width 35 and height
        // 60 depend on the defaults of CellLayout.
        CellLayout layout;
        layout.Mode = 1;
        layout.LEDBitNum = 3;
        layout.AdjustMode = adjustMode;
        layout.HSpace = hSpace;
        layout.PlusMinuMode = plusMinuMode;
        const auto cells = LayoutCells(layout);
        QCOMPARE(Lefts(cells), lefts);
        for (const DigitCell &cell : cells) {
            QCOMPARE(cell.Top, 10);
            QCOMPARE(cell.Width, 35);
            QCOMPARE(cell.Height, 60);
        }
    }

    void layoutRefusesCountsItCannotHold_data() {
        QTest::addColumn<qint32>("count");
        QTest::newRow("negative") << -3;
        // The limit itself is allowed; the saturation test below lays out exactly MaxCellCount
        // cells.
        QTest::newRow("above the limit") << MaxCellCount + 1;
        QTest::newRow("huge") << Max32;
    }
    void layoutRefusesCountsItCannotHold() {
        QFETCH(qint32, count);
        CellLayout layout;
        layout.LEDBitNum = count;
        QVERIFY_THROWS_EXCEPTION(Error, LayoutCells(layout));
    }

    // Zero is a valid count, not an error like a negative one.
    void layoutOfNoCellsIsEmpty() {
        CellLayout layout;
        layout.LEDBitNum = 0;
        QVERIFY(LayoutCells(layout).empty());
    }

    void layoutSaturatesHugeGeometry() {
        CellLayout layout;
        layout.LEDBitNum = MaxCellCount;
        layout.LedSize = Max32;
        layout.LedPosX = Max32 - 5;
        layout.HSpace = Max32;
        layout.PlusMinuMode = 2;
        const auto cells = LayoutCells(layout);
        // The last cell lies far beyond the range, so its Left must stop at the maximum; a wrapped
        // sum could land on the other side of the picture.
        QCOMPARE(cells.back().Left, Max32);
        layout.LedPosX = Min32;
        // The negative size gives a negative width, so cells step left from the minimum and must
        // stay there.
        layout.LedSize = Min32;
        layout.HSpace = 0;
        QCOMPARE(LayoutCells(layout).back().Left, Min32);
    }

    void defaultFrame() {
        const FrameColors colors{1, 2, 3};
        // The arguments after the size are outer bevel 2, band 1, inner bevel 3, then inner style
        // before outer style. Edges therefore lie at 0, 2, 3 and 6 from the border, as the points
        // below show.
        const auto pieces = FramePolygons(320, 69, 2, 1, 3, 2, 1, colors);
        // Pieces come in pairs of L-shaped halves: band, outer bevel, inner bevel. Band and outer
        // bevel start with the top-left half, the inner bevel with the bottom-right one. Sunken
        // means its bottom-right half is light, colour 2, and its top-left half shadow, colour 3.
        const std::vector<FramePiece> expected{
            {Points{{{2, 2}, {318, 2}, {317, 3}, {3, 3}, {3, 66}, {2, 67}}}, 1},
            {Points{{{2, 67}, {318, 67}, {318, 2}, {317, 3}, {317, 66}, {3, 66}}}, 1},
            {Points{{{0, 0}, {320, 0}, {318, 2}, {2, 2}, {2, 67}, {0, 69}}}, 2},
            {Points{{{0, 69}, {320, 69}, {320, 0}, {318, 2}, {318, 67}, {2, 67}}}, 3},
            {Points{{{3, 66}, {317, 66}, {317, 3}, {314, 6}, {314, 63}, {6, 63}}}, 2},
            {Points{{{3, 3}, {317, 3}, {314, 6}, {6, 6}, {6, 63}, {3, 66}}}, 3},
        };
        QCOMPARE(pieces.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(pieces[i].points, expected[i].points);
            QCOMPARE(pieces[i].color, expected[i].color);
        }
    }

    void frameStyles_data() {
        QTest::addColumn<qint32>("outStyle");
        QTest::addColumn<qint32>("inStyle");
        QTest::addColumn<QList<WinColor>>("colors");
        // Band 1, light 2, shadow 3.
        QTest::newRow("raised out, sunken in") << 1 << 2 << QList<WinColor>{1, 1, 2, 3, 2, 3};
        QTest::newRow("sunken out, raised in") << 2 << 1 << QList<WinColor>{1, 1, 3, 2, 3, 2};
        QTest::newRow("both raised") << 1 << 1 << QList<WinColor>{1, 1, 2, 3, 3, 2};
        // A style other than 1 or 2 leaves out both halves of that bevel, so the list gets
        // shorter: four pieces, or two when neither bevel is drawn.
        QTest::newRow("no outer bevel") << 0 << 2 << QList<WinColor>{1, 1, 2, 3};
        QTest::newRow("no inner bevel") << 1 << 3 << QList<WinColor>{1, 1, 2, 3};
        QTest::newRow("neither") << -1 << 0 << QList<WinColor>{1, 1};
    }
    void frameStyles() {
        QFETCH(qint32, outStyle);
        QFETCH(qint32, inStyle);
        QFETCH(QList<WinColor>, colors);
        QList<WinColor> drawn;
        for (const FramePiece &piece :
             FramePolygons(100, 40, 2, 1, 3, inStyle, outStyle, {1, 2, 3}))
            drawn.append(piece.color);
        QCOMPARE(drawn, colors);
    }

    void frameWithoutOuterWidthStartsAtTheEdge() {
        // Width 0 does not remove the outer pieces as a style does. They stay in the list with
        // their inner corners on the picture's edge, so the indexes of later pieces do not move.
        const auto pieces = FramePolygons(100, 40, 0, 1, 3, 2, 1, {});
        QCOMPARE(pieces[0].points[0], QPoint(0, 0));
        QCOMPARE(pieces[2].points[2], QPoint(100, 0));
        QCOMPARE(pieces[2].points[3], QPoint(0, 0));
    }

    void frameTakesTheHeightAsItsAbsoluteValue() {
        // A height of -40 must give the same pieces as 40, both points and colours.
        QCOMPARE(FramePolygons(100, -40, 2, 1, 3, 2, 1, {}),
                 FramePolygons(100, 40, 2, 1, 3, 2, 1, {}));
    }

    void frameSaturatesHugeWidths() {
        const auto pieces = FramePolygons(320, 69, Max32, Max32, Max32, 2, 1, {});
        QCOMPARE(pieces.size(), size_t(6));
        // This point is the inner corner, the sum of all three widths (6, 6 in the default frame),
        // so it is where an addition would overflow first.
        QCOMPARE(pieces[5].points[3], QPoint(Max32, Max32));
        const auto negative = FramePolygons(320, 69, Min32, Min32, Min32, 2, 1, {});
        QCOMPARE(negative[5].points[3], QPoint(Min32, Min32));
    }
};

QTEST_GUILESS_MAIN(TestLedLayout)
#include "tst_ledlayout.moc"
