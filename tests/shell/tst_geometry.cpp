/*
 * Pins the numbers the window is drawn with: button and panel rectangles, hit testing, bevel
 * polygons, the credit text, mouse codes and the place of a dialog. The tests call functions with
 * fixed input and compare exact results, so no window is opened and nothing is shared but three
 * colour constants. Table-driven tests come in pairs: the _data slot fills the rows, and the slot
 * of the same name runs once per row and fetches the columns by name.
 */
#include "platform/gui/centring.h"
#include "shell/bevel.h"
#include "shell/credittext.h"
#include "shell/mouseargs.h"
#include "shell/toolbarlayout.h"
#include "testprint.h"

#include <QtTest>

using namespace Tarvelink;

// Lets Qt's test tables carry a Rect in a column. It has to stand at global scope, ahead of the
// addColumn<Rect> calls.
Q_DECLARE_METATYPE(Tarvelink::Rect)

namespace {

const WinColor White = RGBColor(255, 255, 255);
const WinColor Shadow = SystemColor(COLOR_BTNSHADOW);
const WinColor Face = SystemColor(COLOR_BTNFACE);

QVector<QPoint> Points(std::initializer_list<QPoint> points) {
    return QVector<QPoint>(points);
}

} // namespace

class TestGeometry : public QObject {
    Q_OBJECT
private slots:
    void buttonsShareTheirEdges();
    void hitTest_data();
    void hitTest();
    void pictureIndex_data();
    void pictureIndex();
    void stripEdgeIsSunkenOutsideRaisedInside();
    void statusPanelIsOnePixelSunkenFrame();
    void otherStyleLeavesItsBandOut();
    void statusPanelsFollowOnlyTheWidth_data();
    void statusPanelsFollowOnlyTheWidth();
    void creditTextRoundTrip();
    void mouseArguments();
    void dialogFrameCentredOnItsOwner_data();
    void dialogFrameCentredOnItsOwner();
};

void TestGeometry::buttonsShareTheirEdges() {
    // Each button is 58 wide and starts where the one before it ends: 3 + 58 = 61, 61 + 58 = 119,
    // and so on up to 293. The hit test rows below are built on these shared edges.
    const std::vector<Rect> expected = {
        {3, 2, 61, 58}, {61, 2, 119, 58}, {119, 2, 177, 58}, {177, 2, 235, 58}, {235, 2, 293, 58}};
    QCOMPARE(ButtonLayout(5), expected);
    QVERIFY(ButtonLayout(0).empty());
}

void TestGeometry::hitTest_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("button");
    // A border belongs to no button. x = 61 is the right edge of button 0 and the left edge of
    // button 1 and hits neither, while 60.99 is in 0 and 61.01 in 1.
    QTest::newRow("left border of 0") << 3.0 << 30.0 << -1;
    QTest::newRow("just inside 0") << 3.01 << 30.0 << 0;
    QTest::newRow("shared edge 61") << 61.0 << 30.0 << -1;
    QTest::newRow("left of 61") << 60.99 << 30.0 << 0;
    QTest::newRow("right of 61") << 61.01 << 30.0 << 1;
    QTest::newRow("shared edge 119") << 119.0 << 30.0 << -1;
    QTest::newRow("shared edge 177") << 177.0 << 30.0 << -1;
    QTest::newRow("shared edge 235") << 235.0 << 30.0 << -1;
    QTest::newRow("inside 4") << 292.5 << 57.5 << 4;
    QTest::newRow("right border of 4") << 293.0 << 30.0 << -1;
    QTest::newRow("top border y 2") << 30.0 << 2.0 << -1;
    QTest::newRow("below top") << 30.0 << 2.5 << 0;
    QTest::newRow("bottom border y 58") << 30.0 << 58.0 << -1;
    QTest::newRow("above bottom") << 30.0 << 57.9 << 0;
    QTest::newRow("outside the window") << -20.0 << 400.0 << -1;
    QTest::newRow("toolbar background") << 300.0 << 30.0 << -1;
}

void TestGeometry::hitTest() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, button);
    QCOMPARE(HitTest(ButtonLayout(5), x, y), button);
}

void TestGeometry::pictureIndex_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<bool>("receiving");
    QTest::addColumn<int>("picture");
    // Button 0 changes its picture with sending (0 or 1) and button 1 with receiving (2 or 3). In
    // the rows from button 2 on, the picture is the button's number plus 2.
    QTest::newRow("send") << 0 << false << true << 0;
    QTest::newRow("stop sending") << 0 << true << true << 1;
    QTest::newRow("receive") << 1 << false << false << 2;
    QTest::newRow("pause receiving") << 1 << false << true << 3;
    QTest::newRow("setting") << 2 << true << false << 4;
    QTest::newRow("clear") << 3 << false << false << 5;
    QTest::newRow("help") << 4 << true << true << 6;
}

void TestGeometry::pictureIndex() {
    QFETCH(int, button);
    QFETCH(bool, sending);
    QFETCH(bool, receiving);
    QFETCH(int, picture);
    QCOMPARE(PictureIndex(button, sending, receiving), picture);
}

void TestGeometry::stripEdgeIsSunkenOutsideRaisedInside() {
    // The widths are the inner band, the outer band and the flat gap between them, followed by the
    // inner and the outer style. Here the outer band covers insets 0 to 1, the gap 1 to 1 and the
    // inner band 1 to 2.
    const std::vector<BevelPolygon> polygons =
        BevelPolygons({0, 0, 524, 60}, 1, 1, 0, BevelRaised, BevelSunken);
    const std::vector<BevelPolygon> expected = {
        // flat band, inset 1 to 1: nothing visible
        {Face, Points({{1, 1}, {523, 1}, {523, 1}, {1, 1}, {1, 59}, {1, 59}})},
        {Face, Points({{1, 59}, {523, 59}, {523, 1}, {523, 1}, {523, 59}, {1, 59}})},
        // outer band sunken, top-left half first
        {Shadow, Points({{0, 0}, {524, 0}, {523, 1}, {1, 1}, {1, 59}, {0, 60}})},
        {White, Points({{0, 60}, {524, 60}, {524, 0}, {523, 1}, {523, 59}, {1, 59}})},
        // inner band raised, bottom-right half first
        {Shadow, Points({{1, 59}, {523, 59}, {523, 1}, {522, 2}, {522, 58}, {2, 58}})},
        {White, Points({{1, 1}, {523, 1}, {522, 2}, {2, 2}, {2, 58}, {1, 59}})},
    };
    QCOMPARE(polygons, expected);
}

void TestGeometry::statusPanelIsOnePixelSunkenFrame() {
    const std::vector<BevelPolygon> polygons =
        BevelPolygons({73, 328, 143, 352}, 1, 0, 0, BevelSunken, BevelRaised);
    // A band of zero width still puts its two polygons in the list, collapsed onto its edge, so
    // there are 6 although only the inner band covers pixels.
    QCOMPARE(polygons.size(), size_t(6));
    const BevelBand none = BandPolygons({73, 328, 143, 352}, 0, 0);
    // The parentheses round the expected value keep the commas in its braces from splitting the
    // macro's arguments.
    QCOMPARE(polygons[0], (BevelPolygon{Face, none.topLeft}));
    QCOMPARE(polygons[2], (BevelPolygon{White, none.topLeft}));
    QCOMPARE(polygons[3], (BevelPolygon{Shadow, none.bottomRight}));
    QCOMPARE(polygons[4],
             (BevelPolygon{
                 White,
                 Points({{73, 352}, {143, 352}, {143, 328}, {142, 329}, {142, 351}, {74, 351}})}));
    QCOMPARE(
        polygons[5],
        (BevelPolygon{
            Shadow, Points({{73, 328}, {143, 328}, {142, 329}, {74, 329}, {74, 351}, {73, 352}})}));
}

void TestGeometry::otherStyleLeavesItsBandOut() {
    const Rect r{10, 10, 40, 30};
    // An inner style of 0 is neither raised nor sunken, so that band's two polygons are left out.
    // The pair of the flat gap and the pair of the outer band remain.
    const std::vector<BevelPolygon> innerOff = BevelPolygons(r, 1, 1, 1, 0, BevelRaised);
    QCOMPARE(innerOff.size(), size_t(4));
    QCOMPARE(innerOff[2].points, BandPolygons(r, 0, 1).topLeft);
    QCOMPARE(innerOff[2].fill, White);

    // An outer band that is left out still takes up its width: the gap stays at insets 1 to 2 and
    // the inner band at 2 to 3.
    const std::vector<BevelPolygon> outerOff = BevelPolygons(r, 1, 1, 1, BevelSunken, 3);
    QCOMPARE(outerOff.size(), size_t(4));
    QCOMPARE(outerOff[0].points, BandPolygons(r, 1, 2).topLeft);
    QCOMPARE(outerOff[2], (BevelPolygon{White, BandPolygons(r, 2, 3).bottomRight}));
    QCOMPARE(outerOff[3], (BevelPolygon{Shadow, BandPolygons(r, 2, 3).topLeft}));

    QCOMPARE(BevelPolygons(r, 1, 1, 1, -1, 0).size(), size_t(2));
}

void TestGeometry::statusPanelsFollowOnlyTheWidth_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<Rect>("message");
    QTest::addColumn<Rect>("inside");
    // The message panel ends one pixel short of the client width, 524 - 1 = 523, and its inside is
    // inset by 4 on each side: 292 + 4 = 296 and 523 - 4 = 519.
    QTest::newRow("design size") << QSize(524, 352) << Rect{292, 328, 523, 352}
                                 << Rect{296, 332, 519, 348};
    QTest::newRow("wider and taller")
        << QSize(800, 400) << Rect{292, 376, 799, 400} << Rect{296, 380, 795, 396};
}

void TestGeometry::statusPanelsFollowOnlyTheWidth() {
    QFETCH(QSize, client);
    QFETCH(Rect, message);
    QFETCH(Rect, inside);
    // The panels fill the bottom 24 pixels, so a client height of 400 puts their top at 376. The
    // first four keep their left and right edges at both client sizes; only the message panel
    // stretches.
    const int top = client.height() - 24;
    const std::array<Rect, 5> panels = StatusPanels(client);
    QCOMPARE(panels[0], (Rect{1, top, 70, client.height()}));
    QCOMPARE(panels[1], (Rect{73, top, 143, client.height()}));
    QCOMPARE(panels[2], (Rect{146, top, 216, client.height()}));
    QCOMPARE(panels[3], (Rect{219, top, 289, client.height()}));
    QCOMPARE(panels[4], message);
    QCOMPARE(MessagePanelInside(client), inside);
    QCOMPARE(StatusTextRect(panels[1]), (Rect{73, top + 6, 143, client.height()}));
}

void TestGeometry::creditTextRoundTrip() {
    const QString text = BuildCreditText();
    QCOMPARE(text.size(), 34);
    QCOMPARE(text, QStringLiteral("Tarvelink serial terminal, 2026 :)"));
    // Each table entry is 255 minus the character, XORed with the key. at(j) needs a valid index,
    // so CreditLength must not exceed the 34 characters checked above.
    for (int j = 0; j < CreditLength; ++j)
        QCOMPARE(int(CreditTable[j]), (255 - text.at(j).unicode()) ^ CreditKey);
}

void TestGeometry::mouseArguments() {
    QCOMPARE(ButtonCode(Qt::LeftButton), 1);
    QCOMPARE(ButtonCode(Qt::RightButton), 2);
    QCOMPARE(ButtonCode(Qt::MiddleButton), 4);
    QCOMPARE(ButtonCode(Qt::BackButton), 0);
    // The codes are bits that add up: left 1 and middle 4 make 5. The Back button and the Keypad
    // and Meta modifiers have no bit and count as 0.
    QCOMPARE(ButtonsCode(Qt::LeftButton | Qt::MiddleButton), 5);
    QCOMPARE(ButtonsCode(Qt::NoButton), 0);
    QCOMPARE(ShiftCode(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    QCOMPARE(ShiftCode(Qt::ControlModifier | Qt::KeypadModifier), 2);
    QCOMPARE(ShiftCode(Qt::MetaModifier), 0);
}

void TestGeometry::dialogFrameCentredOnItsOwner_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    // The expected place is the top-left corner of the frame, not of the client area. With no
    // frame, x is 100 + (524 - 411) / 2 = 156, the half pixel dropped.
    QTest::addColumn<QPoint>("place");
    // The Setting dialog's 411 x 181 over the main window's 524 x 400.
    QTest::newRow("no window manager")
        << QRect(100, 50, 524, 400) << QSize(411, 181) << QMargins() << QPoint(156, 159);
    // The frame counts into the size: 4 + 411 + 4 = 419 wide and 24 + 181 + 4 = 209 high, so x is
    // 96 + 56 = 152 and y is 26 + 109 = 135.
    QTest::newRow("a frame as the owner's")
        << QRect(96, 26, 532, 428) << QSize(411, 181) << QMargins(4, 24, 4, 4) << QPoint(152, 135);
    // Halves round down below zero too: (100 - 383) / 2 = -141.5 gives -142, where plain integer
    // division would give -141. The place is not moved back to the owner's left edge.
    QTest::newRow("larger than its owner, off the left edge")
        << QRect(0, 0, 100, 50) << QSize(383, 239) << QMargins() << QPoint(-142, -95);
}

void TestGeometry::dialogFrameCentredOnItsOwner() {
    QFETCH(QRect, owner);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, place);
    QCOMPARE(CentredFramePlace(owner, client, frame), place);
}

// Runs without a GUI application object, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
