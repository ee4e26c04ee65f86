/*
 * Checks the about box from outside: its window flags, layout, fonts and link, and which input
 * closes it. Each test builds its own box over fresh recording dialogs, so a clicked address ends
 * up in a list that the test can compare. Layout and closing are data driven, with a _data slot
 * supplying the rows for the slot of the same name. The closing test acts from inside the
 * ShowModal hook, while the Escape and link tests work on a box that is merely shown.
 */
#include "platform/gui/recordingdialogs.h"
#include "shell/frmabout.h"
#include "shell/webaddress.h"
#include "tests/support/framepixels.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Tarvelink;

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void boxHasNoCloseButtonAndTheDesignedSize();
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void frameStandsWhereItWasPlaced();
    void everyTextFitsItsLabel();
    void homePageLooksLikeALink();
    void clickOnTheAddressKeepsTheBoxOpen();
    void okAndEnterClose_data();
    void okAndEnterClose();
    void escapeDoesNotClose();

private:
    // Loaded once in initTestCase, which Qt Test runs before the other slots, and passed to every
    // box.
    QIcon m_icon;
};

void TestAbout::initTestCase() {
    m_icon = QIcon(QStringLiteral(":/icons/tarvelink-32.png"));
    QVERIFY(!m_icon.isNull());
}

void TestAbout::boxHasNoCloseButtonAndTheDesignedSize() {
    RecordingDialogs dialogs;
    frmAbout box(dialogs, m_icon);
    QCOMPARE(box.windowTitle(), QStringLiteral("About Tarvelink"));
    QCOMPARE(box.size(), QSize(383, 239));
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    const Qt::WindowFlags flags = box.windowFlags();
    // This hint turns off the default title bar buttons, so the absent flags below really mean
    // absent buttons.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!box.imgIcon->pixmap().isNull());
}

// The name column is a key into the map in the test body, and points of 0 skips the font checks
// for controls without text.
void TestAbout::controlsSitAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<double>("points");
    QTest::newRow("frame") << "frame" << QRect(18, 8, 347, 69) << 0.0;
    QTest::newRow("imgIcon") << "imgIcon" << QRect(14, 22, 32, 32) << 0.0;
    QTest::newRow("lblTitle(0)") << "0" << QRect(54, 12, 207, 15) << 10.5;
    QTest::newRow("lblTitle(1)") << "1" << QRect(54, 30, 287, 17) << 10.5;
    QTest::newRow("lblTitle(2)") << "2" << QRect(54, 48, 273, 17) << 10.5;
    QTest::newRow("lblTitle(9)") << "9" << QRect(18, 96, 247, 15) << 9.0;
    QTest::newRow("lblTitle(3)") << "3" << QRect(116, 158, 149, 19) << 10.5;
    QTest::newRow("lblHomePage") << "home" << QRect(112, 172, 163, 35) << 15.75;
    QTest::newRow("cmdOK") << "ok" << QRect(154, 204, 65, 23) << 9.0;
}

void TestAbout::controlsSitAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(double, points);
    RecordingDialogs dialogs;
    frmAbout box(dialogs, m_icon);
    const std::map<QString, QWidget *> controls = {
        {"frame", box.fraTitle}, {"imgIcon", box.imgIcon}, {"home", box.lblHomePage},
        {"ok", box.cmdOK},       {"0", box.lblTitle[0]},   {"1", box.lblTitle[1]},
        {"2", box.lblTitle[2]},  {"3", box.lblTitle[3]},   {"9", box.lblTitle[9]}};
    // at() throws on an unknown key, so a new data row needs a matching map entry.
    QWidget *control = controls.at(name);
    QCOMPARE(control->geometry(), place);
    // Geometry is relative to the parent, so the parent must be checked too: imgIcon at (14, 22)
    // inside the frame at (18, 8) lies at (32, 30) in the box.
    const bool inFrame = name == "imgIcon" || name == "0" || name == "1" || name == "2";
    QCOMPARE(control->parentWidget(), inFrame ? box.fraTitle : static_cast<QWidget *>(&box));
    if (points > 0) {
        QCOMPARE(control->font().pointSizeF(), points);
        QCOMPARE(control->font().family(), QStringLiteral("Times New Roman"));
    }
}

// A frame without a caption keeps no room for one: its edge is its place.
void TestAbout::frameStandsWhereItWasPlaced() {
    RecordingDialogs dialogs;
    frmAbout box(dialogs, m_icon);
    const QImage shot = box.grab().toImage();
    // Joined into one string, the result shows up in the failure message.
    QCOMPARE(FrameSidesOffPlace(shot, QRect(18, 8, 347, 69), box.palette().color(QPalette::Window))
                 .join(' '),
             QString());
}

// The labels clip: each text must fit the place it was given.
void TestAbout::everyTextFitsItsLabel() {
    RecordingDialogs dialogs;
    frmAbout box(dialogs, m_icon);
    QCOMPARE(box.lblTitle[0]->text(), QStringLiteral("Tarvelink V2.7"));
    QCOMPARE(box.lblTitle[3]->text(), QStringLiteral("Please visit our web site:"));
    QVERIFY(box.lblTitle[2]->text().contains(QStringLiteral("All rights reserved")));
    QVERIFY(box.lblTitle[9]->text().startsWith(QStringLiteral("Email: sales@")));
    QVERIFY(box.lblTitle[9]->text().contains(QStringLiteral(", support@")));
    // This label has no row in the placement table: its size follows its font through sizeHint, so
    // just the position is a fixed number.
    QCOMPARE(box.lblTitle[4]->pos(), QPoint(18, 80));
    QCOMPARE(box.lblTitle[4]->size(), box.lblTitle[4]->sizeHint());
    QLabel *labels[] = {box.lblTitle[0], box.lblTitle[1], box.lblTitle[2], box.lblTitle[3],
                        box.lblTitle[4], box.lblTitle[9], box.lblHomePage};
    for (QLabel *label : labels) {
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->text()));
        // Height may exceed the label by one pixel, so a label 15 high accepts a font height of
        // 16. The width check above has no such slack.
        QVERIFY2(metrics.height() <= label->height() + 1, qPrintable(label->text()));
    }
}

void TestAbout::homePageLooksLikeALink() {
    RecordingDialogs dialogs;
    frmAbout box(dialogs, m_icon);
    QLabel *home = box.lblHomePage;
    QCOMPARE(home->text(), MakerDomain);
    // The label shows the short domain while a click opens the full address; this keeps the two
    // from drifting apart.
    QVERIFY(HomePageAddress.contains(MakerDomain));
    QVERIFY(home->font().bold());
    QVERIFY(home->font().underline());
    QCOMPARE(home->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The label starts at y 172, but lblTitle(3) reaches down to 176 and the OK button starts at
    // 204, above the label's bottom edge. A filled background could cover parts of them.
    QVERIFY(!home->autoFillBackground());
    QCOMPARE(home->cursor().shape(), Qt::PointingHandCursor);
}

void TestAbout::clickOnTheAddressKeepsTheBoxOpen() {
    RecordingDialogs dialogs;
    frmAbout box(dialogs, m_icon);
    box.show();
    QTest::mouseClick(box.lblHomePage, Qt::LeftButton);
    // The second click shows that the link still works after its first use.
    QTest::mouseClick(box.lblHomePage, Qt::LeftButton);
    QCOMPARE(dialogs.urls, (std::vector<QUrl>{QUrl(HomePageAddress), QUrl(HomePageAddress)}));
    QVERIFY(box.isVisible());
    // Rejected is also 0, so this rules out acceptance; the visibility check above rules out a
    // rejected close.
    QCOMPARE(box.result(), 0);
    // Another button must add no address, so the count stays at 2.
    QTest::mouseClick(box.lblHomePage, Qt::RightButton);
    QCOMPARE(dialogs.urls.size(), size_t(2));
}

void TestAbout::okAndEnterClose_data() {
    QTest::addColumn<bool>("enter");
    QTest::newRow("OK clicked") << false;
    QTest::newRow("Enter") << true;
}

void TestAbout::okAndEnterClose() {
    QFETCH(bool, enter);
    RecordingDialogs dialogs;
    bool closed = false;
    // The hook gets the dialog from ShowModal and plays the user's part. A QVERIFY failing in here
    // leaves just the lambda, but closed then stays false and the test still fails at its end.
    dialogs.onShowModal = [&](QDialog &dialog) {
        auto &box = static_cast<frmAbout &>(dialog);
        // Return sent to the dialog itself presses the default button, so the Enter row depends on
        // this.
        QVERIFY(box.cmdOK->isDefault());
        if (enter)
            QTest::keyClick(&box, Qt::Key_Return);
        else
            QTest::mouseClick(box.cmdOK, Qt::LeftButton);
        closed = box.result() == QDialog::Accepted && !box.isVisible();
    };
    frmAbout box(dialogs, m_icon);
    // Shown first, so that being hidden later proves the input closed it; a box never shown would
    // be invisible anyway.
    box.show();
    dialogs.ShowModal(box);
    QVERIFY(closed);
}

void TestAbout::escapeDoesNotClose() {
    RecordingDialogs dialogs;
    frmAbout box(dialogs, m_icon);
    box.show();
    QTest::keyClick(&box, Qt::Key_Escape);
    // Escape is tried again from the focused button, since a key that a child does not accept
    // travels up to the dialog.
    box.cmdOK->setFocus();
    QTest::keyClick(box.cmdOK, Qt::Key_Escape);
    QVERIFY(box.isVisible());
    QCOMPARE(box.result(), 0);
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
