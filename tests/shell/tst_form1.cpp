/*
 * Drives one main window per test, through its handlers, its menu actions or real Qt events, and
 * checks what it draws, shows and asks for. The rig puts recording dialogs in place of real ones,
 * so message boxes, file questions, web addresses and sent keys end up in lists the tests read.
 * Drawing is checked in two ways: by the operations the surface records once recording is on, and
 * by single pixels of its image. The toolbar tests share one layout: five buttons 58 pixels wide
 * from x = 3, so x = 30, 100, 140, 200 and 260 hit buttons 0 to 4.
 */
#include "formrig.h"
#include "shell/clientarea.h"
#include "shell/credittext.h"
#include "shell/frmabout.h"
#include "shell/helpwindow.h"
#include "shell/logview.h"
#include "shell/toolbarpictures.h"
#include "shell/webaddress.h"
#include "testprint.h"
#include "tests/support/logtext.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextBrowser>
#include <QtTest>

using namespace Tarvelink;
using Kind = DrawingSurface::Op::Kind;

Q_DECLARE_METATYPE(Tarvelink::Rect)

namespace {

// Looked up when compared, once the application's palette exists.
QRgb Menu() {
    return ResolveColor(SystemColor(COLOR_MENU)).rgb();
}
QRgb Shadow() {
    return ResolveColor(SystemColor(COLOR_BTNSHADOW)).rgb();
}
// Rests on no palette, so unlike the two colours above it can be built before the application
// exists.
const QRgb White = qRgb(255, 255, 255);

// Loaded and laid out as after the first resize.
struct LoadedForm : FormRig {
    // Load comes before resize, as the layout works on what loading set up. The window is not
    // shown here; tests that need focus, paint events or visibility call show themselves.
    LoadedForm() {
        loaded = form->Form_Load();
        form->Form_Resize();
    }
    Form1 &f() { return *form; }
    bool loaded = false;
};

// Takes a name because the data rows are built before any form exists. A menu is represented by
// its menuAction. A name missing from the map makes at() throw, so a misspelt row cannot pass
// unnoticed.
QAction *ActionNamed(Form1 &form, const QString &name) {
    const std::map<QString, QAction *> actions = {
        {"mnuFile", form.mnuFile->menuAction()},
        {"mnuSendFile", form.mnuSendFile},
        {"mnuSaveRecord", form.mnuSaveRecord},
        {"mnuExit", form.mnuExit},
        {"mnuSendReceive", form.mnuSendReceive->menuAction()},
        {"mnuSend", form.mnuSend},
        {"mnuReceive", form.mnuReceive},
        {"mnuClear", form.mnuClear},
        {"mnuSetting", form.mnuSetting},
        {"mnuHelp", form.mnuHelp->menuAction()},
        {"mnuContent", form.mnuContent},
        {"mnuHomePage", form.mnuHomePage},
        {"mnuAbout", form.mnuAbout}};
    return actions.at(name);
}

// Separators have no caption of their own, so they appear as "-" and their place in the menu is
// compared as well.
QStringList Captions(const QList<QAction *> &actions) {
    QStringList captions;
    for (const QAction *action : actions)
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

} // namespace

// Each slot builds its own rig, so no test depends on what another left behind. Qt Test calls
// initTestCase before the others.
class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void startUpShowsTheDesignedWindow();
    void missingSettingsFileEndsTheRun();
    void closingWritesTheSettingsOnce();

    void toolbarStripDrawsAtItsPlaces();
    void statusBarDrawsAtItsPlaces();
    void statusBarCountsLinesAndSelection();
    void aReceivedBlockShowsOnlyTheChangedPanel();
    void logPaintsLinesAddedSinceTheLastEventPass();
    void logOfMillionsOfLinesScrollsToItsEnd();
    void drawBevelLeavesOutOtherStylesAndZeroWidths();
    void restoreFromMinimisedRedrawsEverything();

    void menuCaptionsAndShortcuts_data();
    void menuCaptionsAndShortcuts();
    void menuBarOrder();
    void menuCommandsReachTheirHandlers();
    void ctrlCClearsEvenWithTheLogFocused();

    void firstMoveOntoAButtonRaisesIt();
    void pressOverTwoReleaseOverFourRunsHelp();
    void pressOnBackgroundReleaseOverButtonRunsIt();
    void dragOutKeepsTheSunkenLook();
    void realMouseEventsReachTheToolbar();
    void sendButtonShowsTheState();
    void rightReleaseFillsAndFlipsTheCreditLabel();

    void everyHelpPathOpensTheSamePage();
    void webSiteErrorsAreSwallowed();
    void dialogsOpenCentredOnTheWindow();
};

void TestForm1::initTestCase() {
    // Sends the standard locations to test folders, so that a run leaves the user's own settings
    // and data alone.
    QStandardPaths::setTestModeEnabled(true);
}

void TestForm1::startUpShowsTheDesignedWindow() {
    LoadedForm rig;
    Form1 &f = rig.f();
    QVERIFY(rig.loaded);
    QVERIFY(rig.dialogs.boxes.empty());
    QVERIFY(f.terminal().Comm().portOpen());
    QCOMPARE(f.windowTitle(), QStringLiteral("Tarvelink V2.7"));
    QVERIFY(!f.windowIcon().isNull());
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(f.clientArea()->size(), QSize(524, 352));
    // QRect::bottom() is the last row inside the rectangle, so the client area starts one below
    // it, with neither gap nor overlap.
    QCOMPARE(f.clientArea()->geometry().top(), f.menuBar()->geometry().bottom() + 1);

    QCOMPARE(f.cmbDataType->geometry(), QRect(304, 22, 91, 20));
    QCOMPARE(f.cmbDataType->count(), 3);
    QCOMPARE(f.cmbDataType->itemText(0), QStringLiteral("Ascii"));
    QCOMPARE(f.cmbDataType->itemText(1), QStringLiteral("Dec"));
    QCOMPARE(f.cmbDataType->itemText(2), QStringLiteral("Hex"));
    QVERIFY(!f.cmbDataType->isEditable());
    // Loading selects index 2, "Hex". Changing the box below shows that DataType follows the
    // current choice and is not fixed at load.
    QCOMPARE(f.DataType(), 2);
    f.cmbDataType->setCurrentIndex(0);
    QCOMPARE(f.DataType(), 0);

    QCOMPARE(f.List1->geometry(), QRect(0, 62, 523, 264));
    QVERIFY(f.List1->uniformItemSizes());
    QCOMPARE(f.List1->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(f.List1->font().pointSizeF(), 9.75);
    QVERIFY(QFontInfo(f.List1->font()).fixedPitch());

    // isHidden reports the label's own state. isVisible would be false here in any case, because
    // the window has not been shown.
    QVERIFY(f.lblEasterEgg->isHidden());
    QCOMPARE(f.lblEasterEgg->pos(), QPoint(312, 0));
    QCOMPARE(f.lblEasterEgg->text(), MakerName + QStringLiteral(", ") + HomePageAddress);
    QCOMPARE(f.lblEasterEgg->palette().color(QPalette::Window), QColor(192, 192, 192));

    QCOMPARE(f.ButtonCount, 5);
    QCOMPARE(f.HotButton, -1);
    QCOMPARE(f.mnuSend->text(), QStringLiteral("Send"));
    QCOMPARE(f.mnuReceive->text(), QStringLiteral("Pause Receiving"));
    for (int i = 0; i < 5; ++i) {
        // Buttons 0 to 4 start with pictures 0, 3, 4, 5 and 6. Pictures 1 and 2 are left out
        // because they are the other faces of the first two buttons, shown while sending and while
        // receiving is paused.
        const QImage picture = ToolbarPicture(i == 0 ? 0 : i == 1 ? 3 : i + 2);
        QVERIFY2(ShowsPicture(f.Surface(), picture, 3 + 58 * i, 6), qPrintable(QString::number(i)));
    }
}

void TestForm1::missingSettingsFileEndsTheRun() {
    // Empty contents leave the rig without a settings file, which is what the message box must
    // then report.
    FormRig rig(QByteArray{});
    QVERIFY(!rig.form->Form_Load());
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    QCOMPARE(rig.dialogs.boxes[0].text,
             QStringLiteral("Config File ") + rig.settingsPath + QStringLiteral(" not found!"));
    QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::Error);
    // The form is destroyed before the check, so a settings file written while it is torn down
    // would be noticed.
    rig.form.reset();
    QVERIFY(!QFile::exists(rig.settingsPath));
}

void TestForm1::closingWritesTheSettingsOnce() {
    LoadedForm rig;
    rig.f().show();
    TerminalSettings settings = rig.f().terminal().Settings();
    settings.SendStr = QStringLiteral("changed");
    // The changed text exists only in the running terminal, so finding it in the file proves that
    // closing wrote the current settings and not those that were loaded.
    rig.f().terminal().UseSettings(settings);
    rig.f().mnuExit->trigger();
    QVERIFY(!rig.f().isVisible());
    QVERIFY(!rig.f().terminal().Comm().portOpen());
    QFile file(rig.settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.contains("SendStr=changed"));
    QVERIFY(written.contains("1=loop://"));
    file.close();

    // With the file gone, a second close that wrote again would create it anew.
    QFile::remove(rig.settingsPath);
    rig.f().close();
    QVERIFY(!QFile::exists(rig.settingsPath));
}

void TestForm1::toolbarStripDrawsAtItsPlaces() {
    LoadedForm rig;
    DrawingSurface &s = rig.f().Surface();
    // Turned on after the rig's own layout drawing, so the list holds this one DrawToolbar call
    // and can be compared by index.
    s.setRecording(true);
    rig.f().DrawToolbar();
    const std::vector<DrawingSurface::Op> &ops = s.ops();
    // One background rectangle, five button pictures, then six bevel polygons, in that order. The
    // background has to come first or it would cover the rest.
    QCOMPARE(ops.size(), size_t(1 + 5 + 6));
    QCOMPARE(ops[0].kind, Kind::Rectangle);
    QCOMPARE(ops[0].rect, (Rect{0, 0, 524, 60}));
    QCOMPARE(ops[0].foreColor, SystemColor(COLOR_MENU));
    QCOMPARE(ops[0].fillColor, SystemColor(COLOR_MENU));
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(ops[1 + i].kind, Kind::Picture);
        // Right and bottom edges are exclusive: button 0 covers 3 to 61 and button 1 starts at 61,
        // so the pictures meet without overlapping.
        QCOMPARE(ops[1 + i].rect, (Rect{3 + 58 * i, 6, 61 + 58 * i, 56}));
    }
    const std::vector<BevelPolygon> edge =
        BevelPolygons({0, 0, 524, 60}, 1, 1, 0, BevelRaised, BevelSunken);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(ops[6 + i].kind, Kind::Polygon);
        QCOMPARE(ops[6 + i].points, edge[i].points);
        QCOMPARE(ops[6 + i].fillColor, edge[i].fill);
        // The polygons are filled without an outline, as a pen would add its own colour along the
        // edges of bands one pixel wide.
        QVERIFY(!ops[6 + i].penVisible);
    }
    // The pen is switched off for the bevel only; if it stayed off, later drawing would lose its
    // outlines.
    QVERIFY(s.penVisible());
    // the etched groove: outer line dark, inner line light
    QCOMPARE(s.pixel(200, 0).rgb(), Shadow());
    QCOMPARE(s.pixel(200, 1).rgb(), White);
    QCOMPARE(s.pixel(200, 59).rgb(), White);
    QCOMPARE(s.pixel(200, 58).rgb(), Shadow());
    // Row 2 lies just inside the groove and above the pictures, which start at row 6, so it shows
    // the button's edge. Later tests read the same row to tell flat, raised and sunken apart.
    QCOMPARE(s.pixel(200, 2).rgb(), Menu());
}

void TestForm1::statusBarDrawsAtItsPlaces() {
    LoadedForm rig;
    DrawingSurface &s = rig.f().Surface();
    s.setRecording(true);
    const int refreshes = s.refreshCount();
    rig.f().RedrawStatusBar();
    // The whole bar is drawn first and shown once, not once per panel.
    QCOMPARE(s.refreshCount(), refreshes + 1);

    std::vector<Rect> rectangles, textRects, framed;
    for (const DrawingSurface::Op &op : s.ops()) {
        if (op.kind == Kind::Rectangle)
            rectangles.push_back(op.rect);
        if (op.kind == Kind::Text) {
            textRects.push_back(op.rect);
            QCOMPARE(op.foreColor, RGBColor(0, 0, 0));
        }
    }
    // only the two number panels are erased
    QCOMPARE(rectangles, (std::vector<Rect>{{73, 328, 143, 352}, {219, 328, 289, 352}}));
    QCOMPARE(
        textRects,
        (std::vector<Rect>{
            {1, 334, 70, 352}, {73, 334, 143, 352}, {146, 334, 216, 352}, {219, 334, 289, 352}}));
    const std::vector<BevelPolygon> message =
        BevelPolygons({292, 328, 523, 352}, 1, 0, 0, BevelSunken, BevelRaised);
    // The message panel's frame is drawn last, so its six polygons are found by counting back from
    // the end of the list.
    const std::vector<DrawingSurface::Op> &ops = s.ops();
    for (int i = 0; i < 6; ++i)
        QCOMPARE(ops[ops.size() - 6 + i].points, message[i].points);
    // The message area is the panel {292, 328, 523, 352} drawn in by 4 on each side, which keeps
    // text off the frame.
    QCOMPARE(rig.f().MessageRect(), (Rect{296, 332, 519, 348}));

    // 1-pixel sunken frames with background columns between the panels
    QCOMPARE(s.pixel(73, 340).rgb(), Shadow());
    // Right and bottom edges are exclusive, so the panel from 73 to 143 has its light edge in
    // column 142, and the bar that ends at 352 has it in row 351.
    QCOMPARE(s.pixel(142, 340).rgb(), White);
    QCOMPARE(s.pixel(100, 328).rgb(), Shadow());
    QCOMPARE(s.pixel(100, 351).rgb(), White);
    // These are the outer columns of each gap. The panels ending at 70, 143, 216 and 289 are
    // followed by one starting 3 pixels further on, and 0 and 523 lie outside the first and the
    // last panel.
    for (const int x : {0, 70, 72, 143, 145, 216, 218, 289, 291, 523})
        QCOMPARE(s.pixel(x, 340).rgb(), Menu());
}

void TestForm1::statusBarCountsLinesAndSelection() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.show();
    DrawingSurface &s = f.Surface();
    s.setRecording(true);
    f.RedrawStatusBar();
    QCOMPARE(RecordedTexts(s), (QStringList{"ListItems", "0", "ListIndex", "0"}));

    // a refresh that changes no text draws and shows nothing
    const int refreshes = s.refreshCount();
    f.RefreshStatusBar();
    QCOMPARE(RecordedTexts(s).size(), 4);
    QCOMPARE(s.refreshCount(), refreshes);

    // At 16 bytes to a line, 40 bytes make three lines: 16, 16 and 8.
    f.terminal().AddBytesToLog(Terminal::Direction::Received, QByteArray(40, 'x'));
    QCOMPARE(ShownStatusTexts(s), (QStringList{"ListItems", "3", "ListIndex", "0"}));
    // The first four texts come from the full redraw. After them only "3" was drawn, so the panel
    // whose number did not change was left alone.
    QCOMPARE(RecordedTexts(s).mid(4), QStringList{"3"});
    QCOMPARE(f.List1->verticalScrollBar()->value(), 0);

    const QModelIndex first = f.List1->model()->index(0, 0);
    QTest::mouseClick(f.List1->viewport(), Qt::LeftButton, {}, f.List1->visualRect(first).center());
    // The panel counts from one: row 0 shows as "1", and "0" means that nothing is selected.
    QCOMPARE(ShownStatusTexts(s), (QStringList{"ListItems", "3", "ListIndex", "1"}));

    // appending keeps the selection where it was
    f.terminal().AddBytesToLog(Terminal::Direction::Received, QByteArray(5, 'y'));
    // Five bytes add a whole new line even though the last one held only 8 of its 16: a new block
    // does not fill up the line before it.
    QCOMPARE(ShownStatusTexts(s), (QStringList{"ListItems", "4", "ListIndex", "1"}));

    f.mnuClear->trigger();
    QCOMPARE(ShownStatusTexts(s), (QStringList{"ListItems", "0", "ListIndex", "0"}));
}

// The window repaints where something changed: a block that only adds lines
// shows the ListItems panel again, not the whole client area.
void TestForm1::aReceivedBlockShowsOnlyTheChangedPanel() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Collects the region of each paint event on its way to the client area. Returning false lets
    // the event go on, so the window still paints as usual.
    struct Paints : QObject {
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                regions.push_back(static_cast<QPaintEvent *>(event)->region());
            return false;
        }
        std::vector<QRegion> regions;
    } paints;
    f.clientArea()->installEventFilter(&paints);
    // the first blocks' paints may still carry what the first show drew
    for (int round = 0; round < 2; ++round) {
        f.terminal().AddBytesToLog(Terminal::Direction::Received, QByteArray(40, 'x'));
        QTRY_VERIFY(!paints.regions.empty());
        paints.regions.clear();
    }
    f.terminal().AddBytesToLog(Terminal::Direction::Received, QByteArray(40, 'x'));
    // Added without returning to the event loop, so both updates fall into one paint event, and
    // exactly one region is expected.
    f.terminal().AddBytesToLog(Terminal::Direction::Received, QByteArray(40, 'x'));
    QTRY_VERIFY(!paints.regions.empty());
    QCOMPARE(paints.regions.size(), size_t(1));
    // A QRegion takes a width and a height: 70 by 24 from (73, 328) is the panel that the status
    // bar test knows as {73, 328, 143, 352}.
    QCOMPARE(paints.regions.front(), QRegion(73, 328, 70, 24));
}

// Lines can arrive at every event pass during a file transfer; the log must
// paint them even when no zero timer has run since they were added.
void TestForm1::logPaintsLinesAddedSinceTheLastEventPass() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Goes straight into the log, and grab paints at once, so no event is handled between adding
    // the line and drawing it.
    AppendShown(f.terminal().Log(), "Received: 41 42 43");
    const QImage shown = f.List1->viewport()->grab().toImage();
    // Counts dark pixels in the corner where the first row's text stands. An empty row would leave
    // the count near zero; comparing exact glyphs would tie the test to one font.
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            dark += qGray(shown.pixel(x, y)) < 100;
    QVERIFY(dark > 30);
}

// Row places are row times height: at the end of a long log the last line
// sits at the bottom, is found under the mouse and counts in the status bar.
void TestForm1::logOfMillionsOfLinesScrollsToItsEnd() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    constexpr int Lines = 5000000;
    // The line count below depends on this value: 16 * 5000000 bytes give exactly five million
    // full lines.
    QCOMPARE(f.terminal().Settings().LineBytes, 16);
    f.terminal().AddBytesToLog(Terminal::Direction::Received, QByteArray(16 * Lines, 'z'));
    QCOMPARE(f.terminal().Log().count(), Lines);
    QScrollBar *bar = f.List1->verticalScrollBar();
    // The list lays out its new rows later, so the range is awaited. The maximum is the number of
    // rows less those that fit in the view, which is under 30 here.
    QTRY_VERIFY(bar->maximum() > Lines - 30);
    bar->setValue(bar->maximum());
    const QModelIndex last = f.List1->model()->index(Lines - 1, 0);
    const QRect r = f.List1->visualRect(last);
    QVERIFY(f.List1->viewport()->rect().contains(r.topLeft()));
    QVERIFY(r.bottom() < f.List1->viewport()->height());
    QCOMPARE(f.List1->indexAt(r.center()), last);
    // One row height below the middle of the last line there is no item, so that line really is
    // the end.
    QVERIFY(!f.List1->indexAt(r.center() + QPoint(0, r.height())).isValid());

    DrawingSurface &s = f.Surface();
    s.setRecording(true);
    // A full redraw while recording gives ShownStatusTexts all four texts to start from; the click
    // alone redraws only what it changes.
    f.RedrawStatusBar();
    QTest::mouseClick(f.List1->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(ShownStatusTexts(s), (QStringList{"ListItems", "5000000", "ListIndex", "5000000"}));
}

void TestForm1::drawBevelLeavesOutOtherStylesAndZeroWidths() {
    LoadedForm rig;
    Form1 &f = rig.f();
    DrawingSurface &s = f.Surface();
    s.setRecording(true);
    const Rect r{320, 100, 360, 130};

    f.InnerBevelWidth = 2;
    f.OuterBevelWidth = 1;
    f.BevelGapWidth = 1;
    // A full bevel is three bands of two polygons each. The band given style 5, which is neither
    // raised nor sunken, is skipped, and four polygons remain. The third must be the top left half
    // of the outer band, in the shadow colour.
    f.DrawBevel(s, r, 5, BevelSunken);
    QCOMPARE(s.ops().size(), size_t(4));
    QCOMPARE(s.ops()[2].points, BandPolygons(r, 0, 1).topLeft);
    QCOMPARE(s.ops()[2].fillColor, SystemColor(COLOR_BTNSHADOW));
    QVERIFY(s.penVisible());

    const QImage before = s.image();
    s.clearOps();
    f.InnerBevelWidth = 0;
    f.OuterBevelWidth = 0;
    f.BevelGapWidth = 0;
    f.DrawBevel(s, {400, 100, 440, 130}, BevelRaised, BevelSunken);
    // With all widths at zero the six polygons are still issued, but they enclose nothing, so the
    // image must come out unchanged.
    QCOMPARE(s.ops().size(), size_t(6));
    QCOMPARE(s.image(), before);
}

void TestForm1::restoreFromMinimisedRedrawsEverything() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    DrawingSurface &s = f.Surface();
    // Leaves button 0 looking pressed, so the last check can tell a full redraw, which makes it
    // flat again, from a window that kept its old picture.
    f.Form_MouseDown(1, 0, 30, 30);
    s.setRecording(true);
    f.setWindowState(Qt::WindowMinimized);
    f.setWindowState(Qt::WindowNoState);
    bool strip = false;
    for (const DrawingSurface::Op &op : s.ops())
        strip = strip || (op.kind == Kind::Rectangle && op.rect == Rect{0, 0, 524, 60});
    QVERIFY(strip);
    // The status texts must be the last four recorded, in panel order. Earlier ones may come from
    // the change to the minimised state.
    QCOMPARE(RecordedTexts(s).mid(RecordedTexts(s).size() - 4),
             (QStringList{"ListItems", "0", "ListIndex", "0"}));
    QCOMPARE(s.pixel(30, 2).rgb(), Menu());
}

void TestForm1::menuCaptionsAndShortcuts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    const QKeySequence none;
    QTest::newRow("mnuFile") << "mnuFile"
                             << "File(&F)" << none;
    QTest::newRow("mnuSendFile") << "mnuSendFile"
                                 << "Send File..." << QKeySequence("Ctrl+F");
    QTest::newRow("mnuSaveRecord") << "mnuSaveRecord"
                                   << "Save Record..." << QKeySequence("Ctrl+R");
    QTest::newRow("mnuExit") << "mnuExit"
                             << "Exit(&X)" << none;
    QTest::newRow("mnuSendReceive") << "mnuSendReceive"
                                    << "Send/Receive(&R)" << none;
    QTest::newRow("mnuSend") << "mnuSend"
                             << "Send" << QKeySequence("Ctrl+S");
    QTest::newRow("mnuReceive") << "mnuReceive"
                                << "Pause Receiving" << QKeySequence("Ctrl+P");
    QTest::newRow("mnuClear") << "mnuClear"
                              << "Clear" << QKeySequence("Ctrl+C");
    QTest::newRow("mnuSetting") << "mnuSetting"
                                << "Setting(&S)" << none;
    QTest::newRow("mnuHelp") << "mnuHelp"
                             << "Help(&H)" << none;
    // F1 is only part of the caption. The action has no shortcut, because the window handles the
    // key itself.
    QTest::newRow("mnuContent") << "mnuContent"
                                << "Content           F1" << none;
    QTest::newRow("mnuHomePage") << "mnuHomePage"
                                 << "Quenmarsh Web Site" << none;
    QTest::newRow("mnuAbout") << "mnuAbout"
                              << "About..." << none;
}

void TestForm1::menuCaptionsAndShortcuts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    LoadedForm rig;
    QAction *action = ActionNamed(rig.f(), name);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isEnabled());
    QVERIFY(action->isVisible());
    // A shortcut bound to the window works whichever child has the focus, which Ctrl+C over the
    // log relies on.
    if (!shortcut.isEmpty())
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
}

void TestForm1::menuBarOrder() {
    LoadedForm rig;
    Form1 &f = rig.f();
    QCOMPARE(Captions(f.menuBar()->actions()),
             (QStringList{"File(&F)", "Send/Receive(&R)", "Setting(&S)", "Help(&H)"}));
    // This entry is a command in the bar itself and opens no menu, so it is triggered directly.
    QVERIFY(!f.mnuSetting->menu());
    QCOMPARE(Captions(f.mnuFile->actions()),
             (QStringList{"Send File...", "Save Record...", "Exit(&X)"}));
    QCOMPARE(Captions(f.mnuSendReceive->actions()),
             (QStringList{"Send", "Pause Receiving", "-", "Clear"}));
    QCOMPARE(Captions(f.mnuHelp->actions()),
             (QStringList{"Content           F1", "-", "Quenmarsh Web Site", "About..."}));
}

void TestForm1::menuCommandsReachTheirHandlers() {
    LoadedForm rig;
    Form1 &f = rig.f();
    RecordingDialogs &d = rig.dialogs;

    // An empty answer is what a cancelled file dialog gives. That it has been used up afterwards
    // shows that the command did ask for a file.
    d.openAnswers.push_back(QString());
    f.mnuSendFile->trigger();
    QVERIFY(d.openAnswers.empty());

    d.saveAnswers.push_back(QString());
    f.mnuSaveRecord->trigger();
    QCOMPARE(d.saveFolders.size(), size_t(1));

    // The same action starts and stops: its caption names what the next trigger will do, so it
    // changes along with the state.
    f.mnuSend->trigger();
    QVERIFY(f.terminal().Sending());
    QCOMPARE(f.mnuSend->text(), QStringLiteral("Stop Sending"));
    f.mnuSend->trigger();
    QCOMPARE(f.mnuSend->text(), QStringLiteral("Send"));

    f.mnuReceive->trigger();
    QVERIFY(!f.terminal().Receiving());
    QCOMPARE(f.mnuReceive->text(), QStringLiteral("Receive"));
    // Button 1 starts at x = 61 and must change its picture even though the command came from the
    // menu.
    QVERIFY(ShowsPicture(f.Surface(), ToolbarPicture(2), 61, 6));

    f.terminal().AddBytesToLog(Terminal::Direction::Received, "abc");
    f.mnuClear->trigger();
    QCOMPARE(f.terminal().Log().count(), 0);

    f.mnuSetting->trigger();
    QCOMPARE(d.modalCount, 1);

    bool aboutShown = false;
    // Set only now, so the settings dialog above ran without it. The hook looks at the dialog's
    // type and then accepts it.
    d.onShowModal = [&](QDialog &dialog) {
        aboutShown = qobject_cast<frmAbout *>(&dialog) != nullptr;
        dialog.accept();
    };
    f.mnuAbout->trigger();
    QVERIFY(aboutShown);

    f.mnuHomePage->trigger();
    QCOMPARE(d.urls, (std::vector<QUrl>{QUrl(HomePageAddress)}));

    // The command sends an F1 key and does not open the help itself. The rig only records the key,
    // so no help window appears here.
    f.mnuContent->trigger();
    QCOMPARE(d.keys, (std::vector<int>{Qt::Key_F1}));
}

// A list view would take Ctrl+C as Copy; the menu's shortcut must win.
void TestForm1::ctrlCClearsEvenWithTheLogFocused() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.show();
    // Qt delivers shortcuts to the active window only, so the window has to be activated and
    // waited for before any key is sent.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.terminal().AddBytesToLog(Terminal::Direction::Received, "abc");
    f.List1->setFocus();
    // A current line gives the list something it could copy, so the key is truly contested.
    f.List1->setCurrentIndex(f.List1->model()->index(0, 0));
    QVERIFY(f.List1->hasFocus());
    QTest::keyClick(f.List1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.terminal().Log().count(), 0);

    QTest::keyClick(f.List1, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!f.terminal().Receiving());
}

void TestForm1::firstMoveOntoAButtonRaisesIt() {
    LoadedForm rig;
    Form1 &f = rig.f();
    DrawingSurface &s = f.Surface();
    // The handlers take button, shift state, x and y. Button 0 means none is held, and (400, 200)
    // lies over the log, away from the toolbar.
    f.Form_MouseMove(0, 0, 400, 200);
    QCOMPARE(f.HotButton, -1);
    f.Form_MouseMove(0, 0, 30, 30);
    QCOMPARE(f.HotButton, 0);
    // A raised button is light along the top and dark along the bottom, just inside the groove.
    // Its neighbour at x = 100 must stay flat.
    QCOMPARE(s.pixel(30, 2).rgb(), White);
    QCOMPARE(s.pixel(30, 57).rgb(), Shadow());
    QCOMPARE(s.pixel(100, 2).rgb(), Menu());

    // Moving within the same button draws and shows nothing, which spares a refresh for each mouse
    // move.
    const int refreshes = s.refreshCount();
    f.Form_MouseMove(0, 0, 31, 31);
    QCOMPARE(s.refreshCount(), refreshes);

    // with a button held the look does not follow
    f.Form_MouseMove(1, 0, 100, 30);
    QCOMPARE(f.HotButton, 0);
    QCOMPARE(s.pixel(30, 2).rgb(), White);

    f.Form_MouseMove(0, 0, 100, 30);
    // With no button held, one move does both halves: button 0 goes flat and button 1 is raised.
    QCOMPARE(f.HotButton, 1);
    QCOMPARE(s.pixel(30, 2).rgb(), Menu());
    QCOMPARE(s.pixel(100, 2).rgb(), White);
}

void TestForm1::pressOverTwoReleaseOverFourRunsHelp() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.Form_MouseDown(1, 0, 140, 30);
    QCOMPARE(f.Surface().pixel(140, 2).rgb(), Shadow());
    f.Form_MouseUp(1, 0, 260, 30);
    // Button 2 would have opened a modal dialog. The place of the release alone decides the
    // command, so only the help key of button 4 is sent.
    QCOMPARE(rig.dialogs.modalCount, 0);
    QCOMPARE(rig.dialogs.keys, (std::vector<int>{Qt::Key_F1}));
    QCOMPARE(f.Surface().pixel(260, 2).rgb(), White);
    QCOMPARE(f.Surface().pixel(140, 2).rgb(), Menu());
    // Pressing and releasing change the look but not the hovered index, which is left to mouse
    // moves.
    QCOMPARE(f.HotButton, -1);
}

void TestForm1::pressOnBackgroundReleaseOverButtonRunsIt() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.terminal().AddBytesToLog(Terminal::Direction::Received, "abc");
    // 61 is where button 0 ends and button 1 begins, and 300 is past the end of the last button at
    // 293. Neither press may influence what the release at 200 runs.
    f.Form_MouseDown(1, 0, 61, 30);
    f.Form_MouseDown(1, 0, 300, 30);
    f.Form_MouseUp(1, 0, 200, 30);
    QCOMPARE(f.terminal().Log().count(), 0);

    f.Form_MouseDown(1, 0, 200, 58);
    // Coordinates may be fractions: 2.5 is just inside the top of button 2 and already counts as
    // on it, so its dialog opens.
    f.Form_MouseUp(1, 0, 140, 2.5);
    QCOMPARE(rig.dialogs.modalCount, 1);

    // middle and right buttons run no command
    f.Form_MouseDown(4, 0, 30, 30);
    f.Form_MouseUp(4, 0, 30, 30);
    f.Form_MouseUp(2, 0, 30, 30);
    QVERIFY(!f.terminal().Sending());
}

void TestForm1::dragOutKeepsTheSunkenLook() {
    LoadedForm rig;
    Form1 &f = rig.f();
    DrawingSurface &s = f.Surface();
    f.Form_MouseDown(1, 0, 30, 30);
    QCOMPARE(s.pixel(30, 2).rgb(), Shadow());
    QCOMPARE(s.pixel(30, 57).rgb(), White);
    f.Form_MouseMove(1, 0, 200, 30);
    f.Form_MouseMove(1, 0, 700, 500);
    // Released far outside the window, so no command runs. Nothing redraws the button either, and
    // it stays sunken until the hovered index changes.
    f.Form_MouseUp(1, 0, 700, 500);
    QVERIFY(!f.terminal().Sending());
    QCOMPARE(s.pixel(30, 2).rgb(), Shadow());

    // the last hovered index was -1: a move to no button changes nothing
    f.Form_MouseMove(0, 0, 700, 500);
    QCOMPARE(s.pixel(30, 2).rgb(), Shadow());
    f.Form_MouseMove(0, 0, 200, 30);
    QCOMPARE(s.pixel(30, 2).rgb(), Menu());
    QCOMPARE(s.pixel(200, 2).rgb(), White);
}

void TestForm1::realMouseEventsReachTheToolbar() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Without tracking, Qt reports moves only while a button is held, and the raised look could
    // never appear.
    QVERIFY(f.clientArea()->hasMouseTracking());
    QTest::mousePress(f.clientArea(), Qt::LeftButton, {}, QPoint(140, 30));
    QCOMPARE(f.Surface().pixel(140, 2).rgb(), Shadow());
    QTest::mouseRelease(f.clientArea(), Qt::LeftButton, {}, QPoint(260, 30));
    QCOMPARE(rig.dialogs.keys, (std::vector<int>{Qt::Key_F1}));
    // Shows that Qt's button and modifier values arrive as the numbers the direct calls use: right
    // as 2, and all three keys together as 7.
    QTest::mouseClick(f.clientArea(), Qt::RightButton,
                      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, QPoint(400, 30));
    QVERIFY(f.lblEasterEgg->isVisible());
}

void TestForm1::sendButtonShowsTheState() {
    LoadedForm rig;
    Form1 &f = rig.f();
    DrawingSurface &s = f.Surface();
    f.Form_MouseDown(1, 0, 30, 30);
    f.Form_MouseUp(1, 0, 30, 30);
    QVERIFY(f.terminal().Sending());
    // Sending goes on from the timer after the click, until a second click stops it.
    QVERIFY(f.terminal().Timer1().enabled());
    QCOMPARE(f.mnuSend->text(), QStringLiteral("Stop Sending"));
    QVERIFY(ShowsPicture(s, ToolbarPicture(1), 3, 6, 1));
    // After the release the button is raised, as the mouse is still over it, and the new picture
    // has been drawn along with it.
    QCOMPARE(s.pixel(30, 2).rgb(), White);

    f.Form_MouseDown(1, 0, 30, 30);
    f.Form_MouseUp(1, 0, 30, 30);
    QVERIFY(!f.terminal().Sending());
    QCOMPARE(f.mnuSend->text(), QStringLiteral("Send"));
    QVERIFY(ShowsPicture(s, ToolbarPicture(0), 3, 6, 1));
    QCOMPARE(s.pixel(30, 2).rgb(), White);
}

void TestForm1::rightReleaseFillsAndFlipsTheCreditLabel() {
    LoadedForm rig;
    QLabel *label = rig.f().lblEasterEgg;
    // A right release without modifiers fills in the text and fits the label to it, but leaves it
    // hidden.
    rig.f().Form_MouseUp(2, 0, 100, 100);
    QCOMPARE(label->text(), BuildCreditText());
    QCOMPARE(label->size(), label->sizeHint());
    QVERIFY(label->isHidden());
    // The shift state is a sum of 1, 2 and 4. Here 3 lacks the 4 and 6 lacks the 1, so neither
    // shows the label; only 7 has all three.
    rig.f().Form_MouseUp(2, 3, 100, 100);
    rig.f().Form_MouseUp(2, 6, 100, 100);
    QVERIFY(label->isHidden());
    rig.f().Form_MouseUp(1, 7, 400, 200);
    QVERIFY(label->isHidden());
    rig.f().Form_MouseUp(2, 7, 100, 100);
    QVERIFY(!label->isHidden());
    // The same gesture hides the label again, and its position does not matter: this point lies
    // outside the window.
    rig.f().Form_MouseUp(2, 7, 700, -50);
    QVERIFY(label->isHidden());
}

// The menu, the toolbar and the user's own key all end in one help window
// on one page; no browser is involved.
void TestForm1::everyHelpPathOpensTheSamePage() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.show();
    RecordingDialogs &d = rig.dialogs;
    f.mnuContent->trigger();
    f.Form_MouseUp(1, 0, 260, 30);
    QCOMPARE(d.keys, (std::vector<int>{Qt::Key_F1, Qt::Key_F1}));
    QVERIFY(!f.helpWindow());
    // The rig recorded the keys but did not deliver them, so the test now plays them to the window
    // as a user would press them.
    for (const int key : d.keys)
        QTest::keyClick(&f, Qt::Key(key));
    // A QPointer turns null if the window is deleted, so the comparison below cannot match a stale
    // address.
    QPointer<HelpWindow> help = f.helpWindow();
    QVERIFY(help);
    f.List1->setFocus();
    // Neither the list nor the combo box uses F1, so the key travels up to the window, which must
    // bring back the help window it already has.
    QTest::keyClick(f.List1, Qt::Key_F1);
    QTest::keyClick(f.cmbDataType, Qt::Key_F1);

    QCOMPARE(f.helpWindow(), help.data());
    QVERIFY(help->isVisible());
    QCOMPARE(help->txtPage->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
    QVERIFY(help->txtPage->toPlainText().contains("Tarvelink"));
    // The page links to these, and a missing resource would show only once a reader followed the
    // link, so each is looked up by path.
    for (const char *linked : {"window.html", "settings.html", "style.css"})
        QVERIFY(QFileInfo::exists(QStringLiteral(":/help/") + QString::fromLatin1(linked)));
    QVERIFY(d.urls.empty());
}

void TestForm1::webSiteErrorsAreSwallowed() {
    LoadedForm rig;
    // Makes each attempt to open the address fail. The second trigger shows that a failure does
    // not disable the command.
    rig.dialogs.urlResult = false;
    rig.f().mnuHomePage->trigger();
    rig.f().mnuHomePage->trigger();
    QCOMPARE(rig.dialogs.urls.size(), size_t(2));
    QVERIFY(rig.dialogs.boxes.empty());
}

// Placed before it is shown, the dialog keeps its place however the screen
// frames it: Qt's own placement, left to itself, guesses a 10 by 40 pixel
// frame where there is none (X without a window manager). Taken with the
// window's own frame, and once shown, its centre is the window's.
void TestForm1::dialogsOpenCentredOnTheWindow() {
    LoadedForm rig;
    Form1 &f = rig.f();
    f.move(137, 91);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QRect window = f.frameGeometry();
    // The widths of the window's own frame: left, top, right and bottom. All are zero where
    // nothing draws a frame.
    const QMargins frame(f.geometry().left() - window.left(), f.geometry().top() - window.top(),
                         window.right() - f.geometry().right(),
                         window.bottom() - f.geometry().bottom());
    std::vector<QRect> places;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        // Taken before the dialog is shown, when it has no frame yet. pos() is the corner
        // including the frame but size() leaves the frame out, so the size is grown to match.
        places.push_back(QRect(dialog.pos(), dialog.size().grownBy(frame)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        places.push_back(dialog.frameGeometry());
        dialog.hide();
    };
    f.mnuSetting->trigger();
    f.mnuAbout->trigger();
    // Two dialogs, each measured before and after it is shown. Without this check an empty list
    // would pass the loop below.
    QCOMPARE(places.size(), size_t(4));
    for (const QRect &place : places) {
        const QPoint off = place.center() - window.center();
        // Centres are whole pixels, so an odd difference in size can move one by a pixel; more
        // than that is a wrong place.
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QStringLiteral("%1 px right, %2 px down").arg(off.x()).arg(off.y())));
    }
}

// Creates the QApplication before any slot runs; widgets, fonts and the palette behind the system
// colours depend on it.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
