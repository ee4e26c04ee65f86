#include "log/logmodel.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>

using namespace Tarvelink;

class TestLogModel : public QObject {
    Q_OBJECT
private slots:
    void storesEveryByteUntouched();
    void displayShowsControlsAsSymbols_data();
    void displayShowsControlsAsSymbols();
    void appendAnnouncesOnlyTheNewRows();
    void linesSurviveBlockAndPageBoundaries();
    void lineLargerThanABlock();
    void clearEmptiesAndResets();
    void lastLineGrowsAndShrinksInPlace_data();
    void lastLineGrowsAndShrinksInPlace();
    void roomCountsLinesAndTheBound();
};

void TestLogModel::storesEveryByteUntouched() {
    LogModel log;
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    log.append(all);
    log.append(QByteArray());
    log.append(QByteArray("\r\n\0x", 4));
    QCOMPARE(log.count(), 3);
    QCOMPARE(log.rowCount(), 3);
    QCOMPARE(log.line(0).toByteArray(), all);
    QCOMPARE(log.line(1).size(), 0);
    QCOMPARE(log.line(2).toByteArray(), QByteArray("\r\n\0x", 4));
}

void TestLogModel::displayShowsControlsAsSymbols_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("Received: 41 ") << QStringLiteral("Received: 41 ");
    QTest::newRow("CR") << QByteArray("a\rb") << QStringLiteral("a\u240Db");
    QTest::newRow("NUL") << QByteArray("\0", 1) << QStringLiteral("\u2400");
    QTest::newRow("LF TAB ESC") << QByteArray("\n\t\x1B") << QStringLiteral("\u240A\u2409\u241B");
    QTest::newRow("DEL") << QByteArray("\x7F") << QStringLiteral("\u2421");
    QTest::newRow("1252 upper half")
        << QByteArray("\x80\xE9\x81") << QStringLiteral("\u20AC\u00E9\u0081");
}

void TestLogModel::displayShowsControlsAsSymbols() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    LogModel log;
    log.append(bytes);
    QCOMPARE(log.data(log.index(0), Qt::DisplayRole).toString(), shown);
    QCOMPARE(log.line(0).toByteArray(), bytes);
    QVERIFY(!log.data(log.index(0), Qt::EditRole).isValid());
    QVERIFY(!log.data(log.index(1), Qt::DisplayRole).isValid());
}

void TestLogModel::appendAnnouncesOnlyTheNewRows() {
    LogModel log;
    for (int i = 0; i < 10; ++i)
        log.append("old");
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&log, &QAbstractItemModel::modelReset);
    log.beginAppend(3);
    for (int i = 0; i < 3; ++i) {
        char *out = log.lineBuffer(10);
        out[0] = char('a' + i);
        log.commitLine(1);
    }
    log.endAppend();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 10);
    QCOMPARE(inserted.at(0).at(2).toInt(), 12);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(log.line(9).toByteArray(), QByteArray("old"));
    QCOMPARE(log.line(10).toByteArray(), QByteArray("a"));
    QCOMPARE(log.line(12).toByteArray(), QByteArray("c"));
}

void TestLogModel::linesSurviveBlockAndPageBoundaries() {
    // 200 000 lines of 58 bytes fill about eleven blocks and four pages.
    LogModel log;
    const int lines = 200000;
    for (int i = 0; i < lines; ++i)
        log.append(QByteArray::number(i).leftJustified(i % 7 == 0 ? 3 : 58, '.'));
    QCOMPARE(log.count(), lines);
    for (int i : {0, 1, 18078, 18079, 18080, 65535, 65536, 65537, 131072, lines - 1})
        QCOMPARE(log.line(i).toByteArray(),
                 QByteArray::number(i).leftJustified(i % 7 == 0 ? 3 : 58, '.'));
}

void TestLogModel::lineLargerThanABlock() {
    LogModel log;
    log.append("before");
    const QByteArray big(3 * 1024 * 1024, 'x');
    log.append(big);
    log.append("after");
    QCOMPARE(log.line(0).toByteArray(), QByteArray("before"));
    QCOMPARE(log.line(1).toByteArray(), big);
    QCOMPARE(log.line(2).toByteArray(), QByteArray("after"));
}

void TestLogModel::clearEmptiesAndResets() {
    LogModel log;
    for (int i = 0; i < 70000; ++i)
        log.append("line");
    QSignalSpy reset(&log, &QAbstractItemModel::modelReset);
    log.clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(log.count(), 0);
    QCOMPARE(log.rowCount(), 0);
    log.append("again");
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.line(0).toByteArray(), QByteArray("again"));
}

void TestLogModel::lastLineGrowsAndShrinksInPlace_data() {
    QTest::addColumn<int>("before");
    // Lines of 100 bytes before the growing line: none (it starts its
    // block), or nearly a block's worth (it soon has to move).
    QTest::newRow("alone in its block") << 0;
    QTest::newRow("at the end of a full block") << 10480;
}

void TestLogModel::lastLineGrowsAndShrinksInPlace() {
    QFETCH(int, before);
    LogModel log;
    for (int i = 0; i < before; ++i)
        log.append(QByteArray::number(i).leftJustified(100, '.'), quint32(i));
    log.append("start", 77);
    QSignalSpy changed(&log, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    QByteArray expected("start");
    // Grows to three blocks' worth, 1000 bytes at a time.
    for (int step = 0; step < 3000; ++step) {
        const quint64 revision = log.revision();
        const qsizetype size = log.line(log.count() - 1).size();
        char *start = log.lastLineBuffer(size + 1000);
        std::memset(start + size, 'a' + step % 26, 1000);
        log.commitLastLine(size + 1000);
        expected.append(QByteArray(1000, char('a' + step % 26)));
        QVERIFY(log.revision() != revision);
    }
    QCOMPARE(log.line(before).toByteArray(), expected);
    QCOMPARE(log.time(before), 77u);
    // Shrinking keeps the start.
    char *start = log.lastLineBuffer(0);
    QCOMPARE(QByteArray(start, 5), QByteArray("start"));
    log.commitLastLine(3);
    QCOMPARE(log.line(before).toByteArray(), QByteArray("sta"));
    for (int i : {0, before / 2, before - 1})
        if (i >= 0 && i < before)
            QCOMPARE(log.line(i).toByteArray(), QByteArray::number(i).leftJustified(100, '.'));
    QCOMPARE(changed.count(), 3001);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), before);
    QCOMPARE(inserted.count(), 0);
    log.append("next");
    QCOMPARE(log.line(before).toByteArray(), QByteArray("sta"));
    QCOMPARE(log.line(before + 1).toByteArray(), QByteArray("next"));
    // The memory in use follows the line, not the blocks it left.
    QVERIFY(log.usedBytes() < qsizetype(before) * 112 + 3 * 1024 * 1024);
}

void TestLogModel::roomCountsLinesAndTheBound() {
    LogModel log;
    QCOMPARE(log.room(100, 0), 1);
    QCOMPARE(log.room(100, 1000), 4);
    log.append(QByteArray(100, 'x'));
    QCOMPARE(log.usedBytes(), 100 + 12);
    QCOMPARE(log.room(100, 112), 0);
    QCOMPARE(log.room(100, 112 + 212 * 3), 3);
    log.clear();
    QCOMPARE(log.usedBytes(), 0);
}

QTEST_GUILESS_MAIN(TestLogModel)
#include "tst_logmodel.moc"
