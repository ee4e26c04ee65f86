/*
 * Checks LogFilter, a model that shows only those rows of a LogModel that a LineMatcher accepts.
 * Each test fills a log, builds the filter on it and sets a matcher, which by itself shows nothing
 * yet. Matching then goes on in passes, run either by hand through step() or from the event loop,
 * where countsChanged tells of progress. The log is changed afterwards to see that the filter's
 * rows and their log row numbers follow, so a count means something only once the passes are done.
 */
#include "log/logfilter.h"
#include "log/logmodel.h"
#include "tests/support/logtext.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>

using namespace Tarvelink;

namespace {

// Lines "Received: 0" ... where every tenth says STATUS.
void Fill(LogModel &log, int lines, int from = 0) {
    for (int i = from; i < from + lines; ++i)
        AppendShown(log, "Received: " + QByteArray(i % 10 == 0 ? "STATUS " : "data ") +
                             QByteArray::number(i));
}

// Runs the passes here and now, without the event loop. step() returns true while rows are left to
// match, so the row counts are settled on return.
void Finish(LogFilter &filter) {
    while (filter.step(LogFilter::SliceRows)) {
    }
}

QList<int> LogRows(const LogFilter &filter) {
    QList<int> rows;
    for (int row = 0; row < filter.rowCount(); ++row)
        rows << filter.logRow(row);
    return rows;
}

} // namespace

class TestLogFilter : public QObject {
    Q_OBJECT
private slots:
    void showsTheMatchingRowsAsTheLogChanges();
    void aFloodIsMatchedInBoundedPasses();
    void aGrowingLastLineComesAndGoes();
    void newTextsAreMatchedAfreshNewColoursNot();
    void copiesTheRowsShown();
    void patterns_data();
    void patterns();
};

void TestLogFilter::showsTheMatchingRowsAsTheLogChanges() {
    LogModel log;
    Fill(log, 100);
    LogFilter filter(log);
    filter.setMatcher(LineMatcher::Pattern(QStringLiteral("status")));
    QCOMPARE(filter.rowCount(), 0);
    Finish(filter);
    QCOMPARE(filter.rowCount(), 10);
    // The matches are the multiples of ten, so filter row 3 is log row 30. rowOf() goes the other
    // way and gives -1 for a log row that is not shown.
    QCOMPARE(filter.logRow(3), 30);
    QCOMPARE(filter.rowOf(30), 3);
    QCOMPARE(filter.rowOf(31), -1);
    QCOMPARE(filter.data(filter.index(1), Qt::DisplayRole).toString(),
             QStringLiteral("Received: STATUS 10"));
    // New rows are matched from the event loop as they arrive.
    QSignalSpy counts(&filter, &LogFilter::countsChanged);
    // Adds log rows 100 to 119. Of these 100 and 110 match, which takes the count from 10 to 12.
    Fill(log, 20, 100);
    QVERIFY(filter.matching());
    QVERIFY(counts.wait());
    QVERIFY(!filter.matching());
    QCOMPARE(filter.rowCount(), 12);
    QCOMPARE(filter.logRow(11), 110);
    // The oldest lines dropped go here too; the rows left keep their lines.
    log.dropOldest();
    // 120 / 8 = 15 rows went. STATUS rows 0 and 10 were among them, and those left moved up by 15:
    // 20 is now 5 and 110 is now 95.
    QCOMPARE(log.count(), 105);
    QCOMPARE(LogRows(filter), (QList<int>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95}));
    QCOMPARE(filter.data(filter.index(0), Qt::DisplayRole).toString(),
             QStringLiteral("Received: STATUS 20"));
    log.clear();
    QCOMPARE(filter.rowCount(), 0);
    // The matcher outlives the clear, so new lines are matched without setting it again.
    Fill(log, 11);
    Finish(filter);
    QCOMPARE(LogRows(filter), (QList<int>{0, 10}));
}

// Each pass matches a slice at most and comes back for the rest.
void TestLogFilter::aFloodIsMatchedInBoundedPasses() {
    LogModel log;
    // Every line holds "Received", so all rows match and the row count tells how far the passes
    // have come.
    const int lines = 3 * LogFilter::SliceRows;
    Fill(log, lines);
    LogFilter filter(log);
    filter.setMatcher(LineMatcher::Pattern(QStringLiteral("received")));
    QSignalSpy counts(&filter, &LogFilter::countsChanged);
    QVERIFY(counts.wait());
    QVERIFY(filter.rowCount() > 0);
    QVERIFY(filter.rowCount() <= LogFilter::SliceRows);
    while (filter.matching())
        QVERIFY(counts.wait());
    QCOMPARE(filter.rowCount(), lines);
}

void TestLogFilter::aGrowingLastLineComesAndGoes() {
    LogModel log;
    // Starts at 1 so that no STATUS line is among the rows. The line that grows is then row 3 and
    // the only one that can match.
    Fill(log, 3, 1);
    log.append(false, DataTypeAscii, "sta");
    LogFilter filter(log);
    filter.setMatcher(LineMatcher::Pattern(QStringLiteral("status")));
    Finish(filter);
    QCOMPARE(filter.rowCount(), 0);
    // Rewrites the whole last line from its first byte. The size committed is the new total, so a
    // shorter text shortens the line.
    const auto grow = [&log](QByteArrayView bytes) {
        char *out = log.lastLineBuffer(bytes.size());
        std::memcpy(out, bytes.data(), size_t(bytes.size()));
        log.commitLastLine(bytes.size(), LogModel::End::Closed);
    };
    grow("status");
    QCOMPARE(LogRows(filter), QList<int>{3});
    // The line matched before and after, so its row must stay and only report new data. There is
    // no Finish() here: the commit itself has to bring the filter up to date.
    QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
    grow("status!");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(filter.data(filter.index(0), Qt::DisplayRole).toString(),
             QStringLiteral("Received: status!"));
    grow("stat");
    QCOMPARE(filter.rowCount(), 0);
}

void TestLogFilter::newTextsAreMatchedAfreshNewColoursNot() {
    LogModel log;
    log.append(false, DataTypeAscii, "A", 1000);
    log.append(false, DataTypeAscii, "B", 2000);
    LogFilter filter(log);
    // Spans the end of the timestamp and the start of the prefix, so it can match only while
    // timestamps are shown, and then only the line at 2000 ms.
    filter.setMatcher(LineMatcher::Pattern(QStringLiteral("/:02\\.000 R/")));
    Finish(filter);
    QCOMPARE(filter.rowCount(), 0);
    log.setTimestamps(true);
    Finish(filter);
    QCOMPARE(LogRows(filter), QList<int>{1});
    // Shown as hex, "B" is "42".
    filter.setMatcher(LineMatcher::Pattern(QStringLiteral("42")));
    Finish(filter);
    QCOMPARE(filter.rowCount(), 0);
    log.showAllAs(DataTypeHex, 0);
    Finish(filter);
    QCOMPARE(LogRows(filter), QList<int>{1});
    QSignalSpy reset(&filter, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
    log.setHighlights({{LineMatcher::Pattern(QStringLiteral("42")), Qt::red}});
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(filter.data(filter.index(0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

void TestLogFilter::copiesTheRowsShown() {
    LogModel log;
    Fill(log, 25);
    AppendShown(log, "Received: STATUS too");
    LogFilter filter(log);
    filter.setMatcher(LineMatcher::Pattern(QStringLiteral("status")));
    Finish(filter);
    QCOMPARE(filter.text(0, filter.rowCount() - 1),
             QStringLiteral("Received: STATUS 0\nReceived: STATUS 10\nReceived: STATUS 20\n"
                            "Received: STATUS too"));
    // Filter rows 2 and 3 are log rows 20 and 25. The payload copy leaves out the prefix.
    QCOMPARE(filter.payloadText(2, 3), QStringLiteral("STATUS 20\nSTATUS too"));
}

void TestLogFilter::patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("malformed");
    // Of rows 0 to 19 only "STATUS 10" holds "status 1". The expression two rows down takes only
    // "STATUS 0", as its $ allows a single digit.
    QTest::newRow("text") << "status 1" << 1 << false;
    QTest::newRow("slashes in a text") << "/" << 0 << false;
    QTest::newRow("expression") << "/status \\d$/" << 1 << false;
    QTest::newRow("expression, no case") << "/^RECEIVED: data/" << 18 << false;
    QTest::newRow("malformed expression") << "/(/" << 0 << true;
    QTest::newRow("empty") << "" << 0 << false;
}

void TestLogFilter::patterns() {
    QFETCH(QString, pattern);
    QFETCH(int, shown);
    QFETCH(bool, malformed);
    LogModel log;
    Fill(log, 20);
    LogFilter filter(log);
    const LineMatcher matcher = LineMatcher::Pattern(pattern);
    // A malformed pattern still gives a matcher that can be set. It carries an error and shows no
    // row, and so does the empty pattern, but without an error.
    QCOMPARE(!matcher.error().isEmpty(), malformed);
    filter.setMatcher(matcher);
    Finish(filter);
    QCOMPARE(filter.rowCount(), shown);
}

QTEST_MAIN(TestLogFilter)
#include "tst_logfilter.moc"
