/*
 * Checks UniformListView, a list whose rows all have the same height, on real windows with a
 * LogModel and with a plain string list. The tests read geometry through visualRect() and
 * indexAt(), send clicks and keys, and watch the scroll bars and the paint events. Some effects of
 * a change in the log, such as new scroll ranges and paints, may come only with the next frame, so
 * these are waited for with QTRY macros. Checks without a wait are for what must hold at once.
 */
#include "log/logmodel.h"
#include "log/uniformlistview.h"
#include "tests/support/logtext.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QtMath>

#include <cstring>
#include <vector>

using namespace Tarvelink;

namespace {

void Fill(LogModel &log, int lines, int from = 0) {
    for (int i = from; i < from + lines; ++i)
        AppendShown(log, "Received: " + QByteArray::number(i));
}

// A log and a view of it on screen. The log is declared first and so is destroyed last, which
// keeps the model alive as long as the view uses it.
struct Shown {
    LogModel log;
    UniformListView view;
    Shown(int lines) {
        Fill(log, lines);
        view.setModel(&log);
        view.resize(523, 264);
        view.show();
        // Geometry and paints are settled only once the window is exposed, so no test begins
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // The distance between the tops of rows 0 and 1, so the log must have at least two rows.
    int rowHeight() const {
        return view.visualRect(log.index(1)).top() - view.visualRect(log.index(0)).top();
    }
};

// The regions the viewport was asked to paint, in order.
struct PaintLog : QObject {
    explicit PaintLog(QWidget *viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        // The event is only noted. Returning true would keep the viewport from painting.
        return false;
    }
    std::vector<QRegion> regions;
};

// The pixels of one character cell of a row, as the viewport shows them.
QImage Cell(const QImage &shown, const QRect &row, int column, qreal cell) {
    // The text starts 4 pixels in. The position is worked out from the column each time because a
    // cell may have a fraction of a pixel, which would add up. The width is always int(cell), so
    // two cells differ only by what is drawn in them.
    return shown.copy(qFloor(4 + column * cell), row.top(), int(cell), row.height());
}

// Counts a pixel darker than mid grey as ink, which takes dark text on a light background for
// granted.
bool HasInk(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

class TestUniformListView : public QObject {
    Q_OBJECT
private slots:
    void rowsStandByTheirIndex();
    void appendingNeitherSelectsNorScrolls();
    void clickAndKeysSelect();
    void scrollToBringsARowInSight();
    void clearingResetsTheRange();
    void horizontalRangeFollowsTheLongestLine();
    void growingRowsAndTimestampsWidenTheRange();
    void otherModelsWork();
    void controlCodesShowAsDistinctSymbols();
    void clicksOutsideARowKeepTheSelection_data();
    void clicksOutsideARowKeepTheSelection();
    void paintsOnceAFrameAndOnlyNewRows();
};

void TestUniformListView::rowsStandByTheirIndex() {
    Shown s(1000);
    const int h = s.rowHeight();
    QVERIFY(h > 0);
    for (int row : {0, 1, 7}) {
        const QRect r = s.view.visualRect(s.log.index(row));
        QCOMPARE(r.top(), row * h);
        QCOMPARE(r.height(), h);
        QCOMPARE(s.view.indexAt(r.center()).row(), row);
    }
    QVERIFY(s.view.uniformItemSizes());
    // The scroll bar counts rows, not pixels: its end is the row count less the rows that fit
    // whole into the viewport.
    QCOMPARE(s.view.verticalScrollBar()->maximum(), 1000 - s.view.viewport()->height() / h);
    s.view.verticalScrollBar()->setValue(100);
    QCOMPARE(s.view.visualRect(s.log.index(100)).top(), 0);
    QCOMPARE(s.view.indexAt(QPoint(5, h + 1)).row(), 101);
    // Row 99 would lie just above the top, but a point outside the viewport has no row.
    QVERIFY(!s.view.indexAt(QPoint(5, -1)).isValid());
}

void TestUniformListView::appendingNeitherSelectsNorScrolls() {
    Shown s(1000);
    const int maximum = s.view.verticalScrollBar()->maximum();
    const QModelIndex current = s.view.currentIndex();
    Fill(s.log, 510, 1000);
    // These checks come right after the append and the same value is checked again once the range
    // has grown, as either step could move the view.
    QCOMPARE(s.view.verticalScrollBar()->value(), 0);
    QCOMPARE(s.view.currentIndex(), current);
    QVERIFY(!s.view.selectionModel()->hasSelection());
    // The viewport holds as many rows as before, so 510 new rows move the end of the range by
    // exactly 510.
    QTRY_COMPARE(s.view.verticalScrollBar()->maximum(), maximum + 510);
    QCOMPARE(s.view.verticalScrollBar()->value(), 0);
}

void TestUniformListView::clickAndKeysSelect() {
    Shown s(100);
    QSignalSpy changed(s.view.selectionModel(), &QItemSelectionModel::selectionChanged);
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {},
                      s.view.visualRect(s.log.index(2)).center());
    QCOMPARE(s.view.currentIndex().row(), 2);
    QCOMPARE(s.view.selectionModel()->selectedRows().value(0).row(), 2);
    // Current row and selection move together in one change, not in a clearing and a selecting.
    QCOMPARE(changed.count(), 1);
    s.view.setFocus();
    QTest::keyClick(&s.view, Qt::Key_Down);
    QCOMPARE(s.view.currentIndex().row(), 3);
    QTest::keyClick(&s.view, Qt::Key_End);
    QCOMPARE(s.view.currentIndex().row(), 99);
    QCOMPARE(s.view.verticalScrollBar()->value(), s.view.verticalScrollBar()->maximum());
    QTest::keyClick(&s.view, Qt::Key_Home);
    QCOMPARE(s.view.currentIndex().row(), 0);
    QCOMPARE(s.view.verticalScrollBar()->value(), 0);
    // Letters do not search the rows.
    QTest::keyClicks(&s.view, QStringLiteral("Received: 5"));
    // Every row begins with "Received: " and row 5 reads just what was typed, so a search by
    // typing would have left row 0.
    QCOMPARE(s.view.currentIndex().row(), 0);
}

void TestUniformListView::scrollToBringsARowInSight() {
    Shown s(5000);
    s.view.scrollTo(s.log.index(2500));
    const QRect r = s.view.visualRect(s.log.index(2500));
    // Both ends are checked: the row must be in sight whole, not just with its top edge.
    QVERIFY(s.view.viewport()->rect().contains(r.topLeft()));
    QVERIFY(r.bottom() < s.view.viewport()->height());
    s.view.scrollTo(s.log.index(10), QAbstractItemView::PositionAtTop);
    // The value is the number of the top row, so row 10 at the top means 10.
    QCOMPARE(s.view.verticalScrollBar()->value(), 10);
}

void TestUniformListView::clearingResetsTheRange() {
    Shown s(1000);
    // Scrolls away from the top first, so that the clear has a position to bring back.
    s.view.verticalScrollBar()->setValue(500);
    s.log.clear();
    QTRY_COMPARE(s.view.verticalScrollBar()->maximum(), 0);
    QCOMPARE(s.view.verticalScrollBar()->value(), 0);
    QCOMPARE(s.view.horizontalScrollBar()->maximum(), 0);
    QVERIFY(!s.view.indexAt(QPoint(5, 5)).isValid());
}

void TestUniformListView::horizontalRangeFollowsTheLongestLine() {
    Shown s(10);
    QCOMPARE(s.view.horizontalScrollBar()->maximum(), 0);
    // The prefix "Sending: " is 9 characters, which with 400 more gives the 409 cells below.
    AppendShown(s.log, "Sending: " + QByteArray(400, 'x'));
    const qreal cell = QFontMetricsF(s.view.font()).horizontalAdvance(QLatin1Char('0'));
    // A row is as wide as the longest line at once, before the frame shows it.
    QVERIFY(s.view.visualRect(s.log.index(0)).width() >= qFloor(409 * cell));
    // The range may follow later than the row width checked above, so it is waited for.
    QTRY_VERIFY(s.view.horizontalScrollBar()->maximum() > 0);
    QVERIFY(s.view.horizontalScrollBar()->maximum() + s.view.viewport()->width() >=
            qFloor(409 * cell));
}

void TestUniformListView::growingRowsAndTimestampsWidenTheRange() {
    Shown s(10);
    QScrollBar *bar = s.view.horizontalScrollBar();
    const qreal cell = QFontMetricsF(s.view.font()).horizontalAdvance(QLatin1Char('0'));
    const int room = s.view.viewport()->width();
    const qsizetype size = s.log.payload(9).size();
    char *start = s.log.lastLineBuffer(size + 300);
    std::memset(start + size, 'x', 300);
    s.log.commitLastLine(size + 300, LogModel::End::Closed);
    // Read right after the commit, with no wait: a last line that grows has to widen the range at
    // once. The row is now 11 + 300 = 311 characters long.
    QVERIFY(bar->maximum() + room >= qFloor(qreal(s.log.line(9).size()) * cell));
    const int grown = bar->maximum();
    s.log.setTimestamps(true);
    // A timestamp such as "12:34:56.789" and the space after it take 13 cells. One pixel is
    // allowed for rounding, as a cell need not be a whole number of pixels wide.
    QVERIFY(qAbs(bar->maximum() - grown - 13 * cell) <= 1);
    s.log.setTimestamps(false);
    // Taking the timestamps away must narrow the range again, not leave it at the widest seen.
    QCOMPARE(bar->maximum(), grown);
}

void TestUniformListView::otherModelsWork() {
    QStringListModel model({"one", "two", "three"});
    UniformListView view;
    view.setModel(&model);
    view.resize(200, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.indexAt(view.visualRect(model.index(2)).center()).row(), 2);
    // Renders the view at once, so that painting the rows of a model that is not a LogModel is run
    // as well.
    view.grab();
}

// Every C0 code, DEL and the five bytes Windows-1252 leaves undefined show
// ink in their cells, and no two look alike, while a space stays blank.
void TestUniformListView::controlCodesShowAsDistinctSymbols() {
    QByteArray codes;
    for (int c = 0; c < 0x20; ++c)
        codes += char(c);
    codes += "\x7F\x81\x8D\x8F\x90\x9D";
    // The row as the log shows such a line, without its prefix.
    QStringListModel log({LogModel::DisplayText(" " + codes + " ")});
    UniformListView view;
    // The cells are cut out by column number, which works only if every character is equally wide.
    view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view.setModel(&log);
    // The row has 40 cells, 38 codes and a space at each end. All must be in sight, as only what
    // the viewport shows is grabbed.
    view.resize(900, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shown = view.viewport()->grab().toImage();
    const QRect row = view.visualRect(log.index(0));
    const qreal cell = QFontMetricsF(view.font()).horizontalAdvance(QLatin1Char('0'));
    QVERIFY(!HasInk(Cell(shown, row, 0, cell)));
    // The space after the last code. If a symbol were drawn wider than its cell and pushed the
    // rest along, ink could turn up here.
    QVERIFY(!HasInk(Cell(shown, row, int(codes.size()) + 1, cell)));
    std::vector<QImage> cells;
    for (int i = 0; i < codes.size(); ++i) {
        cells.push_back(Cell(shown, row, i + 1, cell));
        QVERIFY2(HasInk(cells.back()), qPrintable(QString::number(quint8(codes[i]), 16)));
        // Compares with every cell before it, so each pair of codes is looked at once.
        for (int j = 0; j < i; ++j)
            QVERIFY2(cells[size_t(j)] != cells.back(),
                     qPrintable(QStringLiteral("%1 looks like %2")
                                    .arg(quint8(codes[i]), 0, 16)
                                    .arg(quint8(codes[j]), 0, 16)));
    }
}

void TestUniformListView::clicksOutsideARowKeepTheSelection_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("modifiers");
    // The log has rows 0 to 4, so 9 and 12 are places below the last line, while 2 is the line
    // selected.
    QTest::addRow("below the last line") << 9 << int(Qt::NoModifier);
    QTest::addRow("far below") << 12 << int(Qt::NoModifier);
    QTest::addRow("Ctrl on the selected line") << 2 << int(Qt::ControlModifier);
    QTest::addRow("Ctrl below the last line") << 9 << int(Qt::ControlModifier);
}

void TestUniformListView::clicksOutsideARowKeepTheSelection() {
    QFETCH(int, row);
    QFETCH(int, modifiers);
    Shown s(5);
    // In this mode Qt's own handling would let a Ctrl click take the selection off the selected
    // row, which the view must not do.
    s.view.setSelectionMode(QAbstractItemView::SingleSelection);
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {},
                      s.view.visualRect(s.log.index(2)).center());
    QCOMPARE(s.view.selectionModel()->selectedRows().value(0).row(), 2);
    // There is no index past the last line to ask for a rectangle, so the point is worked out from
    // the row height.
    const QPoint at(20, row * s.rowHeight() + s.rowHeight() / 2);
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), at);
    QCOMPARE(s.view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(s.view.selectionModel()->selectedRows().value(0).row(), 2);
    // a plain click on another line still moves the selection
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {},
                      s.view.visualRect(s.log.index(4)).center());
    QCOMPARE(s.view.selectionModel()->selectedRows().value(0).row(), 4);
}

// Lines, clears and scrolling that many event passes see make one paint at
// the next frame, not one per pass, and appending paints only the new rows.
// Between the changes the posted events are delivered (a repaint asked for
// with update() would run there) but no timer runs: frames are timers.
void TestUniformListView::paintsOnceAFrameAndOnlyNewRows() {
    Shown s(3);
    // Made after the window is exposed, so the paints of its first showing are not meant to count.
    PaintLog paints(s.view.viewport());
    for (int round = 0; round < 20; ++round) {
        Fill(s.log, 50);
        QCoreApplication::sendPostedEvents();
        s.log.clear();
        QCoreApplication::sendPostedEvents();
    }
    Fill(s.log, 4);
    QCoreApplication::sendPostedEvents();
    // 20 rounds of adding and clearing, and the last 4 lines, have asked for no paint outside the
    // frame.
    QVERIFY(paints.regions.empty());
    QTRY_VERIFY(!paints.regions.empty());
    QCOMPARE(paints.regions.size(), size_t(1));
    // The first lines were cleared and others took their place, so this one paint has to cover the
    // whole viewport.
    QVERIFY(paints.regions.front().contains(s.view.viewport()->rect()));

    paints.regions.clear();
    AppendShown(s.log, "Received: 4");
    QTRY_VERIFY(!paints.regions.empty());
    // The log held 4 lines, so the new one is row 4. The region must be its strip alone, over the
    // full width.
    const QRect added = s.view.visualRect(s.log.index(4));
    QCOMPARE(paints.regions.front().boundingRect(),
             QRect(0, added.top(), s.view.viewport()->width(), added.height()));

    // scrolling, as a view that follows new lines does at every block
    Fill(s.log, 200, 5);
    // The range has to reach past 20 before the loop below, or setValue() would be cut to the old
    // end and nothing would scroll.
    QTRY_VERIFY(s.view.verticalScrollBar()->maximum() > 100);
    paints.regions.clear();
    for (int top = 1; top <= 20; ++top) {
        s.view.verticalScrollBar()->setValue(top);
        QCoreApplication::sendPostedEvents();
    }
    QVERIFY(paints.regions.empty());
    QTRY_VERIFY(!paints.regions.empty());
    QCOMPARE(paints.regions.size(), size_t(1));
}

QTEST_MAIN(TestUniformListView)
#include "tst_uniformlistview.moc"
