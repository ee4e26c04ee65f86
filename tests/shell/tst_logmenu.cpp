/*
 * Exercises the log's context menu on a real, active main window: copying, finding, filtering,
 * highlighting, following, time formats and the tool windows. Each test builds a Shown, which
 * loads the form and fills its log, then acts by key, click or menu action. Results are read back
 * where a user would meet them: the clipboard, the selection, the status bar's drawn texts, a
 * saved record or the settings file. Tests of settings kept across runs start a second Shown from
 * the file the first one left.
 */
#include "formrig.h"
#include "log/logfilter.h"
#include "log/logsearch.h"
#include "readout/readouthost.h"
#include "readout/readoutwindow.h"
#include "shell/filterbox.h"
#include "shell/findbox.h"
#include "shell/highlightdialog.h"
#include "shell/logmenu.h"
#include "shell/logview.h"
#include "shell/toolswindow.h"
#include "tests/support/logtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace Tarvelink;

namespace {

// A window on screen and active, so that its shortcuts work, over a log of
// `lines` lines "Received: 0" ... in Ascii.
struct Shown : FormRig {
    explicit Shown(int lines = 0, const QByteArray &settings = DefaultSettings())
        : FormRig(settings) {
        form->Form_Load();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        for (int i = 0; i < lines; ++i)
            AppendShown(log(), "Received: " + QByteArray::number(i), 1000 * i);
    }
    Form1 &f() { return *form; }
    LogMenu &menu() { return *form->logMenu(); }
    LogModel &log() { return form->terminal().Log(); }
    LogView &view() { return *form->List1; }
    QPoint rowCenter(int row) { return view().visualRect(log().index(row)).center(); }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(view().viewport(), Qt::LeftButton, modifiers, rowCenter(row));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&view(), Qt::Key(key), modifiers);
    }
    // Works from the selection's ranges, which hold a block of rows as one item, and sorts because
    // ranges come in no fixed order. The rows are those of the view's model, so under a filter
    // they count matching lines.
    QList<int> selectedRows() {
        QList<int> rows;
        for (const QItemSelectionRange &range : view().selectionModel()->selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows << row;
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Reads the list index off the status bar as drawn: the redraw is recorded and its fourth text
    // taken. clearOps comes first so that earlier drawing does not shift the position. The number
    // is one-based, so row 5 reads 6, and value() gives an empty string when fewer texts were
    // drawn.
    QString listIndex() {
        DrawingSurface &s = f().Surface();
        s.setRecording(true);
        s.clearOps();
        f().RedrawStatusBar();
        return RecordedTexts(s).value(3);
    }
};

// Both ends are included: Range(5, 7) is 5, 6, 7.
QList<int> Range(int first, int last) {
    QList<int> rows;
    for (int row = first; row <= last; ++row)
        rows << row;
    return rows;
}

// Separators become "-", so a test can compare commands and grouping in one list. A submenu
// appears by its title only.
QStringList Captions(const QMenu &menu) {
    QStringList captions;
    for (const QAction *action : menu.actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

} // namespace

class TestLogMenu : public QObject {
    Q_OBJECT
private slots:
    void menuHoldsTheCommandsOnFreeKeys();
    void rightButtonOnTheLogOpensTheMenu();
    void clicksKeepTheSelectedLine();
    void shiftExtendsFromTheClickedLine_data();
    void shiftExtendsFromTheClickedLine();
    void copyPutsTheSelectedLinesAsShown();
    void copyAndFindOnAMillionLines();
    void findBoxFindsBothWaysAndSaysWhenNothingIsThere();
    void showWholeLogAsChangesWhatIsShownCopiedAndSaved();
    void copyPayloadLeavesTimeAndPrefix();
    void findBytesMatchesThePayloadWhateverIsShown();
    void timeFormatsInTheSavedRecord_data();
    void timeFormatsInTheSavedRecord();
    void filterShowsTheMatchingLinesAndCountsTheWholeLog();
    void highlightRulesAreEditedAndKeptAcrossRuns();
    void followKeepsTheEndInSightUntilScrolledUp();
    void togglesAreSettingsKeptAcrossRuns();
    void toolsAndReadoutOpenTheirWindows();
};

void TestLogMenu::menuHoldsTheCommandsOnFreeKeys() {
    Shown s;
    LogMenu &m = s.menu();
    QCOMPARE(Captions(*m.mnuLog),
             (QStringList{"Copy", "Copy All", "Copy Payload", "Select All", "-", "Find...",
                          "Find Bytes...", "Filter...", "Highlight...", "-", "Show Whole Log As",
                          "Follow New Data", "Timestamps", "Time Format", "Resizable Window", "-",
                          "Disconnect", "Tools...", "Readout..."}));
    QCOMPARE(Captions(*m.mnuShowAs), (QStringList{"Ascii", "Dec", "Hex", "Hex + Ascii"}));
    QCOMPARE(m.mnuShowAscii->shortcut(), QKeySequence("Ctrl+Alt+A"));
    QCOMPARE(m.mnuShowDec->shortcut(), QKeySequence("Ctrl+Alt+D"));
    QCOMPARE(m.mnuShowHex->shortcut(), QKeySequence("Ctrl+Alt+H"));
    QCOMPARE(m.mnuCopyPayload->shortcut(), QKeySequence("Ctrl+Alt+C"));
    QVERIFY(m.mnuTimeOfDay->isChecked());
    QCOMPARE(m.mnuCopy->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl+Shift+C"), QKeySequence("Ctrl+Ins")}));
    QCOMPARE(m.mnuSelectAll->shortcut(), QKeySequence("Ctrl+A"));
    QCOMPARE(m.mnuFind->shortcut(), QKeySequence("Ctrl+Shift+F"));
    QCOMPARE(m.mnuFilter->shortcut(), QKeySequence("Ctrl+Shift+L"));
    QCOMPARE(m.mnuFindNext->shortcut(), QKeySequence("F3"));
    QCOMPARE(m.mnuFindPrevious->shortcut(), QKeySequence("Shift+F3"));
    QCOMPARE(m.mnuTools->shortcut(), QKeySequence("Ctrl+T"));
    QCOMPARE(m.mnuReadout->shortcut(), QKeySequence("Ctrl+D"));
    QVERIFY(m.mnuFollow->isCheckable() && !m.mnuFollow->isChecked());
    QVERIFY(m.mnuTimestamps->isCheckable() && !m.mnuTimestamps->isChecked());
    QVERIFY(m.mnuResizable->isCheckable() && !m.mnuResizable->isChecked());
    // No key of the window does two things, and the menu bar's keep theirs.
    QList<QKeySequence> keys;
    // Gathers the window's own actions and those of the menus under the menu bar, submenus
    // included, since findChildren searches all levels. An action that stood in two of these
    // places would fail the check below too, as its key would be met twice.
    QList<QAction *> actions = s.f().actions();
    for (QMenu *menu : s.f().menuBar()->findChildren<QMenu *>())
        actions += menu->actions();
    for (const QAction *action : actions)
        for (const QKeySequence &key : action->shortcuts()) {
            QVERIFY2(!keys.contains(key), qPrintable(key.toString()));
            keys << key;
        }
    for (const char *fixed : {"Ctrl+F", "Ctrl+R", "Ctrl+S", "Ctrl+P", "Ctrl+C"})
        QVERIFY(keys.contains(QKeySequence(fixed)));
    // Ctrl+C clears the log in this window, which is why copying has Ctrl+Shift+C and Ctrl+Ins
    // instead.
    QCOMPARE(s.f().mnuClear->shortcut(), QKeySequence("Ctrl+C"));
}

void TestLogMenu::rightButtonOnTheLogOpensTheMenu() {
    Shown s(20);
    const QString credit = s.f().lblEasterEgg->text();
    const QPoint at = s.rowCenter(3);
    // The event carries the point twice, in viewport and in screen coordinates; the menu is
    // expected at the screen position.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, s.view().viewport()->mapToGlobal(at));
    QApplication::sendEvent(s.view().viewport(), &event);
    QTRY_VERIFY(s.menu().mnuLog->isVisible());
    // One pixel inwards from the point, to be inside the menu and not on its corner.
    QVERIFY(
        s.menu().mnuLog->geometry().contains(s.view().viewport()->mapToGlobal(at) + QPoint(1, 1)));
    s.menu().mnuLog->hide();
    // Opening the menu must leave the credit label as it was, its text unchanged and still hidden.
    QCOMPARE(s.f().lblEasterEgg->text(), credit);
    QVERIFY(s.f().lblEasterEgg->isHidden());
}

// The log keeps a list box's rules for plain clicks with its wider
// selection: a Ctrl+click on the selected line or a click below the last
// one leaves the line selected.
void TestLogMenu::clicksKeepTheSelectedLine() {
    Shown s(10);
    s.click(5);
    QCOMPARE(s.listIndex(), QStringLiteral("6"));
    // In Qt's usual extended selection a Ctrl+click on a selected line takes it out of the
    // selection. Here the line has to stay.
    s.click(5, Qt::ControlModifier);
    QCOMPARE(s.selectedRows(), QList<int>{5});
    QCOMPARE(s.listIndex(), QStringLiteral("6"));
    QTest::mouseClick(s.view().viewport(), Qt::LeftButton, {},
                      QPoint(10, s.view().viewport()->height() - 2));
    QCOMPARE(s.selectedRows(), QList<int>{5});
    QCOMPARE(s.listIndex(), QStringLiteral("6"));
}

void TestLogMenu::shiftExtendsFromTheClickedLine_data() {
    QTest::addColumn<QList<int>>("keys"); // after a click on row 5
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("current");
    // The clicked row 5 is the fixed end in each row of the table. The last column is the row the
    // keys arrive at, which is the moving end of the selection.
    QTest::newRow("Shift+Down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << Range(5, 7) << 7;
    // Down goes to 6, then three times Up to 5, 4 and 3. The selection shrinks back to the clicked
    // line and grows out on its other side.
    QTest::newRow("down, then back up past the click")
        << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up} << Range(3, 5) << 3;
    QTest::newRow("Shift+Home") << QList<int>{Qt::Key_Home} << Range(0, 5) << 0;
    QTest::newRow("Shift+End") << QList<int>{Qt::Key_End} << Range(5, 199) << 199;
}

void TestLogMenu::shiftExtendsFromTheClickedLine() {
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, rows);
    QFETCH(int, current);
    Shown s(200);
    s.click(5);
    QCOMPARE(s.listIndex(), QStringLiteral("6"));
    for (const int key : keys)
        s.key(key, Qt::ShiftModifier);
    QCOMPARE(s.selectedRows(), rows);
    QCOMPARE(s.view().currentIndex().row(), current);
    // The list index stays on the clicked line, row 5 shown as 6, while the current index moves
    // with the keys. The two are separate, and code that needs the end of the selection must not
    // take the list index for it.
    QCOMPARE(s.listIndex(), QStringLiteral("6"));
    // A plain move selects one line again, and ListIndex follows it.
    const int next = current < 199 ? current + 1 : current - 1;
    s.key(current < 199 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(s.selectedRows(), QList<int>{next});
    QCOMPARE(s.listIndex(), QString::number(next + 1));
}

void TestLogMenu::copyPutsTheSelectedLinesAsShown() {
    Shown s(40);
    // 45296789 ms after midnight is 12:34:56.789. The carriage return in the text is shown and
    // copied as the visible symbol U+240D, so it does not break the line on the clipboard.
    AppendShown(s.log(), "Received: a\rb", 45296789);
    s.click(38);
    s.click(40, Qt::ShiftModifier);
    QCOMPARE(s.selectedRows(), Range(38, 40));
    QCOMPARE(s.listIndex(), QStringLiteral("39"));
    QApplication::clipboard()->clear();
    s.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Received: 38\nReceived: 39\nReceived: a\u240Db"));
    // The log still has its 40 lines and the one added: the copy key has not set off Ctrl+C, which
    // clears.
    QCOMPARE(s.log().count(), 41);
    // As shown: with timestamps, each line after its time.
    s.menu().mnuTimestamps->trigger();
    // Copies by the second key, Ctrl+Ins, so both shortcuts are used in this test.
    s.key(Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("00:00:38.000 Received: 38\n00:00:39.000 Received: 39\n"
                            "12:34:56.789 Received: a\u240Db"));
    // A Shift+click on a line far below extends from the clicked one too.
    s.click(2);
    // Scrolling between the two clicks must not move the fixed end of the selection: it stays at
    // row 2 while the second click lands at another scroll position.
    s.view().verticalScrollBar()->setValue(s.view().verticalScrollBar()->maximum());
    s.click(39, Qt::ShiftModifier);
    QCOMPARE(s.selectedRows(), Range(2, 39));
    QCOMPARE(s.listIndex(), QStringLiteral("3"));
}

void TestLogMenu::copyAndFindOnAMillionLines() {
    constexpr int Lines = 1000000;
    Shown s;
    // The sizes below rest on 16 bytes to a line. If that default changes, this check fails first
    // and tells why.
    QCOMPARE(s.f().terminal().Settings().LineBytes, 16);
    s.f().cmbDataType->setCurrentIndex(2);
    QByteArray block(16 * (Lines - 1), '\x11');
    s.f().terminal().AddBytesToLog(Terminal::Direction::Received, block);
    s.f().terminal().AddBytesToLog(Terminal::Direction::Received, "needle");
    QCOMPARE(s.log().count(), Lines);
    // A full line that is not the last of its block has a space after each byte, also the last: 10
    // characters of prefix and 16 times 3 make 58.
    const QString line = QStringLiteral("Received: ") + QStringLiteral("11 ").repeated(16);

    // No line has been clicked before this, and selecting all makes the list index 1, not the last
    // line.
    s.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(s.selectedRows().size(), Lines);
    QCOMPARE(s.listIndex(), QStringLiteral("1"));
    s.menu().mnuCopy->trigger();
    const QString copied = QApplication::clipboard()->text();
    // The block's last line has no separator after its last byte.
    QCOMPARE(copied.size(), (Lines - 1) * (line.size() + 1) - 1 + 27);
    // Only the start and the end are compared in full; with the exact size above, that covers the
    // text without building a second copy of some 59 million characters.
    QCOMPARE(copied.left(line.size() + 1), line + QLatin1Char('\n'));
    QVERIFY(copied.endsWith(line.chopped(1) + QStringLiteral("\nReceived: 6E 65 65 64 6C 65")));
    QApplication::clipboard()->clear();
    s.menu().mnuCopyAll->trigger();
    // With no filter set and the whole log selected, Copy and Copy All must give the same text.
    QCOMPARE(QApplication::clipboard()->text(), copied);

    // Find leaves from the first line; the window answers between slices.
    s.click(0);
    s.menu().mnuFind->trigger();
    FindBox *box = s.menu().findBox();
    QVERIFY(box && box->isVisible());
    // Typed in lower case while the log shows 6C 65, so this finds its line only if case is
    // ignored. The one match is in the last line, which makes the search cross the whole log.
    QTest::keyClicks(box->txtFind, QStringLiteral("6c 65"));
    // Both spies are set before Return starts the search, so no signal can be missed.
    QSignalSpy progress(&s.menu().search(), &LogSearch::progress);
    QSignalSpy finished(&s.menu().search(), &LogSearch::finished);
    bool answered = false;
    QStringList statuses;
    connect(&s.menu().search(), &LogSearch::progress, this,
            [&] { statuses << box->lblStatus->text(); });
    // This timer can fire only when control is back in the event loop. If the search ran in one
    // go, finished would already be there and answered would stay false.
    QTimer::singleShot(0, this, [&] { answered = finished.isEmpty(); });
    QTest::keyClick(box->txtFind, Qt::Key_Return);
    QVERIFY(finished.wait(60000));
    QVERIFY(answered);
    // The search reports about once per slice of SliceRows rows; one report fewer is allowed.
    QVERIFY(progress.count() >= Lines / LogSearch::SliceRows - 1);
    QVERIFY(statuses.size() > 1 && statuses.last().startsWith(QStringLiteral("Searching... ")));
    QCOMPARE(s.selectedRows(), QList<int>{Lines - 1});
    QCOMPARE(s.listIndex(), QString::number(Lines));
    // Selecting the match is not enough: the view must also have scrolled to it.
    QVERIFY(s.view().visualRect(s.log().index(Lines - 1)).intersects(s.view().viewport()->rect()));
    QCOMPARE(box->lblStatus->text(), QString());
}

void TestLogMenu::findBoxFindsBothWaysAndSaysWhenNothingIsThere() {
    Shown s(30);
    // F3 with nothing to look for yet asks for it.
    s.key(Qt::Key_F3);
    FindBox *box = s.menu().findBox();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Find"));
    box->txtFind->setText(QStringLiteral("ceived: 2"));
    box->cmdFindNext->click();
    QCOMPARE(s.view().currentIndex().row(), 2);
    QTest::keyClick(box->txtFind, Qt::Key_F3);
    QCOMPARE(s.view().currentIndex().row(), 20);
    QTest::keyClick(box->txtFind, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(s.view().currentIndex().row(), 2);
    box->cmdFindPrevious->click();
    QCOMPARE(s.view().currentIndex().row(), 29);
    QCOMPARE(s.listIndex(), QStringLiteral("30"));
    // Closed, the box keeps the text for F3 in the main window.
    box->close();
    // A window's shortcuts work only while it is active, and the find box had been in front.
    s.f().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.f()));
    s.key(Qt::Key_F3);
    // The search goes on from row 29 and wraps to the first match, row 2.
    QCOMPARE(s.view().currentIndex().row(), 2);
    s.menu().mnuFind->trigger();
    // The same box is used again: the pointer taken before it was closed still holds, and so does
    // the text.
    QCOMPARE(box->txtFind->text(), QStringLiteral("ceived: 2"));
    box->txtFind->setText(QStringLiteral("nowhere"));
    box->cmdFindNext->click();
    QCOMPARE(box->lblStatus->text(), QStringLiteral("Not found"));
    // A search without a match leaves the current line where it was.
    QCOMPARE(s.view().currentIndex().row(), 2);
}

// Lines received in Ascii, shown again as Hex by its key, then as Hex +
// Ascii; the toolbar's list goes on choosing for new lines.
void TestLogMenu::showWholeLogAsChangesWhatIsShownCopiedAndSaved() {
    Shown s;
    s.f().cmbDataType->setCurrentIndex(0);
    s.f().terminal().AddBytesToLog(Direction::Received, "AB\r");
    // Only the lines already in the log change. The next line comes in as plain Ascii, because the
    // toolbar's list still stands at its first entry.
    s.key(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(s.log().text(0), QStringLiteral("Received: 41 42 0D"));
    s.f().terminal().AddBytesToLog(Direction::Received, "C");
    QCOMPARE(s.log().text(1), QStringLiteral("Received: C"));
    s.key(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    // Both arguments are row numbers and both rows are included. The bytes are written in decimal,
    // so A, B and the carriage return read 65 66 13.
    QCOMPARE(s.log().text(0, 1), QStringLiteral("Received: 65 66 13\nReceived: 67"));
    s.menu().mnuShowHexAscii->trigger();
    // The character column lines up for all lines: one byte leaves 15 places of 3 characters
    // empty, and a gap of 2 follows, 47 spaces in all. With the two digits of 43, C stands at
    // column 49 after the prefix.
    QCOMPARE(s.log().text(1), QStringLiteral("Received: 43") +
                                  QString(3 * 15 + 2, QLatin1Char(' ')) + QStringLiteral("C"));
    s.key(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    s.key(Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->clear();
    s.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Received: AB\u240D\nReceived: C"));
    QTemporaryDir dir;
    s.f().terminal().WriteRecordFile(dir.filePath("r.txt"));
    QFile saved(dir.filePath("r.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The record file keeps the received carriage return as the byte itself, followed by the
    // line's own CR LF. Only the view and the clipboard use the visible symbol.
    QCOMPARE(saved.readAll(), QByteArray("Received: AB\r\r\nReceived: C\r\n"));
}

void TestLogMenu::copyPayloadLeavesTimeAndPrefix() {
    Shown s;
    s.f().terminal().SetArrivalSource([] { return ArrivalTime{0, 45296789}; });
    s.f().cmbDataType->setCurrentIndex(2);
    s.f().terminal().AddBytesToLog(Direction::Received, "\x01\x03\x02");
    s.f().cmbDataType->setCurrentIndex(0);
    s.f().terminal().AddBytesToLog(Direction::Received, "OK");
    // Timestamps are turned on to prove that they are left out of the copied payload although the
    // lines show them.
    s.menu().mnuTimestamps->trigger();
    s.click(0);
    s.click(1, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    s.key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    // Each payload keeps the form its line is shown in, so the first comes as hex and the second
    // as text, one line each.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("01 03 02\nOK"));
}

// The payloads hold 01 03 whatever the lines show; a pattern that is no
// hex says which token.
void TestLogMenu::findBytesMatchesThePayloadWhateverIsShown() {
    Shown s(5);
    // The two lines are shown in different forms, row 5 in decimal and row 6 in Ascii, yet the
    // byte search has to find both.
    s.f().cmbDataType->setCurrentIndex(1);
    s.f().terminal().AddBytesToLog(Direction::Received, "\x01\x03\x00");
    s.f().cmbDataType->setCurrentIndex(0);
    s.f().terminal().AddBytesToLog(Direction::Received, "x\x01\x03");
    s.menu().mnuFindBytes->trigger();
    FindBox *box = s.menu().findBox();
    QVERIFY(box && box->chkBytes->isChecked());
    // Bytes may be given with 0x and commas, or run together as 0103 further down; both mean the
    // same two bytes.
    box->txtFind->setText(QStringLiteral("0x01, 03"));
    box->cmdFindNext->click();
    QCOMPARE(s.view().currentIndex().row(), 5);
    box->cmdFindNext->click();
    QCOMPARE(s.view().currentIndex().row(), 6);
    box->txtFind->setText(QStringLiteral("0103"));
    box->cmdFindNext->click();
    // From row 6 the search wraps round to row 5.
    QCOMPARE(s.view().currentIndex().row(), 5);
    box->txtFind->setText(QStringLiteral("01 GG"));
    box->cmdFindNext->click();
    QCOMPARE(box->lblStatus->text(), QStringLiteral("Not a hex byte: GG"));
    // The text search still reads the lines as shown.
    box->chkBytes->setChecked(false);
    box->txtFind->setText(QStringLiteral("1 3 0"));
    box->cmdFindNext->click();
    QCOMPARE(s.view().currentIndex().row(), 5);
}

void TestLogMenu::timeFormatsInTheSavedRecord_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("record");
    // The expected records start with the same moment, 86399500 ms or 23:59:59.500, followed by
    // 1750 ms on the next day, 00:00:01.750. The difference is 500 + 1750 = 2250 ms, hence +2.250.
    // The first line has none before it and reads +0.000.
    QTest::newRow("time") << 0
                          << QByteArray("23:59:59.500 Received: 01\r\n"
                                        "00:00:01.750 Received: 02\r\n");
    QTest::newRow("date and time") << 1
                                   << QByteArray("2026-03-01 23:59:59.500 Received: 01\r\n"
                                                 "2026-03-02 00:00:01.750 Received: 02\r\n");
    QTest::newRow("delta") << 2 << QByteArray("+0.000 Received: 01\r\n+2.250 Received: 02\r\n");
}

// Across midnight: the date moves on, and the delta counts across it.
void TestLogMenu::timeFormatsInTheSavedRecord() {
    QFETCH(int, format);
    QFETCH(QByteArray, record);
    Shown s;
    // The day of an arrival is counted from 1 January 1970.
    const qint32 day = qint32(QDate(1970, 1, 1).daysTo(QDate(2026, 3, 1)));
    ArrivalTime at{0, 86399500, day};
    // The source captures the variable by reference, so assigning to it later sets the arrival
    // time of the next bytes.
    s.f().terminal().SetArrivalSource([&at] { return at; });
    s.menu().mnuTimestamps->trigger();
    // The order has to match the values of TimeFormat, since the same number picks the action here
    // and is compared as the option at the end.
    QAction *formats[] = {s.menu().mnuTimeOfDay, s.menu().mnuDateTime, s.menu().mnuDelta};
    formats[format]->trigger();
    s.f().terminal().AddBytesToLog(Direction::Received, "\x01");
    at = ArrivalTime{0, 1750, day + 1};
    s.f().terminal().AddBytesToLog(Direction::Received, "\x02");
    QTemporaryDir dir;
    s.f().terminal().WriteRecordFile(dir.filePath("r.txt"));
    QFile saved(dir.filePath("r.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), record);
    QCOMPARE(s.f().terminal().Options().TimeFormat, TimeFormat(format));
}

void TestLogMenu::filterShowsTheMatchingLinesAndCountsTheWholeLog() {
    Shown s(50);
    QSignalSpy messages(&s.menu(), &LogMenu::messageChanged);
    s.key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    FilterBox *box = s.menu().filterBox();
    QVERIFY(box && box->isVisible());
    box->txtFilter->setText(QStringLiteral("4"));
    const LogFilter *filter = s.menu().filter();
    QVERIFY(filter);
    // The filter works on after the text is set, so this waits until the last message reads as
    // expected. It gives up when no further message comes within the spy's timeout.
    const auto says = [&messages](const QString &text) {
        while (messages.isEmpty() || messages.last().value(0).toString() != text)
            if (!messages.wait())
                return false;
        return true;
    };
    QVERIFY(says(QStringLiteral("filter: 4, 14 of 50 lines")));
    QVERIFY(!filter->matching());
    QCOMPARE(s.view().model()->rowCount(), 14);
    // New lines that match appear as they arrive.
    AppendShown(s.log(), "Received: 444");
    AppendShown(s.log(), "Received: 5");
    QVERIFY(says(QStringLiteral("filter: 4, 15 of 52 lines")));
    // Select All and Copy All take the lines shown; the status panels count
    // the whole log.
    s.menu().mnuCopyAll->trigger();
    const QString all = QApplication::clipboard()->text();
    // 15 lines are shown by now, joined by 14 newlines, with none after the last.
    QCOMPARE(all.count(QLatin1Char('\n')), 14);
    QVERIFY(all.startsWith(QStringLiteral("Received: 4\nReceived: 14\nReceived: 24\n")));
    QVERIFY(all.endsWith(QStringLiteral("Received: 49\nReceived: 444")));
    s.key(Qt::Key_A, Qt::ControlModifier);
    s.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), all);
    s.click(1);
    // The second line shown is "Received: 14", row 14 of the log. The list index is that of the
    // log, so it reads 15 and not 2.
    QCOMPARE(s.listIndex(), QStringLiteral("15"));
    DrawingSurface &surface = s.f().Surface();
    surface.setRecording(true);
    surface.clearOps();
    s.f().RedrawStatusBar();
    QCOMPARE(RecordedTexts(surface).value(1), QStringLiteral("52"));
    // Escape ends the filter, with the line clicked still selected.
    QTest::keyClick(box->txtFilter, Qt::Key_Escape);
    // The filter is gone after Escape, so the pointer taken earlier must not be used from here on.
    QVERIFY(!s.menu().filter());
    QCOMPARE(s.view().model(), &s.log());
    QCOMPARE(messages.last().value(0).toString(), QString());
    // The clicked line was row 1 of the filtered view and is row 14 of the whole log; the
    // selection has been carried over to the new model.
    QCOMPARE(s.selectedRows(), QList<int>{14});
    // So does an empty pattern.
    s.menu().SetFilter(QStringLiteral("/^Received: 4/"));
    QVERIFY(s.menu().filter());
    s.menu().SetFilter(QString());
    QVERIFY(!s.menu().filter());
    QCOMPARE(s.view().model()->rowCount(), 52);
}

void TestLogMenu::highlightRulesAreEditedAndKeptAcrossRuns() {
    QByteArray settings = FormRig::DefaultSettings();
    // A colour is one number with red in its lowest byte, so 255 is pure red. The green set below,
    // 128, is stored as 128 * 256 = 32768.
    settings += "\r\n[Highlight]\r\nPattern1=\"STATUS\"\r\nColor1=255\r\n";
    QTemporaryDir keep;
    {
        Shown s(0, settings);
        AppendShown(s.log(), "Received: status ok");
        AppendShown(s.log(), "Received: ERR 3");
        // The rule STATUS colours a line with "status", so the case of a pattern does not count.
        QCOMPARE(s.log().colour(0), QColor(255, 0, 0));
        QVERIFY(!s.log().colour(1).isValid());
        // The callback is given the dialog in place of a user. The cast holds because the
        // highlight command is the one triggered while this callback is set.
        s.dialogs.onShowModal = [](QDialog &dialog) {
            auto &d = static_cast<HighlightDialog &>(dialog);
            QCOMPARE(d.txtPattern[0]->text(), QStringLiteral("STATUS"));
            d.txtPattern[1]->setText(QStringLiteral("/err \\d/"));
            d.SetColor(1, RGBColor(0, 128, 0));
            d.cmdOK->click();
        };
        s.menu().mnuHighlight->trigger();
        QCOMPARE(s.log().colour(1), QColor(0, 128, 0));
        // A malformed expression keeps the dialog open and changes nothing.
        s.dialogs.onShowModal = [](QDialog &dialog) {
            auto &d = static_cast<HighlightDialog &>(dialog);
            d.txtPattern[0]->setText(QStringLiteral("/(/"));
            d.cmdOK->click();
            QVERIFY(d.lblError->text().startsWith(QStringLiteral("Rule 1: ")));
            // Rejected is also a dialog's initial result, so this shows that OK has not accepted
            // it.
            QCOMPARE(d.result(), int(QDialog::Rejected));
        };
        s.menu().mnuHighlight->trigger();
        QCOMPARE(s.menu().Highlights()[0].pattern, QStringLiteral("STATUS"));
        // The file is copied after the close, so that it includes what closing writes, and into a
        // directory that outlives this block.
        s.f().close();
        QFile::copy(s.settingsPath, keep.filePath(QStringLiteral("tarvelink.ini")));
    }
    QFile file(keep.filePath(QStringLiteral("tarvelink.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Quoted, its backslash doubled as the file's values have it.
    QVERIFY(text.contains("Pattern2=\"/err \\\\d/\""));
    QVERIFY(text.contains("Color2=32768"));
    // The second run starts from the saved text, so what is checked is the way through the file
    // and back, with the backslash single again.
    Shown again(0, text);
    QCOMPARE(again.menu().Highlights()[1].pattern, QStringLiteral("/err \\d/"));
    QCOMPARE(again.menu().Highlights()[1].color, RGBColor(0, 128, 0));
}

void TestLogMenu::followKeepsTheEndInSightUntilScrolledUp() {
    Shown s(500);
    QScrollBar *bar = s.view().verticalScrollBar();
    // Appends lines and waits until the scroll bar knows them, as its range may be updated later
    // than the log. The maximum is the number of lines less those that fit whole: 510 lines in a
    // viewport of 10 give 500. The count shows that no old line was dropped, which would shift the
    // rows.
    const auto more = [&](int lines) {
        const int before = s.log().count();
        for (int i = 0; i < lines; ++i)
            AppendShown(s.log(), "Received: more");
        QTRY_COMPARE(bar->maximum(),
                     s.log().count() - s.view().viewport()->height() /
                                           s.view().visualRect(s.log().index(0)).height());
        QCOMPARE(s.log().count(), before + lines);
    };
    // Off, as the window always was: the view stays where it is.
    more(10);
    QCOMPARE(bar->value(), 0);
    // Turning the option on does not jump to the end by itself. The end must be in sight when
    // lines arrive.
    s.menu().mnuFollow->trigger();
    QVERIFY(s.f().terminal().Options().Follow);
    // On, but the end is not in sight: nothing moves.
    more(10);
    QCOMPARE(bar->value(), 0);
    bar->setValue(bar->maximum());
    more(10);
    QCOMPARE(bar->value(), bar->maximum());
    // A large burst has to end at the bottom just as a few lines do.
    more(1000);
    QCOMPARE(bar->value(), bar->maximum());
    // Scrolled up, it stays; at the end again, it follows again.
    bar->setValue(bar->maximum() - 5);
    // The value is compared and not the distance to the end: the same lines stay in view while the
    // maximum grows.
    const int kept = bar->value();
    more(10);
    QCOMPARE(bar->value(), kept);
    s.key(Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    more(10);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestLogMenu::togglesAreSettingsKeptAcrossRuns() {
    QString settingsPath;
    QTemporaryDir keep;
    {
        Shown s(3);
        s.menu().mnuFollow->trigger();
        s.menu().mnuTimestamps->trigger();
        s.menu().mnuDelta->trigger();
        QVERIFY(s.f().terminal().Options().Timestamps);
        QCOMPARE(s.log().data(s.log().index(2), Qt::DisplayRole).toString(),
                 QStringLiteral("+1.000 Received: 2"));
        s.f().close();
        QFile::copy(s.settingsPath, keep.filePath(QStringLiteral("tarvelink.ini")));
    }
    QFile file(keep.filePath(QStringLiteral("tarvelink.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("Follow=1"));
    QVERIFY(text.contains("Timestamps=1"));
    QVERIFY(text.contains("TimeFormat=Delta"));
    Shown again(3, text);
    QVERIFY(again.menu().mnuDelta->isChecked());
    QVERIFY(again.menu().mnuFollow->isChecked());
    // The checked menu items alone would not prove much, so the view and the log are asked as well
    // whether they took the settings over.
    QVERIFY(again.view().follow());
    QVERIFY(again.menu().mnuTimestamps->isChecked());
    QVERIFY(again.log().timestamps());
    // Turning timestamps off hides the time whatever the format; Delta was still chosen at this
    // point.
    again.menu().mnuTimestamps->trigger();
    QCOMPARE(again.log().data(again.log().index(2), Qt::DisplayRole).toString(),
             QStringLiteral("Received: 2"));
}

void TestLogMenu::toolsAndReadoutOpenTheirWindows() {
    Shown s;
    QSignalSpy tools(&s.menu(), &LogMenu::toolsRequested);
    QSignalSpy readout(&s.menu(), &LogMenu::readoutRequested);
    // Each window is asked for by its key and then by its menu item, which must give two signals
    // but only one window of each kind.
    s.key(Qt::Key_T, Qt::ControlModifier);
    s.key(Qt::Key_D, Qt::ControlModifier);
    s.menu().mnuTools->trigger();
    s.menu().mnuReadout->trigger();
    QCOMPARE(tools.count(), 2);
    QCOMPARE(readout.count(), 2);
    // Each key and item reaches its window once, however often it is asked.
    QVERIFY(s.f().toolsWindow() && s.f().toolsWindow()->isVisible());
    QVERIFY(s.f().readout().window() && s.f().readout().window()->isVisible());
    QCOMPARE(s.f().findChildren<ToolsWindow *>().size(), 1);
    QCOMPARE(s.f().findChildren<ReadoutWindow *>().size(), 1);
}

QTEST_MAIN(TestLogMenu)
#include "tst_logmenu.moc"
