/*
 * Checks LogSearch, which looks for a text in the lines of a LogModel as they are shown. start()
 * takes the needle, the row to leave from and the direction. The search then works through the
 * rows in slices from the event loop, reports progress between them and ends with finished(),
 * giving the row or -1. As the log can change between two slices, the last tests clear it or drop
 * its oldest rows while a search is running.
 */
#include "log/logmodel.h"
#include "log/logsearch.h"
#include "tests/support/logtext.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Tarvelink;

using Lines = QList<QByteArray>;

namespace {

// The row a search finds, run to its end.
int Find(LogSearch &search, const QString &needle, int from, bool forward) {
    // The spy has to be there before start(), as a short search may be over before start()
    // returns. In that case waiting would time out, so the spy is looked at first. -2 stands for a
    // search that never ended, apart from -1 for nothing found.
    QSignalSpy finished(&search, &LogSearch::finished);
    search.start(needle, from, forward);
    if (finished.isEmpty() && !finished.wait(60000))
        return -2;
    return finished.at(0).at(0).toInt();
}

} // namespace

class TestLogSearch : public QObject {
    Q_OBJECT
private slots:
    void findsAsShown_data();
    void findsAsShown();
    void millionLinesYieldBetweenSlices();
    void clearingEndsTheSearch();
    void droppingOldRowsKeepsTheSearchOnTheRest();
};

// A search leaves from the row after or before the given one, wraps at the end of the log and
// takes the given row last.
void TestLogSearch::findsAsShown_data() {
    QTest::addColumn<bool>("timestamps");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("row");
    // Rows: 0 "Received: 41 42", 1 "Sending: ok\r", 2 "Received: caf\xE9",
    // 3 "Received: 41", all at 12:34:56.789.
    QTest::newRow("next, without case") << false << "received" << 0 << true << 2;
    // Row 0 holds "41" too, but rows 1, 2 and 3 come before it, so 3 is found.
    QTest::newRow("next wraps to the top") << false << "41" << 0 << true << 3;
    QTest::newRow("next wraps past the end") << false << "42" << 3 << true << 0;
    QTest::newRow("previous") << false << "41" << 3 << false << 0;
    QTest::newRow("previous wraps to the end") << false << "41" << 0 << false << 3;
    QTest::newRow("the row it leaves from comes last") << false << "ok" << 1 << true << 1;
    QTest::newRow("from none, forward starts at the top") << false << "41" << -1 << true << 0;
    QTest::newRow("from none, back starts at the end") << false << "41" << -1 << false << 3;
    QTest::newRow("not there") << false << "zz" << 0 << true << -1;
    QTest::newRow("empty needle") << false << "" << 0 << true << -1;
    // What is searched is the display text, where the CR is the symbol U+240D. The raw byte in the
    // next row is therefore not found.
    QTest::newRow("control symbol as shown") << false << "ok\u240D" << 0 << true << 1;
    QTest::newRow("the raw control byte is not shown") << false << "ok\r" << 0 << true << -1;
    QTest::newRow("upper half without case") << false << "CAF\u00C9" << 0 << true << 2;
    // The needle runs from the milliseconds of the timestamp over the space into the prefix, so
    // both must be searched as one text.
    QTest::newRow("timestamp and prefix together") << true << ".789 sending" << 0 << true << 1;
    QTest::newRow("no timestamp shown, none found") << false << "12:34" << 0 << true << -1;
}

void TestLogSearch::findsAsShown() {
    QFETCH(bool, timestamps);
    QFETCH(QString, needle);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(int, row);
    LogModel log;
    for (const QByteArray &line :
         Lines{"Received: 41 42", "Sending: ok\r", "Received: caf\xE9", "Received: 41"})
        AppendShown(log, line, 45296789);
    log.setTimestamps(timestamps);
    LogSearch search(log);
    QCOMPARE(Find(search, needle, from, forward), row);
    QVERIFY(!search.running());
}

// The needle sits on the last of a million rows: the search takes many
// slices, and events queued meanwhile run between them.
void TestLogSearch::millionLinesYieldBetweenSlices() {
    constexpr int Rows = 1000000;
    LogModel log;
    // All lines but the last end in "EE FF", so "ee f0" has a single place to be found and only
    // its last digit tells it apart.
    const QByteArray bytes = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    for (int i = 0; i < Rows - 1; ++i)
        log.append(false, DataTypeHex, bytes);
    log.append(false, DataTypeHex, QByteArray::fromHex("00112233445566778899AABBCCDDEEF0"));
    LogSearch search(log);
    QSignalSpy progress(&search, &LogSearch::progress);
    bool queuedRan = false;
    bool ranBeforeTheEnd = false;
    // Notes at the moment the search ends whether the timer queued below had run. It can run only
    // if the search went back to the event loop in between.
    connect(&search, &LogSearch::finished, this, [&] { ranBeforeTheEnd = queuedRan; });
    QTimer::singleShot(0, this, [&] { queuedRan = true; });
    QCOMPARE(Find(search, QStringLiteral("ee f0"), 0, true), Rows - 1);
    QVERIFY(ranBeforeTheEnd);
    // One slice fewer than the rows would fill is enough, as the last one may end the search
    // instead of reporting progress.
    QVERIFY(progress.count() >= Rows / LogSearch::SliceRows - 1);
    for (qsizetype i = 1; i < progress.count(); ++i)
        QVERIFY(progress.at(i).at(0).toInt() >= progress.at(i - 1).at(0).toInt());
    // Going back from the top, the same row is the first one searched.
    progress.clear();
    // Going back from row 0 wraps to row 999999 at once, so the match is in the first slice and no
    // progress is reported.
    QCOMPARE(Find(search, QStringLiteral("EE F0"), 0, false), Rows - 1);
    QCOMPARE(progress.count(), 0);
}

void TestLogSearch::clearingEndsTheSearch() {
    LogModel log;
    // Enough rows that start() can't get through them all, as the test needs a search still
    // running when the log is cleared.
    for (int i = 0; i < 300000; ++i)
        log.append(false, DataTypeHex, "\x01");
    LogSearch search(log);
    QSignalSpy finished(&search, &LogSearch::finished);
    search.start(QStringLiteral("nowhere"), 0, true);
    QVERIFY(search.running());
    log.clear();
    // There is no wait after clear(): it has to end the search before it returns.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), -1);
    QVERIFY(!search.running());
}

// The log drops its oldest rows between two slices: the row found is the
// same line, at its new place.
void TestLogSearch::droppingOldRowsKeepsTheSearchOnTheRest() {
    LogModel log;
    for (int i = 0; i < 300000; ++i)
        log.append(false, DataTypeHex, "\x01");
    log.append(false, DataTypeHex, "\xAB");
    LogSearch search(log);
    QSignalSpy finished(&search, &LogSearch::finished);
    search.start(QStringLiteral("ab"), 0, true);
    QVERIFY(search.running());
    log.dropOldest();
    // 300001 / 8 = 37500 rows went, so the line that was row 300000 is found at 262500.
    const int dropped = 300001 / 8;
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).toInt(), 300000 - dropped);
}

QTEST_GUILESS_MAIN(TestLogSearch)
#include "tst_logsearch.moc"
