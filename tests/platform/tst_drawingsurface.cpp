/*
 * Paints small shapes, text and pictures on an in-memory drawing surface and reads the pixels back
 * to check which ones changed. Surface() prepares a white canvas with a blue pen and a red fill. A
 * test then draws on it and compares the character map from Map(), the bounding box from Ink(),
 * single pixels or the list of recorded operations with what it expects. Coordinates are logical
 * units, which differ from image pixels once the device pixel ratio is not 1. Each test builds its
 * own surfaces, so the order of the tests does not matter.
 */
#include "platform/gui/drawingsurface.h"
#include "platform/gui/wincolor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvelink;

namespace {

// The three colours must differ from one another, or Map() could not tell back, pen and fill
// apart.
constexpr WinColor White = RGBColor(255, 255, 255);
constexpr WinColor Red = RGBColor(255, 0, 0);
constexpr WinColor Blue = RGBColor(0, 0, 255);

QColor Qc(WinColor c) {
    return ResolveColor(c);
}

// One character per pixel of the surface: '.' back colour, 'F' fore, 'B'
// fill (brush), '?' anything else. Rows joined with '\n'.
QString Map(const DrawingSurface &s, WinColor fore, WinColor fill) {
    QString out;
    for (int y = 0; y < s.size().height(); ++y) {
        for (int x = 0; x < s.size().width(); ++x) {
            const QColor c = s.pixel(x, y);
            // The order of the comparisons decides ties: a pen or fill equal to the back colour
            // shows as '.', and a fill equal to the pen colour shows as 'F'.
            out += c == Qc(s.backColor()) ? u'.'
                   : c == Qc(fore)        ? u'F'
                   : c == Qc(fill)        ? u'B'
                                          : u'?';
        }
        out += u'\n';
    }
    return out;
}

// Ends each row with a newline, the last one too, because Map() does the same and the two strings
// are compared whole.
QString Rows(std::initializer_list<const char *> rows) {
    QString out;
    for (const char *row : rows)
        out += QLatin1String(row) + u'\n';
    return out;
}

// The bounding box of every pixel that is not the back colour.
QRect Ink(const DrawingSurface &s) {
    // A default QRect is null, and uniting it with another rectangle gives that other one, so the
    // first inked pixel starts the box. Without ink the null QRect() is returned, which
    // offImagePolygonsAreClipped() compares against.
    QRect box;
    for (int y = 0; y < s.size().height(); ++y)
        for (int x = 0; x < s.size().width(); ++x)
            if (s.pixel(x, y) != Qc(s.backColor()))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Setting the back colour leaves existing pixels alone, so Clear() must follow it to turn the
// canvas white. The pen's visibility is not set here; it starts out visible, and tests of a bare
// fill switch it off themselves.
DrawingSurface Surface(QSize size, qreal dpr = 1.0) {
    DrawingSurface s(size, dpr);
    s.setBackColor(White);
    s.Clear();
    s.setForeColor(Blue);
    s.setFillColor(Red);
    return s;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it runs before its namesake and fills the table whose rows the namesake fetches one at a time.
class TestDrawingSurface : public QObject {
    Q_OBJECT

private slots:
    void rectangleCoverage_data();
    void rectangleCoverage();
    void polygonCoverage_data();
    void polygonCoverage();
    void bandHalvesTileTheRing();
    void offImagePolygonsAreClipped();
    void drawTextCentresOnTop();
    void printPlacesTopLeft();
    void picturesAndClear();
    void recordsOperations();
    void highDpiScalesCrisply();
    void resizeKeepsPicture();
    void systemColoursFromPalette();
    void refreshAndPng();
};

// The QRect column only carries four numbers; its width and height hold right and bottom. Both are
// exclusive: (1, 1, 5, 4) covers columns 1 to 4 and rows 1 to 3, and the outline lies inside that
// area.
void TestDrawingSurface::rectangleCoverage_data() {
    QTest::addColumn<QRect>("ltrb"); // left, top, right, bottom in x, y, width, height
    QTest::addColumn<bool>("pen");
    QTest::addColumn<QString>("map");
    QTest::newRow("outlined") << QRect(1, 1, 5, 4) << true
                              << Rows({"......", ".FFFF.", ".FBBF.", ".FFFF.", "......"});
    QTest::newRow("no pen") << QRect(1, 1, 5, 4) << false
                            << Rows({"......", ".BBBB.", ".BBBB.", ".BBBB.", "......"});
    QTest::newRow("one pixel") << QRect(2, 2, 3, 3) << true
                               << Rows({"......", "......", "..F...", "......", "......"});
    QTest::newRow("empty") << QRect(2, 2, 2, 4) << true
                           << Rows({"......", "......", "......", "......", "......"});
    // Left 4 lies beyond right 1. The corners are not swapped into order, so nothing is drawn.
    QTest::newRow("reversed") << QRect(4, 4, 1, 1) << true
                              << Rows({"......", "......", "......", "......", "......"});
    // Columns and rows -3 to 1 are asked for; 0 and 1 are on the surface, which leaves a 2x2
    // corner.
    QTest::newRow("clipped") << QRect(-3, -3, 2, 2) << false
                             << Rows({"BB....", "BB....", "......", "......", "......"});
}

void TestDrawingSurface::rectangleCoverage() {
    QFETCH(QRect, ltrb);
    QFETCH(bool, pen);
    QFETCH(QString, map);
    DrawingSurface s = Surface(QSize(6, 5));
    s.setPenVisible(pen);
    s.Rectangle(ltrb.x(), ltrb.y(), ltrb.width(), ltrb.height());
    QCOMPARE(Map(s, Blue, Red), map);
}

// Polygons differ from rectangles once the pen is on. The bare fill leaves out the right and
// bottom edges, but the outline runs through the corner points themselves, so the square up to (5,
// 4) also inks column 5 and row 4.
void TestDrawingSurface::polygonCoverage_data() {
    QTest::addColumn<QVector<QPoint>>("points");
    QTest::addColumn<bool>("pen");
    QTest::addColumn<QString>("map");
    const QVector<QPoint> square{{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    QTest::newRow("square, no pen: right and bottom edge open")
        << square << false << Rows({"......", ".BBBB.", ".BBBB.", ".BBBB.", "......", "......"});
    QTest::newRow("square, pen: through every corner")
        << square << true << Rows({"......", ".FFFFF", ".FBBBF", ".FBBBF", ".FFFFF", "......"});
    // A pixel is filled when x + y < 6: row 0 gets six pixels, row 1 five, and row 5 one.
    QTest::newRow("triangle, no pen: the hypotenuse stays open")
        << QVector<QPoint>{{0, 0}, {6, 0}, {0, 6}} << false
        << Rows({"BBBBBB", "BBBBB.", "BBBB..", "BBB...", "BB....", "B....."});
    QTest::newRow("triangle, pen: outline meets the fill without a gap")
        << QVector<QPoint>{{0, 0}, {5, 0}, {0, 5}} << true
        << Rows({"FFFFFF", "FBBBF.", "FBBF..", "FBF...", "FF....", "F....."});
    // Two points enclose no area, yet the pen joins them and inks both ends, columns 1 to 4.
    QTest::newRow("line of two points, pen")
        << QVector<QPoint>{{1, 2}, {4, 2}} << true
        << Rows({"......", "......", ".FFFF.", "......", "......", "......"});
    QTest::newRow("zero area, no pen")
        << QVector<QPoint>{{1, 1}, {4, 1}, {4, 1}} << false
        << Rows({"......", "......", "......", "......", "......", "......"});
}

void TestDrawingSurface::polygonCoverage() {
    QFETCH(QVector<QPoint>, points);
    QFETCH(bool, pen);
    QFETCH(QString, map);
    DrawingSurface s = Surface(QSize(6, 6));
    s.setPenVisible(pen);
    s.Polygon(points);
    QCOMPARE(Map(s, Blue, Red), map);
}

// The two six-point halves of a one-pixel bevel band must cover the whole
// ring of the rectangle's edge pixels, and nothing inside it.
void TestDrawingSurface::bandHalvesTileTheRing() {
    // p and q are the insets of the band's outer and inner edge, so the band is q - p = 1 pixel
    // wide. With right and bottom open, the ring is columns 1 to 8 and rows 1 to 6.
    const int L = 1, T = 1, R = 9, B = 7, p = 0, q = 1;
    DrawingSurface s = Surface(QSize(10, 8));
    s.setPenVisible(false);
    s.setFillColor(Red);
    s.Polygon(QVector<QPoint>{{L + p, T + p},
                              {R - p, T + p},
                              {R - q, T + q},
                              {L + q, T + q},
                              {L + q, B - q},
                              {L + p, B - p}});
    // The second half goes over the first in another colour, so an overlap would turn a 'B' into
    // 'F' and a gap would show as '.'. With the pen off, 'F' here means the blue fill.
    s.setFillColor(Blue);
    s.Polygon(QVector<QPoint>{{L + p, B - p},
                              {R - p, B - p},
                              {R - p, T + p},
                              {R - q, T + q},
                              {R - q, B - q},
                              {L + q, B - q}});
    // The corners shared by the halves, (8, 1) and (1, 6), both belong to the first one: the
    // second half's slanted ends leave them out.
    QCOMPARE(Map(s, Blue, Red), Rows({"..........", ".BBBBBBBB.", ".B......F.", ".B......F.",
                                      ".B......F.", ".B......F.", ".BFFFFFFF.", ".........."}));
}

void TestDrawingSurface::offImagePolygonsAreClipped() {
    DrawingSurface s = Surface(QSize(8, 8));
    // Each coordinate fits in 32 bits, but the side length of 4000000000 does not, so differences
    // of coordinates need a wider type. The outline is far outside, which leaves the red fill in
    // view.
    s.Polygon(QVector<QPoint>{{-2000000000, -2000000000},
                              {2000000000, -2000000000},
                              {2000000000, 2000000000},
                              {-2000000000, 2000000000}});
    QCOMPARE(s.pixel(0, 0), Qc(Red));
    QCOMPARE(s.pixel(7, 7), Qc(Red));
    s.Clear();
    s.Polygon(QVector<QPoint>{{20, 20}, {30, 20}, {30, 30}});
    QCOMPARE(Ink(s), QRect());
}

void TestDrawingSurface::drawTextCentresOnTop() {
    DrawingSurface s = Surface(QSize(120, 30));
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    s.setFont(font);
    s.setForeColor(RGBColor(0, 0, 0));
    const Rect rect{10, 6, 110, 30};
    s.DrawText("ListItems", rect, DT_CENTER);
    const QRect ink = Ink(s);
    QVERIFY(!ink.isEmpty());
    const QFontMetrics metrics(font);
    // Centring splits the free width evenly: 10 + (100 - text width) / 2. The 2 pixels of
    // tolerance below allow for the blank margin a glyph has beside its ink.
    const int expectedLeft =
        rect.left + (rect.right - rect.left - metrics.horizontalAdvance("ListItems")) / 2;
    QVERIFY2(qAbs(ink.left() - expectedLeft) <= 2, qPrintable(QString::number(ink.left())));
    // Twice the centre of the ink, which avoids halves. QRect::right() is the last column inside
    // the box, hence the + 1. The value to meet is 10 + 110 = 120, and a difference of 3 means 1.5
    // pixels.
    const int inkCentre2 = ink.left() + ink.right() + 1;
    QVERIFY2(qAbs(inkCentre2 - (rect.left + rect.right)) <= 3,
             qPrintable(QString::number(inkCentre2)));
    // DT_CENTER centres sideways only: the ink has to begin near the top of the rectangle and stay
    // within one line height.
    QVERIFY(ink.top() >= rect.top);
    QVERIFY(ink.top() <= rect.top + metrics.ascent() / 2);
    QVERIFY(ink.bottom() < rect.top + metrics.height());

    // Transparent: what was under the text stays between the letters.
    s.Clear();
    s.setFillColor(Red);
    s.setPenVisible(false);
    s.Rectangle(0, 0, 120, 30);
    // The ink box measured on white is used again below, since on a red background Ink() would
    // report the whole surface.
    s.DrawText("ListItems", rect, DT_CENTER);
    QCOMPARE(s.pixel(rect.left, rect.top), Qc(Red));
    QCOMPARE(s.pixel(ink.left() - 1, ink.top()), Qc(Red));
}

void TestDrawingSurface::printPlacesTopLeft() {
    DrawingSurface s = Surface(QSize(80, 40));
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    s.setFont(font);
    // The position is the top left corner of the text, not its baseline; with a baseline at 10 the
    // letters would stand above row 10 and fail the check on the top.
    s.Print("Hi", 20, 10);
    const QRect ink = Ink(s);
    QVERIFY(ink.left() >= 20 && ink.left() <= 23);
    QVERIFY(ink.top() >= 10 && ink.top() <= 10 + QFontMetrics(font).ascent() / 2);
    // Smoothed glyph edges blend pen and back colour, so it is enough that one pixel has the exact
    // pen colour.
    bool pureForeColour = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            pureForeColour = pureForeColour || s.pixel(x, y) == Qc(Blue);
    QVERIFY(pureForeColour);
}

void TestDrawingSurface::picturesAndClear() {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    DrawingSurface s = Surface(QSize(8, 6));
    s.PaintPicture(picture, 4, 3);
    QCOMPARE(Ink(s), QRect(4, 3, 3, 2));
    QCOMPARE(s.pixel(6, 4), QColor(Qt::green));

    s.setBackColor(Blue);
    // Neither setter paints; Clear() applies both. The back picture lies at the top left in its
    // own size over the back colour, neither tiled nor stretched, so column 3 is already blue.
    s.setBackPicture(picture);
    s.Clear();
    QCOMPARE(s.pixel(0, 0), QColor(Qt::green));
    QCOMPARE(s.pixel(2, 1), QColor(Qt::green));
    QCOMPARE(s.pixel(3, 0), Qc(Blue));
    QCOMPARE(s.pixel(7, 5), Qc(Blue));
}

void TestDrawingSurface::recordsOperations() {
    DrawingSurface s = Surface(QSize(20, 20));
    // Recording is off until asked for, so this call leaves no operation behind.
    s.Rectangle(1, 2, 3, 4);
    QVERIFY(s.ops().empty());

    s.setRecording(true);
    s.Clear();
    s.setPenVisible(false);
    s.Rectangle(Rect{1, 2, 3, 4});
    // Setters add no operation. Each drawing call stores the colours and pen state of its own
    // moment, so the rectangle keeps blue and red although they are exchanged here.
    s.setForeColor(Red);
    s.setFillColor(Blue);
    s.setPenVisible(true);
    const QVector<QPoint> six{{0, 0}, {5, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 5}};
    s.Polygon(six);
    s.DrawText("7", Rect{0, 2, 20, 20}, DT_CENTER);
    s.Print("x", 1.5, 2.5);
    s.PaintPicture(QImage(4, 3, QImage::Format_RGB32), 5, 6);

    const auto &ops = s.ops();
    QCOMPARE(ops.size(), std::size_t(6));
    QCOMPARE(ops[0].kind, DrawingSurface::Op::Kind::Clear);
    QCOMPARE(ops[1].kind, DrawingSurface::Op::Kind::Rectangle);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(ops[1].rect, (Rect{1, 2, 3, 4}));
    QCOMPARE(ops[1].foreColor, Blue);
    QCOMPARE(ops[1].fillColor, Red);
    QCOMPARE(ops[1].penVisible, false);
    QCOMPARE(ops[2].kind, DrawingSurface::Op::Kind::Polygon);
    QCOMPARE(ops[2].points, six);
    QCOMPARE(ops[2].foreColor, Red);
    QCOMPARE(ops[2].fillColor, Blue);
    QCOMPARE(ops[2].penVisible, true);
    QCOMPARE(ops[3].kind, DrawingSurface::Op::Kind::Text);
    QCOMPARE(ops[3].text, QString("7"));
    QCOMPARE(ops[3].rect, (Rect{0, 2, 20, 20}));
    QCOMPARE(ops[4].kind, DrawingSurface::Op::Kind::Text);
    QCOMPARE(ops[4].position, QPointF(1.5, 2.5));
    QCOMPARE(ops[5].kind, DrawingSurface::Op::Kind::Picture);
    // A picture is recorded with the area it covers: 5 + 4 = 9 and 6 + 3 = 9.
    QCOMPARE(ops[5].rect, (Rect{5, 6, 9, 9}));

    s.clearOps();
    QVERIFY(s.ops().empty());
}

// At a device pixel ratio of 2 the image has twice the pixels, and shapes
// on whole pixels land on whole 2x2 blocks.
void TestDrawingSurface::highDpiScalesCrisply() {
    DrawingSurface one = Surface(QSize(12, 10));
    DrawingSurface two = Surface(QSize(12, 10), 2.0);
    QCOMPARE(two.image().size(), QSize(24, 20));
    QCOMPARE(two.image().devicePixelRatio(), 2.0);
    QCOMPARE(two.size(), QSize(12, 10));
    for (DrawingSurface *s : {&one, &two}) {
        s->Rectangle(1, 1, 5, 4);
        s->Polygon(QVector<QPoint>{{6, 2}, {10, 2}, {10, 8}, {6, 8}});
        s->setPenVisible(false);
        s->Polygon(QVector<QPoint>{{1, 6}, {4, 6}, {4, 9}, {1, 9}});
    }
    QCOMPARE(Map(two, Blue, Red), Map(one, Blue, Red));
    const QImage &image = two.image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), image.pixel(x & ~1, y & ~1));

    // Changing the ratio converts the existing picture, so the shapes survive without being drawn
    // again.
    two.setDevicePixelRatio(1.0);
    QCOMPARE(two.image().size(), QSize(12, 10));
    QCOMPARE(Map(two, Blue, Red), Map(one, Blue, Red));
}

void TestDrawingSurface::resizeKeepsPicture() {
    DrawingSurface s = Surface(QSize(4, 4));
    s.setPenVisible(false);
    s.Rectangle(0, 0, 4, 4);
    s.setBackColor(Blue);
    // One side grows and the other shrinks. Old pixels stay where they were, unscaled, and the new
    // columns 4 and 5 take the back colour in force at the time of the resize.
    s.resize(QSize(6, 3));
    QCOMPARE(s.size(), QSize(6, 3));
    QCOMPARE(s.image().size(), QSize(6, 3));
    QCOMPARE(s.pixel(3, 2), Qc(Red));
    QCOMPARE(s.pixel(4, 0), Qc(Blue));
}

void TestDrawingSurface::systemColoursFromPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    palette.setColor(QPalette::WindowText, QColor(4, 5, 6));
    palette.setColor(QPalette::Button, QColor(7, 8, 9));
    palette.setColor(QPalette::Dark, QColor(10, 11, 12));
    QCOMPARE(ResolveColor(SystemColor(COLOR_MENU), palette), QColor(1, 2, 3));
    QCOMPARE(ResolveColor(SystemColor(COLOR_MENUTEXT), palette), QColor(4, 5, 6));
    QCOMPARE(ResolveColor(SystemColor(COLOR_BTNFACE), palette), QColor(7, 8, 9));
    QCOMPARE(ResolveColor(SystemColor(COLOR_BTNSHADOW), palette), QColor(10, 11, 12));
    // These four indexes give plain white or black, not one of the palette colours set above.
    QCOMPARE(ResolveColor(SystemColor(5), palette), QColor(Qt::white));
    QCOMPARE(ResolveColor(SystemColor(8), palette), QColor(Qt::black));
    QCOMPARE(ResolveColor(SystemColor(20), palette), QColor(Qt::white));
    QCOMPARE(ResolveColor(SystemColor(99), palette), QColor(Qt::black));
    QCOMPARE(ResolveColor(RGBColor(0x12, 0x34, 0x56), palette), QColor(0x12, 0x34, 0x56));
    // Red sits in the lowest byte: 0x00563412 has 0x12 as red, 0x34 as green and 0x56 as blue.
    QCOMPARE(ResolveColor(0x00563412u, palette), QColor(0x12, 0x34, 0x56));

    // Looked up when drawn: the surface's palette, else the application's.
    DrawingSurface s = Surface(QSize(2, 1));
    s.setPenVisible(false);
    s.setFillColor(SystemColor(COLOR_BTNFACE));
    s.Rectangle(0, 0, 1, 1);
    QCOMPARE(s.pixel(0, 0), QApplication::palette().color(QPalette::Button));
    // The fill colour is not set again: the same system colour now gives another result, because
    // it is kept as an index until something is drawn.
    s.setPalette(palette);
    s.Rectangle(1, 0, 2, 1);
    QCOMPARE(s.pixel(1, 0), QColor(7, 8, 9));
}

void TestDrawingSurface::refreshAndPng() {
    DrawingSurface s = Surface(QSize(5, 4), 2.0);
    int shown = 0;
    s.setRefreshHandler([&] { ++shown; });
    s.Refresh();
    s.Refresh();
    QCOMPARE(s.refreshCount(), 2);
    QCOMPARE(shown, 2);

    QTemporaryDir dir;
    const QString path = dir.filePath("surface.png");
    s.Rectangle(0, 0, 2, 2);
    QVERIFY(s.SavePng(path));
    const QImage saved(path);
    // The PNG holds image pixels, 5x4 at ratio 2 giving 10x8. Its pixel (1, 1) is still part of
    // the logical pixel (0, 0), which the outline covers.
    QCOMPARE(saved.size(), QSize(10, 8));
    QCOMPARE(saved.pixelColor(1, 1), Qc(Blue));
    // A missing folder is not created; the call reports failure through its return value.
    QVERIFY(!s.SavePng(dir.filePath("no/such/folder.png")));
}

// Creates a QApplication first, which fonts and QApplication::palette() need. The moc include has
// to come after the class, because Q_OBJECT is used in a .cpp.
QTEST_MAIN(TestDrawingSurface)
#include "tst_drawingsurface.moc"
