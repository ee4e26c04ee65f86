/*
 * Checks where a side window is put and how its place is kept between runs. Three table-driven
 * tests work on plain rectangles: choosing a spot beside the main window, pulling a frame back
 * onto the screen, and deciding whether a kept place can still be reached. The fourth sends a
 * place through an ini file and back, so reading and writing have to agree on the keys.
 */
#include "platform/core/profile.h"
#include "terminal/settingsfile.h"
#include "terminal/sidewindowplace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvelink;

class TestSideWindowPlace : public QObject {
    Q_OBJECT
private slots:
    void placedBesideTheMainWindow_data();
    void placedBesideTheMainWindow();
    void movedOntoTheScreen_data();
    void movedOntoTheScreen();
    void keptPlaceStillShows_data();
    void keptPlaceStillShows();
    void placeKeysReadBack_data();
    void placeKeysReadBack();
};

void TestSideWindowPlace::placedBesideTheMainWindow_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("place");
    const QRect screen(0, 0, 1280, 1024); // a side window's frame of 440 x 480
    // The main window ends at 100 + 530 = 630 and a gap of 8 gives 638; the frame then ends at
    // 1078, inside 1280.
    QTest::newRow("room on the right") << QRect(100, 100, 530, 400) << QPoint(638, 100);
    // On the right the frame would end at 1238 + 440 = 1678, past 1280, so it goes left: 700 - 8 -
    // 440 = 252.
    QTest::newRow("room on the left only") << QRect(700, 100, 530, 400) << QPoint(252, 100);
    // The left side would start at -148, so the frame is set against the right screen edge
    // instead, over the main window: 1280 - 440 = 840.
    QTest::newRow("no room either side") << QRect(300, 100, 700, 400) << QPoint(840, 100);
    // The top follows the main window until the frame would pass the bottom: 1024 - 480 = 544 is
    // the lowest it may start.
    QTest::newRow("kept above the bottom") << QRect(100, 800, 530, 200) << QPoint(638, 544);
    QTest::newRow("main window partly off the top left")
        << QRect(-50, -40, 530, 400) << QPoint(488, 0);
}

void TestSideWindowPlace::placedBesideTheMainWindow() {
    QFETCH(QRect, main);
    QFETCH(QPoint, place);
    QCOMPARE(BesidePlace(main, QSize(440, 480), QRect(0, 0, 1280, 1024)), place);
}

void TestSideWindowPlace::movedOntoTheScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("on the screen") << QRect(100, 100, 600, 700) << QPoint(100, 100);
    // Only the axis that overflows moves: 340 + 720 passes 1000, so the top becomes 280, while 990
    // + 606 = 1596 still fits.
    QTest::newRow("grown past the bottom") << QRect(990, 340, 606, 720) << QPoint(990, 280);
    QTest::newRow("past the right") << QRect(1200, 100, 600, 700) << QPoint(1000, 100);
    QTest::newRow("off the top left") << QRect(-30, -20, 600, 700) << QPoint(0, 0);
    // Aligning the far edges would give -100, -100; the top left corner wins, so the start of the
    // frame stays visible.
    QTest::newRow("larger than the screen") << QRect(300, 200, 1700, 1100) << QPoint(0, 0);
}

// A 1600 x 1000 screen.
void TestSideWindowPlace::movedOntoTheScreen() {
    QFETCH(QRect, frame);
    QFETCH(QPoint, place);
    QCOMPARE(OnScreen(frame, QRect(0, 0, 1600, 1000)), place);
}

void TestSideWindowPlace::keptPlaceStillShows_data() {
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("shown");
    QTest::newRow("on the first screen") << QRect(40, 50, 520, 470) << true;
    QTest::newRow("on the second screen") << QRect(1400, 100, 520, 470) << true;
    QTest::newRow("off every screen") << QRect(9000, 9000, 520, 470) << false;
    QTest::newRow("across both screens") << QRect(1000, 100, 520, 470) << true;
    // Only 10 of the 520 columns are left on the second screen, so touching a screen is not
    // enough.
    QTest::newRow("a sliver left at the right edge") << QRect(2550, 100, 520, 470) << false;
    QTest::newRow("a sliver left at the top") << QRect(40, -460, 520, 470) << false;
    // The second screen ends at 720. A test against the box around both screens, 1024 high, would
    // wrongly accept this place.
    QTest::newRow("in the gap below the smaller screen") << QRect(1400, 800, 520, 200) << false;
    QTest::newRow("empty") << QRect() << false;
}

// Two screens side by side, the second one shorter; a place needs room to
// take hold of on one of them.
void TestSideWindowPlace::keptPlaceStillShows() {
    QFETCH(QRect, place);
    QFETCH(bool, shown);
    const QList<QRect> screens{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1280, 720)};
    QCOMPARE(PlaceShown(place, screens), shown);
}

void TestSideWindowPlace::placeKeysReadBack_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QRect>("place");
    QTest::newRow("four keys") << QByteArray("Left=-20\r\nTop=30\r\nWidth=640\r\nHeight=480\r\n")
                               << QRect(-20, 30, 640, 480);
    QTest::newRow("no width") << QByteArray("Left=20\r\nTop=30\r\nHeight=480\r\n") << QRect();
    QTest::newRow("a negative height")
        << QByteArray("Left=20\r\nTop=30\r\nWidth=640\r\nHeight=-5\r\n") << QRect();
    // Text reads as 0, which is a valid position; only a missing or negative size makes the place
    // empty.
    QTest::newRow("not numbers") << QByteArray("Left=a\r\nTop=b\r\nWidth=640\r\nHeight=480\r\n")
                                 << QRect(0, 0, 640, 480);
    QTest::newRow("none") << QByteArray() << QRect();
}

void TestSideWindowPlace::placeKeysReadBack() {
    QFETCH(QByteArray, keys);
    QFETCH(QRect, place);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Side]\r\n" + keys);
    // Closed by hand because the object lives on to the end of the test, and the text must be on
    // file before it is read.
    file.close();
    const QRect read = ReadPlaceKeys(ProfileSectionReader(QStringLiteral("Side"), path));
    QCOMPARE(read, place);
    if (read.isEmpty())
        return;
    // Written under a second section name, so the keys read back cannot be the ones seeded above.
    ProfileSection section{QStringLiteral("Again"), {}};
    AddPlaceKeys(section, read);
    QVERIFY(WriteProfileSections({section}, path));
    QCOMPARE(ReadPlaceKeys(ProfileSectionReader(QStringLiteral("Again"), path)), place);
}

QTEST_MAIN(TestSideWindowPlace)
#include "tst_sidewindowplace.moc"
