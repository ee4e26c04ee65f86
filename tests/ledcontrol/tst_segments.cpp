/*
 * Checks the points of the eight segments of an LED digit, drawn as bevelled bars, upright
 * hexagons or slanted hexagons. Literal points for one cell fix the results; the table tests then
 * rebuild the expected points from a few whole numbers per row, which covers other cell sizes and
 * settings. The remaining tests take one rule each, such as rounding, settings that are ignored,
 * turning about a pivot, pinning at the ends of the 32-bit range, and what a draw call records.
 * The tests share no state, so their order does not matter.
 */
#include "geometryfixture.h"
#include "ledcontrol/ledstyle.h"
#include "ledcontrol/segments.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace Tarvelink;

Q_DECLARE_METATYPE(Tarvelink::Rect)

namespace {

// The letters run anticlockwise from the top bar: b and c are the left side, d the bottom, e the
// lower right and f the upper right, then g the middle bar and + the upright one. The expected
// lists of both table tests follow this order, as they are matched by index.
const char Names[] = "abcdefg+";
// Left, top, right and bottom, so the cell is 35 wide and H, the height the tables work from, is
// 60.
const Rect DefaultCell{10, 10, 45, 70};

// A kind other than bevel or slanted, a misspelt one too, gives upright hexagons. Everything not
// set here keeps the LedStyle default, and the worked rows rely on that: their points are those of
// AdjustMode on, width 8 and separation 2.
LedStyle StyleFor(const QString &kind) {
    LedStyle style;
    style.LedType = kind == u"bevel" ? 1 : 0;
    style.Italic = kind == u"slanted";
    return style;
}

SegmentPolygon Segment(const Rect &cell, char name, const LedStyle &style) {
    return style.LedType != 0 ? BevelSegment(cell, name, style) : HexSegment(cell, name, style);
}

// A level hexagon of length d and half thickness h, from its left tip (x, y) clockwise on screen,
// with y growing downwards. Hx(15, 14, 4, 21) gives (15, 14), (19, 10), (32, 10), (36, 14), (32,
// 18), (19, 18), the worked hex a. The order counts, since lists are compared point by point.
QList<QPoint> Hx(int x, int y, int h, int d) {
    return {{x, y},     {x + h, y - h},     {x + d - h, y - h},
            {x + d, y}, {x + d - h, y + h}, {x + h, y + h}};
}

// Starts at the top tip and also goes clockwise: Vx(13, 16, 4, 21) is the worked hex b.
QList<QPoint> Vx(int x, int y, int h, int d) {
    return {{x, y},     {x + h, y + h},     {x + h, y + d - h},
            {x, y + d}, {x - h, y + d - h}, {x - h, y + h}};
}

QList<QPoint> Moved(QList<QPoint> points, int dx, int dy) {
    for (QPoint &p : points)
        p += QPoint(dx, dy);
    return points;
}

} // namespace

class TestSegments : public QObject {
    Q_OBJECT

private slots:
    void workedExample_data();
    void workedExample();
    void plusBarRoundsHalvesToEven();
    void bevelTable_data();
    void bevelTable();
    void hexTable_data();
    void hexTable();
    void slantAt90IsUprightMovedLeft();
    void bevelIgnoresItalic();
    void hexAdjustOffIgnoresItalicAngle();
    void hexSegmentWidthOneGivesHalfThicknessOne();
    void rotatePoints_data();
    void rotatePoints();
    void offsetPointsPinsInsteadOfWrapping();
    void absurdWidthPinsInsteadOfWrapping();
    void drawPaintsPolygonInColour_data();
    void drawPaintsPolygonInColour();
};

void TestSegments::workedExample_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<char>("name");
    QTest::addColumn<QString>("points");
    const auto row = [](const char *kind, char name, const char *points) {
        QTest::addRow("%s %c", kind, name)
            << QString::fromLatin1(kind) << name << QString::fromLatin1(points);
    };
    // The bevelled outer bars have four distinct corners; one corner is repeated to fill the six
    // points. Bars g and + are true hexagons.
    row("bevel", 'a', "(12, 11), (20, 19), (29, 19), (37, 11), (37, 11), (37, 11)");
    row("bevel", 'b', "(10, 13), (10, 13), (10, 13), (18, 21), (18, 30), (10, 38)");
    row("bevel", 'c', "(10, 42), (10, 42), (10, 42), (18, 50), (18, 59), (10, 67)");
    row("bevel", 'd', "(37, 69), (29, 61), (20, 61), (12, 69), (12, 69), (12, 69)");
    row("bevel", 'e', "(39, 42), (31, 50), (31, 59), (39, 67), (39, 67), (39, 67)");
    row("bevel", 'f', "(39, 13), (31, 21), (31, 30), (39, 38), (39, 38), (39, 38)");
    row("bevel", 'g', "(12, 40), (16, 36), (33, 36), (37, 40), (33, 44), (16, 44)");
    row("bevel", '+', "(24, 28), (28, 32), (28, 49), (24, 53), (20, 49), (20, 32)");
    row("hex", 'a', "(15, 14), (19, 10), (32, 10), (36, 14), (32, 18), (19, 18)");
    row("hex", 'b', "(13, 16), (17, 20), (17, 33), (13, 37), (9, 33), (9, 20)");
    row("hex", 'c', "(13, 41), (17, 45), (17, 58), (13, 62), (9, 58), (9, 45)");
    row("hex", 'd', "(15, 64), (19, 60), (32, 60), (36, 64), (32, 68), (19, 68)");
    row("hex", 'e', "(38, 41), (42, 45), (42, 58), (38, 62), (34, 58), (34, 45)");
    row("hex", 'f', "(38, 16), (42, 20), (42, 33), (38, 37), (34, 33), (34, 20)");
    row("hex", 'g', "(15, 39), (19, 35), (32, 35), (36, 39), (32, 43), (19, 43)");
    row("hex", '+', "(25, 28), (29, 32), (29, 45), (25, 49), (21, 45), (21, 32)");
    // The slant moves upper bars further right than lower ones: a starts at x 18, g at 16 and d at
    // 14, against 15 for all three when upright.
    row("slanted", 'a', "(18, 14), (22, 10), (35, 10), (39, 14), (35, 18), (22, 18)");
    row("slanted", 'b', "(16, 16), (20, 20), (19, 33), (15, 37), (11, 33), (12, 20)");
    row("slanted", 'c', "(14, 41), (18, 45), (17, 58), (13, 62), (9, 58), (10, 45)");
    row("slanted", 'd', "(14, 64), (18, 60), (31, 60), (35, 64), (31, 68), (18, 68)");
    row("slanted", 'e', "(39, 41), (43, 45), (42, 58), (38, 62), (34, 58), (35, 45)");
    row("slanted", 'f', "(41, 16), (45, 20), (44, 33), (40, 37), (36, 33), (37, 20)");
    row("slanted", 'g', "(16, 39), (20, 35), (33, 35), (37, 39), (33, 43), (20, 43)");
    row("slanted", '+', "(28, 28), (32, 32), (32, 45), (28, 49), (24, 45), (24, 32)");
}

void TestSegments::workedExample() {
    QFETCH(QString, kind);
    QFETCH(char, name);
    QFETCH(QString, points);
    QCOMPARE(ToList(Segment(DefaultCell, name, StyleFor(kind))), ParsePoints(points));
}

void TestSegments::plusBarRoundsHalvesToEven() {
    // L = 25: the plus bar leaves the middle bar's left tip by (12.5, -12.5).
    const LedStyle style = StyleFor(QStringLiteral("bevel"));
    // Half to even makes 12 of 12.5 and -12 of -12.5; rounding halves away from zero would give 13
    // and -13.
    const QPoint shift =
        BevelSegment(DefaultCell, '+', style)[0] - BevelSegment(DefaultCell, 'g', style)[0];
    QCOMPARE(shift, QPoint(12, -12));
}

// The bevel result table, from X, Y, L, T, h, s.
void TestSegments::bevelTable_data() {
    QTest::addColumn<Rect>("cell");
    QTest::addColumn<int>("adjust");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("separation");
    QTest::addColumn<QList<int>>("xyltHs");
    // With AdjustMode off, width 8 and separation 2 are ignored: T 4, h 2 and s 1 come from the
    // cell's size. The rows with it on take T and s straight from the two settings, and h is half
    // the width but at least 1.
    QTest::newRow("default, adjust off")
        << DefaultCell << 0 << 8 << 2 << QList{12, 11, 25, 4, 2, 1};
    QTest::newRow("separation 0") << DefaultCell << 1 << 8 << 0 << QList{12, 11, 25, 8, 4, 0};
    QTest::newRow("odd width") << DefaultCell << 1 << 5 << 3 << QList{12, 11, 25, 5, 2, 3};
    QTest::newRow("width 0 gives h 1") << DefaultCell << 1 << 0 << 2 << QList{12, 11, 25, 0, 1, 2};
    // H 25: X = floor(7 + 0.83), Y = floor(3 + 0.625), L = floor(11.43 - 2).
    QTest::newRow("small cell") << Rect{7, 3, 22, 28} << 0 << 8 << 2 << QList{7, 3, 9, 2, 1, 1};
    QTest::newRow("tall cell") << Rect{-40, 100, 0, 310} << 0 << 8 << 2
                               << QList{-33, 105, 94, 15, 7, 2};
    // Y is floor(-80 + 60 / 40) = floor(-78.5) = -79; cutting towards zero would give -78.
    QTest::newRow("negative origin")
        << Rect{-100, -80, -65, -20} << 1 << 6 << 1 << QList{-98, -79, 25, 6, 3, 1};
}

void TestSegments::bevelTable() {
    QFETCH(Rect, cell);
    QFETCH(int, adjust);
    QFETCH(int, width);
    QFETCH(int, separation);
    QFETCH(QList<int>, xyltHs);
    const int X = xyltHs[0], Y = xyltHs[1], L = xyltHs[2], T = xyltHs[3], h = xyltHs[4],
              s = xyltHs[5];
    LedStyle style = StyleFor(QStringLiteral("bevel"));
    style.AdjustMode = adjust;
    style.SegmentWidth = width;
    style.SegmentSeparation = separation;
    // The bottom bar lies two bar lengths and four separations below the top one, the middle bar
    // half of that. With Y 11, L 25 and s 2 this is 69 and 40, as in the worked bevel rows.
    const int Yd = Y + 2 * L + 4 * s, Ym = Y + L + 2 * s;
    const int Xp = X + int(std::nearbyint(L / 2.0)), Yp = Ym + int(std::nearbyint(-L / 2.0));
    // The upper left bar; c is the same shape one bar length and two separations lower, and f
    // gives e in the same way.
    const QList<QPoint> b = {{X - s, Y + s},
                             {X - s, Y + s},
                             {X - s, Y + s},
                             {X - s + T, Y + s + T},
                             {X - s + T, Y + s + L - T},
                             {X - s, Y + s + L}};
    const QList<QPoint> f = {
        {X + L + s, Y + s},     {X + L + s - T, Y + s + T}, {X + L + s - T, Y + s + L - T},
        {X + L + s, Y + s + L}, {X + L + s, Y + s + L},     {X + L + s, Y + s + L}};
    const QList<QList<QPoint>> expected = {
        {{X, Y}, {X + T, Y + T}, {X + L - T, Y + T}, {X + L, Y}, {X + L, Y}, {X + L, Y}},
        b,
        Moved(b, 0, L + 2 * s),
        {{X + L, Yd}, {X + L - T, Yd - T}, {X + T, Yd - T}, {X, Yd}, {X, Yd}, {X, Yd}},
        Moved(f, 0, L + 2 * s),
        f,
        Hx(X, Ym, h, L),
        {{Xp, Yp},
         {Xp + h, Yp + h},
         {Xp + h, Yp + L - h},
         {Xp, Yp + L},
         {Xp - h, Yp + L - h},
         {Xp - h, Yp + h}},
    };
    for (int i = 0; i < 8; ++i)
        QCOMPARE(ToList(BevelSegment(cell, Names[i], style)), expected[i]);
}

// The upright hexagon result table, from X0, Y0, D, h, s.
void TestSegments::hexTable_data() {
    QTest::addColumn<Rect>("cell");
    QTest::addColumn<int>("adjust");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("separation");
    QTest::addColumn<QList<int>>("xydHs");
    QTest::newRow("default, adjust off") << DefaultCell << 0 << 8 << 2 << QList{15, 14, 21, 2, 2};
    QTest::newRow("odd width rounds half to even")
        << DefaultCell << 1 << 5 << 3 << QList{15, 14, 21, 2, 3};
    QTest::newRow("separation 0") << DefaultCell << 1 << 8 << 0 << QList{15, 14, 21, 4, 0};
    // H 25: X0 = nearest(7 + 2.08), Y0 = nearest(3 + 1.67), D = nearest(8.29), k 2, s 1.
    QTest::newRow("small cell") << Rect{7, 3, 22, 28} << 0 << 8 << 2 << QList{9, 5, 8, 1, 1};
    // H 210: D = nearest(77), k = nearest(12.83) = 13, s = nearest(6.5) = 6.
    QTest::newRow("tall cell") << Rect{-40, 100, 0, 310} << 0 << 8 << 2
                               << QList{-22, 114, 77, 6, 6};
}

void TestSegments::hexTable() {
    QFETCH(Rect, cell);
    QFETCH(int, adjust);
    QFETCH(int, width);
    QFETCH(int, separation);
    QFETCH(QList<int>, xydHs);
    const int X0 = xydHs[0], Y0 = xydHs[1], D = xydHs[2], h = xydHs[3], s = xydHs[4];
    LedStyle style = StyleFor(QStringLiteral("hex"));
    style.AdjustMode = adjust;
    style.SegmentWidth = width;
    style.SegmentSeparation = separation;
    // Upright side bars stand s outside the tips of the level ones and start s below them. For the
    // plus bar D / 2 is an integer division, while the height keeps its half until the floor: D 21
    // and s 2 give X0 + 10 and Y0 + floor(14.5) = Y0 + 14, so (25, 28) in the default cell.
    const QList<QList<QPoint>> expected = {
        Hx(X0, Y0, h, D),
        Vx(X0 - s, Y0 + s, h, D),
        Vx(X0 - s, Y0 + D + 3 * s, h, D),
        Hx(X0, Y0 + 2 * D + 4 * s, h, D),
        Vx(X0 + D + s, Y0 + D + 3 * s, h, D),
        Vx(X0 + D + s, Y0 + s, h, D),
        Hx(X0, Y0 + D + 2 * s, h, D),
        Vx(X0 + D / 2, Y0 + int(std::floor(D / 2.0 + 2 * s)), h, D),
    };
    for (int i = 0; i < 8; ++i)
        QCOMPARE(ToList(HexSegment(cell, Names[i], style)), expected[i]);
}

void TestSegments::slantAt90IsUprightMovedLeft() {
    // Without slant the steps are (0, D + 2s); only the H/12 margin is lost.
    LedStyle slanted = StyleFor(QStringLiteral("slanted"));
    // H is 60, so the lost margin is the 5 pixels of the expected shift. The angle counts only
    // with AdjustMode on, which the default style gives.
    slanted.ItalicAngle = 90;
    const LedStyle upright = StyleFor(QStringLiteral("hex"));
    // Going over a QByteArray leaves out the closing NUL that a loop over Names itself would
    // visit.
    for (char name : QByteArray(Names))
        QCOMPARE(ToList(HexSegment(DefaultCell, name, slanted)),
                 Moved(ToList(HexSegment(DefaultCell, name, upright)), -5, 0));
}

void TestSegments::bevelIgnoresItalic() {
    const LedStyle plain = StyleFor(QStringLiteral("bevel"));
    for (int adjust : {0, 1}) {
        LedStyle style = plain;
        style.AdjustMode = adjust;
        LedStyle italic = style;
        italic.Italic = true;
        italic.ItalicAngle = 60;
        for (char name : QByteArray(Names))
            QCOMPARE(ToList(BevelSegment(DefaultCell, name, italic)),
                     ToList(BevelSegment(DefaultCell, name, style)));
    }
}

void TestSegments::hexAdjustOffIgnoresItalicAngle() {
    LedStyle style = StyleFor(QStringLiteral("slanted"));
    style.AdjustMode = 0;
    LedStyle other = style;
    other.ItalicAngle = 60;
    for (char name : QByteArray(Names))
        QCOMPARE(ToList(HexSegment(DefaultCell, name, other)),
                 ToList(HexSegment(DefaultCell, name, style)));
    // With AdjustMode on the angle does count.
    style.AdjustMode = other.AdjustMode = 1;
    // Without this check the test would also pass if HexSegment never read the angle.
    QVERIFY(HexSegment(DefaultCell, 'c', other) != HexSegment(DefaultCell, 'c', style));
}

void TestSegments::hexSegmentWidthOneGivesHalfThicknessOne() {
    LedStyle style = StyleFor(QStringLiteral("hex"));
    style.SegmentWidth = 1;
    // Half of 1 is 0.5, which to even would be 0 and leave a flat line, so the half thickness is
    // held at 1.
    QCOMPARE(ToList(HexSegment(DefaultCell, 'a', style)), Hx(15, 14, 1, 21));
}

void TestSegments::rotatePoints_data() {
    // The first point is the pivot and stays put. A point straight below it is turned as if above,
    // one straight left as if right, which is why the third and fourth points agree in every row,
    // and so do the second and fifth. The last point is turned as it lies: its offset (3, 4) at 90
    // degrees becomes (4, -3), giving (104, 47).
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("expected");
    // Input about the pivot (100, 50): right, above, below, left, and right-below.
    QTest::newRow("0: below reads as above, left turns by 180")
        << 0.0 << "(100, 50), (110, 50), (100, 40), (100, 40), (110, 50), (103, 54)";
    QTest::newRow("90 anticlockwise")
        << 90.0 << "(100, 50), (100, 40), (90, 50), (90, 50), (100, 40), (104, 47)";
    QTest::newRow("270") << 270.0
                         << "(100, 50), (100, 60), (110, 50), (110, 50), (100, 60), (96, 53)";
    QTest::newRow("-90 like 270")
        << -90.0 << "(100, 50), (100, 60), (110, 50), (110, 50), (100, 60), (96, 53)";
}

void TestSegments::rotatePoints() {
    QFETCH(double, angle);
    QFETCH(QString, expected);
    const SegmentPolygon input = {QPoint(100, 50), QPoint(110, 50), QPoint(100, 40),
                                  QPoint(100, 60), QPoint(90, 50),  QPoint(103, 54)};
    const SegmentPolygon copy = input;
    QCOMPARE(ToList(RotatePoints(input, angle)), ParsePoints(expected));
    QCOMPARE(ToList(input), ToList(copy));
}

void TestSegments::offsetPointsPinsInsteadOfWrapping() {
    constexpr int top = std::numeric_limits<qint32>::max();
    SegmentPolygon points;
    points.fill(QPoint(3, -4));
    // top - 1 + 10 does not fit in 32 bits and ends at top, while y of the same point moves
    // normally: each coordinate is pinned by itself.
    points[5] = QPoint(top - 1, 0);
    const SegmentPolygon moved = OffsetPoints(points, 10, -20);
    QCOMPARE(moved[0], QPoint(13, -24));
    QCOMPARE(moved[5], QPoint(top, -20));
}

void TestSegments::absurdWidthPinsInsteadOfWrapping() {
    constexpr int top = std::numeric_limits<qint32>::max();
    LedStyle style = StyleFor(QStringLiteral("bevel"));
    style.SegmentWidth = top;
    style.SegmentSeparation = top;
    const SegmentPolygon a = BevelSegment(DefaultCell, 'a', style);
    // T is the full width here, so X + T and Y + T pass the end and stop at top. The next x is X +
    // L - T = 12 + 25 - top, which still fits and must come out exact.
    QCOMPARE(a[1], QPoint(top, top));
    QCOMPARE(a[2].x(), 37 - top);
    // A cell of nearly 2^32 pixels: the bottom bar stays below the top bar.
    const Rect huge{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::min(), 0, top};
    for (const char *kind : {"bevel", "hex", "slanted"}) {
        const LedStyle any = StyleFor(QString::fromLatin1(kind));
        QVERIFY2(Segment(huge, 'd', any)[0].y() >= Segment(huge, 'a', any)[0].y(), kind);
    }
}

void TestSegments::drawPaintsPolygonInColour_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("bevel") << "bevel";
    QTest::newRow("slanted hexagon") << "slanted";
}

void TestSegments::drawPaintsPolygonInColour() {
    QFETCH(QString, kind);
    const LedStyle style = StyleFor(kind);
    DrawingSurface surface(QSize(60, 80));
    surface.setRecording(true);
    const WinColor color = 0x123456;
    for (char name : {'e', 'z'}) {
        if (style.LedType != 0)
            DrawBevelSegment(surface, DefaultCell, name, color, style);
        else
            DrawHexSegment(surface, DefaultCell, name, color, style);
    }
    QCOMPARE(surface.ops().size(), size_t(1)); // "z" names no segment
    const DrawingSurface::Op &op = surface.ops()[0];
    QCOMPARE(op.kind, DrawingSurface::Op::Kind::Polygon);
    QCOMPARE(QList<QPoint>(op.points.begin(), op.points.end()),
             ToList(Segment(DefaultCell, 'e', style)));
    QCOMPARE(op.foreColor, color);
    QCOMPARE(op.fillColor, color);
    // The draw call leaves both colours set on the surface, so a caller can't count on its earlier
    // ones afterwards.
    QCOMPARE(surface.foreColor(), color);
    QCOMPARE(surface.fillColor(), color);
}

QTEST_GUILESS_MAIN(TestSegments)
#include "tst_segments.moc"
