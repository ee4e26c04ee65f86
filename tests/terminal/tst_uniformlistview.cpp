/*
 * Puts a UniformListView in a shown window and checks its row geometry, scroll ranges, selection
 * and keys. Shown joins a LogModel to a view of fixed size and waits for the window to be exposed,
 * so that measurements come from a laid out view. The tests then change the log or send input, and
 * read the result back from the view and its scroll bars. Expected values are worked out from the
 * measured row height, cell width and viewport instead of being fixed pixel counts.
 */
#include "logmodel.h"
#include "uniformlistview.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <cstring>

using namespace Tarvelink;

namespace {

void Fill(LogModel &log, int lines, int from = 0) {
    for (int i = from; i < from + lines; ++i)
        log.append("Received: " + QByteArray::number(i));
}

struct Shown {
    LogModel log;
    UniformListView view;
    Shown(int lines) {
        Fill(log, lines);
        view.setModel(&log);
        view.resize(523, 264);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Measured as the step between the tops of rows 0 and 1, so the log must hold at least two
    // rows.
    int rowHeight() const {
        return view.visualRect(log.index(1)).top() - view.visualRect(log.index(0)).top();
    }
};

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
    // The bar counts rows, not pixels, and its maximum puts the last row wholly in sight. Integer
    // division drops a partly shown row: with a viewport 264 high and rows of 17, 15 rows fit and
    // the maximum is 985.
    QCOMPARE(s.view.verticalScrollBar()->maximum(), 1000 - s.view.viewport()->height() / h);
    s.view.verticalScrollBar()->setValue(100);
    QCOMPARE(s.view.visualRect(s.log.index(100)).top(), 0);
    // With row 100 at the top, y = h + 1 lies in the second row shown, hence 101. A negative y
    // must give no index, though row 99 would be there by arithmetic.
    QCOMPARE(s.view.indexAt(QPoint(5, h + 1)).row(), 101);
    QVERIFY(!s.view.indexAt(QPoint(5, -1)).isValid());
}

void TestUniformListView::appendingNeitherSelectsNorScrolls() {
    Shown s(1000);
    const int maximum = s.view.verticalScrollBar()->maximum();
    const QModelIndex current = s.view.currentIndex();
    Fill(s.log, 510, 1000);
    QCOMPARE(s.view.verticalScrollBar()->value(), 0);
    QCOMPARE(s.view.currentIndex(), current);
    QVERIFY(!s.view.selectionModel()->hasSelection());
    // The range may follow the new rows only once events are processed, so this polls. The
    // position is checked on both sides of it, because the late update could move the view too.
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
    // One click must reach listeners as one change, not as a clearing followed by a selection.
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
    // The typed text is exactly what row 5 holds, so a view with keyboard search would have moved
    // there.
    QCOMPARE(s.view.currentIndex().row(), 0);
}

void TestUniformListView::scrollToBringsARowInSight() {
    Shown s(5000);
    s.view.scrollTo(s.log.index(2500));
    const QRect r = s.view.visualRect(s.log.index(2500));
    // The corner and the bottom edge are tested instead of the whole rectangle, since a row may be
    // wider than the viewport.
    QVERIFY(s.view.viewport()->rect().contains(r.topLeft()));
    QVERIFY(r.bottom() < s.view.viewport()->height());
    s.view.scrollTo(s.log.index(10), QAbstractItemView::PositionAtTop);
    QCOMPARE(s.view.verticalScrollBar()->value(), 10);
}

void TestUniformListView::clearingResetsTheRange() {
    Shown s(1000);
    s.view.verticalScrollBar()->setValue(500);
    s.log.clear();
    // Compared without waiting: the ranges have to be reset by the time clear() returns.
    QCOMPARE(s.view.verticalScrollBar()->maximum(), 0);
    QCOMPARE(s.view.verticalScrollBar()->value(), 0);
    QCOMPARE(s.view.horizontalScrollBar()->maximum(), 0);
    QVERIFY(!s.view.indexAt(QPoint(5, 5)).isValid());
}

void TestUniformListView::horizontalRangeFollowsTheLongestLine() {
    Shown s(10);
    QCOMPARE(s.view.horizontalScrollBar()->maximum(), 0);
    s.log.append("Sending: " + QByteArray(400, 'x'));
    QTRY_VERIFY(s.view.horizontalScrollBar()->maximum() > 0);
    const int cell = s.view.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Maximum plus viewport width is the width that can be reached by scrolling. The line has 409
    // characters, 9 of prefix and 400 of x.
    QVERIFY(s.view.horizontalScrollBar()->maximum() + s.view.viewport()->width() >= 409 * cell);
}

void TestUniformListView::growingRowsAndTimestampsWidenTheRange() {
    Shown s(10);
    QScrollBar *bar = s.view.horizontalScrollBar();
    const int cell = s.view.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int room = s.view.viewport()->width();
    const qsizetype size = s.log.line(9).size();
    // Row 9 is "Received: 9", 11 bytes, and grows to 311. Just the 300 new bytes are written here,
    // while the commit takes the full length.
    char *start = s.log.lastLineBuffer(size + 300);
    std::memset(start + size, 'x', 300);
    s.log.commitLastLine(size + 300);
    QVERIFY(bar->maximum() + room >= int(size + 300) * cell);
    const int grown = bar->maximum();
    s.log.setTimestamps(true);
    // Timestamps add exactly 13 cells to the width, and turning them off has to take back the same
    // amount.
    QCOMPARE(bar->maximum(), grown + 13 * cell);
    s.log.setTimestamps(false);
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
    // Rendering to a pixmap runs the paint code on a model that is not a LogModel; the picture
    // itself is not checked.
    view.grab();
}

QTEST_MAIN(TestUniformListView)
#include "tst_uniformlistview.moc"
