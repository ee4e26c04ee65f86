/*
 * Checks LogModel, which keeps the raw bytes of each line and works out the text shown from them,
 * their data type and how the line ended. Lines come in one at a time through append(), or as a
 * block between beginAppend() and endAppend(), and the last line can be rewritten in place.
 * payload() gives back the bytes, line() the bytes as shown and text() the same with control
 * symbols. Many sizes are picked to cross the borders of storage blocks and line table pages, and
 * signal spies check what a view would be told.
 */
#include "log/lineformat.h"
#include "log/logmodel.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>

using namespace Tarvelink;

// Lets LogModel::End be a column of the data tables below and be read back by QFETCH.
Q_DECLARE_METATYPE(LogModel::End)

class TestLogModel : public QObject {
    Q_OBJECT
private slots:
    void storesEveryByteUntouched();
    void displayShowsControlsAsSymbols_data();
    void displayShowsControlsAsSymbols();
    void appendAnnouncesOnlyTheNewRows();
    void linesSurviveBlockAndPageBoundaries();
    void lineLargerThanABlock();
    void cutLinesReadAsLinesAddedOneByOne_data();
    void cutLinesReadAsLinesAddedOneByOne();
    void clearEmptiesAndResets();
    void lastLineGrowsAndShrinksInPlace_data();
    void lastLineGrowsAndShrinksInPlace();
    void roomCountsLinesAndTheBound();
    void linesShowInTheirShape_data();
    void linesShowInTheirShape();
    void showAllAsChangesTheLinesHeld();
    void dropOldestKeepsTheNewestLines();
    void noteLinesShowAsTheirText();
};

void TestLogModel::storesEveryByteUntouched() {
    LogModel log;
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    log.append(false, DataTypeAscii, all);
    log.append(false, DataTypeAscii, QByteArray());
    // The explicit length keeps the NUL and the x after it. Without it the array would end at the
    // NUL, after two bytes.
    log.append(false, DataTypeAscii, QByteArray("\r\n\0x", 4));
    QCOMPARE(log.count(), 3);
    QCOMPARE(log.rowCount(), 3);
    QCOMPARE(log.payload(0).toByteArray(), all);
    QCOMPARE(log.payload(1).size(), 0);
    QCOMPARE(log.payload(2).toByteArray(), QByteArray("\r\n\0x", 4));
}

// A control code shows as U+2400 plus its value, so CR, 0x0D, is U+240D, while DEL has U+2421.
// Bytes from 0x80 up read as Windows-1252: 0x80 is the euro sign, and 0x81, undefined there, stays
// U+0081.
void TestLogModel::displayShowsControlsAsSymbols_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("41 ") << QStringLiteral("Received: 41 ");
    QTest::newRow("CR") << QByteArray("a\rb") << QStringLiteral("Received: a\u240Db");
    QTest::newRow("NUL") << QByteArray("\0", 1) << QStringLiteral("Received: \u2400");
    QTest::newRow("LF TAB ESC") << QByteArray("\n\t\x1B")
                                << QStringLiteral("Received: \u240A\u2409\u241B");
    QTest::newRow("DEL") << QByteArray("\x7F") << QStringLiteral("Received: \u2421");
    QTest::newRow("1252 upper half")
        << QByteArray("\x80\xE9\x81") << QStringLiteral("Received: \u20AC\u00E9\u0081");
}

void TestLogModel::displayShowsControlsAsSymbols() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    LogModel log;
    log.append(false, DataTypeAscii, bytes);
    QCOMPARE(log.data(log.index(0), Qt::DisplayRole).toString(), shown);
    // The symbols exist only in the display text; payload() and line() still hold the raw bytes.
    QCOMPARE(log.payload(0).toByteArray(), bytes);
    QCOMPARE(log.line(0), "Received: " + bytes);
    QVERIFY(!log.data(log.index(0), Qt::EditRole).isValid());
    // Row 1 is past the end, so index() gives an invalid index and data() an empty variant.
    QVERIFY(!log.data(log.index(1), Qt::DisplayRole).isValid());
}

void TestLogModel::appendAnnouncesOnlyTheNewRows() {
    LogModel log;
    for (int i = 0; i < 10; ++i)
        log.append(false, DataTypeAscii, "old");
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&log, &QAbstractItemModel::modelReset);
    // The rows are announced as one block, so the number given here has to match the lines
    // committed before endAppend().
    log.beginAppend(3, false);
    for (int i = 0; i < 3; ++i) {
        // Room is asked for ten bytes but one is committed; the line is as long as the commit
        // says, not as the buffer.
        char *out = log.lineBuffer(10);
        out[0] = char('a' + i);
        log.commitLine(1, DataTypeAscii, LogModel::End::Closed);
    }
    log.endAppend();
    QCOMPARE(inserted.count(), 1);
    // The ten old rows are 0 to 9, so the block is announced as rows 10 to 12.
    QCOMPARE(inserted.at(0).at(1).toInt(), 10);
    QCOMPARE(inserted.at(0).at(2).toInt(), 12);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(log.payload(9).toByteArray(), QByteArray("old"));
    QCOMPARE(log.payload(10).toByteArray(), QByteArray("a"));
    QCOMPARE(log.payload(12).toByteArray(), QByteArray("c"));
}

void TestLogModel::linesSurviveBlockAndPageBoundaries() {
    // 200 000 lines of 58 bytes fill about eleven blocks and four pages.
    LogModel log;
    const int lines = 200000;
    // Every seventh line is short, so where a line starts can't be worked out from its number
    // alone. leftJustified() does not cut, so a longer number stays whole even at width 3.
    for (int i = 0; i < lines; ++i)
        log.append(false, DataTypeAscii,
                   QByteArray::number(i).leftJustified(i % 7 == 0 ? 3 : 58, '.'));
    QCOMPARE(log.count(), lines);
    // Rows next to 65536 and 131072 lie around page borders. 18079 is near where lines of 58 bytes
    // alone would fill 1 MiB: 1048576 / 58 is about 18078.9.
    for (int i : {0, 1, 18078, 18079, 18080, 65535, 65536, 65537, 131072, lines - 1})
        QCOMPARE(log.payload(i).toByteArray(),
                 QByteArray::number(i).leftJustified(i % 7 == 0 ? 3 : 58, '.'));
}

void TestLogModel::lineLargerThanABlock() {
    LogModel log;
    log.append(false, DataTypeAscii, "before");
    // 3 MiB in one line. The short lines around it show that it neither overwrites what came
    // before nor spoils the place of what comes after.
    const QByteArray big(3 * 1024 * 1024, 'x');
    log.append(false, DataTypeAscii, big);
    log.append(false, DataTypeAscii, "after");
    QCOMPARE(log.payload(0).toByteArray(), QByteArray("before"));
    QCOMPARE(log.payload(1).toByteArray(), big);
    QCOMPARE(log.payload(2).toByteArray(), QByteArray("after"));
}

void TestLogModel::cutLinesReadAsLinesAddedOneByOne_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("perLine");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<LogModel::End>("lastEnd");
    // Past a block's end and a page of the line table, a last line short.
    QTest::newRow("hex past a block and a page")
        << 3 << (1 << 20) + 100 << 7 << DataTypeHex << LogModel::End::Closed;
    // 70000 lines of one byte go past row 65536, and the last one stays open.
    QTest::newRow("one byte a line, left open")
        << 0 << 70000 << 1 << DataTypeDec << LogModel::End::Open;
    QTest::newRow("fewer bytes than a line")
        << 1 << 5 << 16 << DataTypeAscii << LogModel::End::Closed;
    QTest::newRow("index past Hex shows as Hex") << 0 << 48 << 16 << 7 << LogModel::End::Closed;
}

// Builds the same log twice, once with commitCutLines() on the whole run of bytes and once with an
// append() for each piece, and expects no difference in text, time or revision.
void TestLogModel::cutLinesReadAsLinesAddedOneByOne() {
    QFETCH(int, before);
    QFETCH(int, size);
    QFETCH(int, perLine);
    QFETCH(int, dataType);
    QFETCH(LogModel::End, lastEnd);
    QByteArray bytes(size, Qt::Uninitialized);
    // i * 7 alone would repeat every 256 bytes. The slow i / 251 shifts the pattern, so that a
    // piece cut from the wrong place is likely to show.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    LogModel cut, single;
    // Both logs get the same first lines, of 1, 100001 and 200001 bytes, so that the cut begins
    // part of the way into the storage.
    for (LogModel *log : {&cut, &single})
        for (int i = 0; i < before; ++i)
            log->append(true, DataTypeAscii, QByteArray(1 + i * 100000, 'x'));
    // Rounds up for a short last line: 5 bytes at 16 a line give (5 + 15) / 16 = 1 line, and
    // 1048676 bytes at 7 a line give 149811, the last with 6 bytes.
    const int lines = (size + perLine - 1) / perLine;
    QSignalSpy inserted(&cut, &QAbstractItemModel::rowsInserted);
    // The time is given once for the whole block; the single appends below pass the same 42 each.
    cut.beginAppend(lines, false, 42);
    cut.commitCutLines(bytes, perLine, dataType, lastEnd);
    cut.endAppend();
    // Each piece but the last is open, as its bytes go on in the next line. Only the last takes
    // lastEnd. This shows in hex and decimal, where an open line ends in a space.
    for (int at = 0; at < size; at += perLine)
        single.append(false, dataType, QByteArrayView(bytes).sliced(at, qMin(perLine, size - at)),
                      42, at + perLine >= size ? lastEnd : LogModel::End::Open);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(cut.count(), single.count());
    QCOMPARE(cut.revision(), single.revision());
    for (int i = 0; i < cut.count(); ++i) {
        // QFAIL leaves the test at the first row that differs and names it.
        if (cut.line(i) != single.line(i) || cut.time(i) != single.time(i))
            QFAIL(qPrintable(QStringLiteral("line %1 differs").arg(i)));
    }
}

void TestLogModel::clearEmptiesAndResets() {
    LogModel log;
    // More than 65536 lines, so that the clear has more than one page of the line table to let go.
    for (int i = 0; i < 70000; ++i)
        log.append(false, DataTypeAscii, "line");
    QSignalSpy reset(&log, &QAbstractItemModel::modelReset);
    log.clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(log.count(), 0);
    QCOMPARE(log.rowCount(), 0);
    log.append(false, DataTypeAscii, "again");
    QCOMPARE(log.count(), 1);
    QCOMPARE(log.payload(0).toByteArray(), QByteArray("again"));
}

void TestLogModel::lastLineGrowsAndShrinksInPlace_data() {
    QTest::addColumn<int>("before");
    // Lines of 100 bytes before the growing line: none (it starts its
    // block), or nearly a block's worth (it soon has to move).
    QTest::newRow("alone in its block") << 0;
    // 10480 lines of 100 bytes take 1048000 of the 1048576 bytes in 1 MiB. The 576 left can't hold
    // the first 1000 bytes of growth.
    QTest::newRow("at the end of a full block") << 10480;
}

void TestLogModel::lastLineGrowsAndShrinksInPlace() {
    QFETCH(int, before);
    LogModel log;
    for (int i = 0; i < before; ++i)
        log.append(false, DataTypeAscii, QByteArray::number(i).leftJustified(100, '.'), i);
    log.append(false, DataTypeAscii, "start", 77);
    QSignalSpy changed(&log, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    QByteArray expected("start");
    // Grows to three blocks' worth, 1000 bytes at a time.
    for (int step = 0; step < 3000; ++step) {
        // Rewriting the last line leaves the row count as it was, so the revision has to change
        // with each commit for the change to be noticed.
        const quint64 revision = log.revision();
        const qsizetype size = log.payload(log.count() - 1).size();
        // The buffer starts at the line's first byte and already holds its present bytes, even if
        // the line had to move for the room. That is why only the part past size is written, and
        // why the pointer is fetched anew at each step.
        char *start = log.lastLineBuffer(size + 1000);
        std::memset(start + size, 'a' + step % 26, 1000);
        log.commitLastLine(size + 1000, LogModel::End::Closed);
        expected.append(QByteArray(1000, char('a' + step % 26)));
        QVERIFY(log.revision() != revision);
    }
    QCOMPARE(log.payload(before).toByteArray(), expected);
    // commitLastLine() takes no time: the line keeps the one it was appended with.
    QCOMPARE(log.time(before), 77);
    // Shrinking keeps the start.
    char *start = log.lastLineBuffer(0);
    // Asking for no room still leaves the old bytes in place, so the commit of 3 below keeps "sta"
    // without anything being written.
    QCOMPARE(QByteArray(start, 5), QByteArray("start"));
    log.commitLastLine(3, LogModel::End::Closed);
    QCOMPARE(log.payload(before).toByteArray(), QByteArray("sta"));
    // With no lines before it the list is 0, 0 and -1, and the check below skips all three.
    // Otherwise it takes the first, a middle and the last of the lines that must not have been
    // touched.
    for (int i : {0, before / 2, before - 1})
        if (i >= 0 && i < before)
            QCOMPARE(log.payload(i).toByteArray(), QByteArray::number(i).leftJustified(100, '.'));
    // 3000 steps of growth and one of shrinking, each announced once as a change of the same row
    // and never as a new one.
    QCOMPARE(changed.count(), 3001);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), before);
    QCOMPARE(inserted.count(), 0);
    log.append(false, DataTypeAscii, "next");
    QCOMPARE(log.payload(before).toByteArray(), QByteArray("sta"));
    QCOMPARE(log.payload(before + 1).toByteArray(), QByteArray("next"));
    // The memory in use follows the line, not the blocks it left.
    QVERIFY(log.usedBytes() < qsizetype(before) * 124 + 3 * 1024 * 1024);
}

void TestLogModel::roomCountsLinesAndTheBound() {
    LogModel log;
    // An empty log has room for one line whatever the bound, even 0.
    QCOMPARE(log.room(100, 0), 1);
    // Room is reckoned here at 224 bytes for a line of 100, more than the 124 it is found to use
    // below: 1000 / 224 gives 4.
    QCOMPARE(log.room(100, 1000), 4);
    log.append(false, DataTypeAscii, QByteArray(100, 'x'));
    // The bytes, the line's table entry and its time run.
    QCOMPARE(log.usedBytes(), 100 + 8 + 16);
    // With a line held the exception for an empty log is over, and a bound already reached leaves
    // no room.
    QCOMPARE(log.room(100, 124), 0);
    QCOMPARE(log.room(100, 124 + 224 * 3), 3);
    log.clear();
    QCOMPARE(log.usedBytes(), 0);
}

void TestLogModel::linesShowInTheirShape_data() {
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<LogModel::End>("end");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    using E = LogModel::End;
    const QByteArray abc("A\r\n");
    // A closed line has no space at its end. An open one, as in the next row, keeps the separator
    // after its last byte.
    QTest::newRow("hex closed") << false << 2 << E::Closed << abc
                                << QByteArray("Received: 41 0D 0A");
    QTest::newRow("hex open") << false << 2 << E::Open << abc << QByteArray("Received: 41 0D 0A ");
    QTest::newRow("dec open sent")
        << true << 1 << E::Open << QByteArray("\0d\xFF", 3) << QByteArray("Sending: 0 100 255 ");
    QTest::newRow("dec closed") << false << 1 << E::Closed << abc
                                << QByteArray("Received: 65 13 10");
    QTest::newRow("ascii keeps CR LF")
        << false << 0 << E::Closed << abc << QByteArray("Received: A\r\n");
    // Only in ASCII does LineFeed hide the ending, and it takes one CR at most: "\r\r\n" in the
    // next row still shows a CR.
    QTest::newRow("ascii hides the LF that ended it and its CR")
        << false << 0 << E::LineFeed << abc << QByteArray("Received: A");
    QTest::newRow("ascii hides a lone LF")
        << false << 0 << E::LineFeed << QByteArray("\r\r\n") << QByteArray("Received: \r");
    QTest::newRow("hex shows the LF that ended it")
        << false << 2 << E::LineFeed << abc << QByteArray("Received: 41 0D 0A");
    // The text starts after three characters for each column and one more. With 4 columns that is
    // 13, so the 8 characters of "41 42 7F" get 5 spaces. Five bytes, in the next row, push it to
    // 16. DEL shows as a dot here.
    QTest::newRow("hex + ascii pads to the columns")
        << false << 3 << E::Open << QByteArray("AB\x7F")
        << QByteArray("Received: 41 42 7F     AB.");
    QTest::newRow("hex + ascii longer than the columns")
        << true << 3 << E::Closed << QByteArray("12345")
        << QByteArray("Sending: 31 32 33 34 35  12345");
    QTest::newRow("empty") << false << 2 << E::Open << QByteArray() << QByteArray("Received: ");
}

void TestLogModel::linesShowInTheirShape() {
    QFETCH(bool, sent);
    QFETCH(int, dataType);
    QFETCH(LogModel::End, end);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    LogModel log;
    log.append(sent, dataType, bytes, 0, end);
    // append() takes no column count, so the width of 4 that the hex and ASCII rows expect has to
    // be set through showAllAs().
    if (dataType == DataTypeHexAscii)
        log.showAllAs(DataTypeHexAscii, 4);
    QCOMPARE(log.line(0), text);
    QCOMPARE(log.displayLength(0), text.size());
    QCOMPARE(log.text(0), LogModel::DisplayText(text));
    QCOMPARE(log.payload(0).toByteArray(), bytes);
}

void TestLogModel::showAllAsChangesTheLinesHeld() {
    LogModel log;
    log.append(false, DataTypeAscii, "AB", 0, LogModel::End::LineFeed);
    log.append(true, DataTypeDec, "AB", 0, LogModel::End::Open);
    QSignalSpy changed(&log, &QAbstractItemModel::dataChanged);
    log.showAllAs(DataTypeHex, 0);
    QCOMPARE(changed.count(), 1);
    // How a line ended is kept through the change of type: the open line gets its space at the
    // end, the other does not.
    QCOMPARE(log.text(0, 1), QStringLiteral("Received: 41 42\nSending: 41 42 "));
    // showAllAs() is for the lines held when it is called. A line added later shows in the type it
    // came with.
    log.append(false, DataTypeAscii, "CD");
    QCOMPARE(log.line(2), QByteArray("Received: CD"));
    log.showAllAs(DataTypeAscii, 0);
    QCOMPARE(log.line(1), QByteArray("Sending: AB"));
}

// An eighth of the lines goes at a time, with the blocks only they used;
// the lines kept show as before, with their times, across page boundaries.
void TestLogModel::dropOldestKeepsTheNewestLines() {
    LogModel log;
    const int lines = 200000;
    for (int i = 0; i < lines; ++i)
        log.append(false, DataTypeHex, QByteArray::number(i).leftJustified(40, '.'), i / 10);
    const qsizetype before = log.usedBytes();
    QSignalSpy removed(&log, &QAbstractItemModel::rowsRemoved);
    int first = 0;
    for (int drop = 0; drop < 5; ++drop) {
        const int held = log.count();
        log.dropOldest();
        QCOMPARE(removed.count(), drop + 1);
        QCOMPARE(removed.last().at(1).toInt(), 0);
        QCOMPARE(removed.last().at(2).toInt(), held / 8 - 1);
        first += held / 8;
        QCOMPARE(log.count(), lines - first);
        for (int i : {0, 1, 65535 - first % 65536, log.count() - 1}) {
            const int was = i + first;
            QCOMPARE(log.payload(i).toByteArray(), QByteArray::number(was).leftJustified(40, '.'));
            QCOMPARE(log.time(i), was / 10);
        }
    }
    // Less the bytes dropped, but for the block the first line kept is in.
    QVERIFY(log.usedBytes() < before - qsizetype(first) * 40 + (1 << 20));
    log.append(false, DataTypeHex, "new", 99999);
    QCOMPARE(log.payload(log.count() - 1).toByteArray(), QByteArray("new"));
    QCOMPARE(log.time(log.count() - 1), 99999);
    // A short log loses a line at a time, the last one by a reset.
    LogModel few;
    // 2 / 8 is 0, yet the drop has to take a line, or a short log would never get smaller.
    few.append(false, DataTypeHex, "a");
    few.append(false, DataTypeHex, "b");
    QSignalSpy reset(&few, &QAbstractItemModel::modelReset);
    few.dropOldest();
    QCOMPARE(few.payload(0).toByteArray(), QByteArray("b"));
    QCOMPARE(reset.count(), 0);
    few.dropOldest();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(few.count(), 0);
}

// A line of the program's own has no prefix and reads as its text in
// every representation, with its time.
void TestLogModel::noteLinesShowAsTheirText() {
    LogModel log;
    log.append(false, DataTypeHex, "AB");
    log.appendNote("--- YMODEM sending fw.bin", 1234);
    log.showAllAs(DataTypeHexAscii, 16);
    QCOMPARE(log.line(1), QByteArray("--- YMODEM sending fw.bin"));
    QCOMPARE(log.text(1), QStringLiteral("--- YMODEM sending fw.bin"));
    // The 25 characters of the note itself, with no prefix counted in.
    QCOMPARE(log.displayLength(1), qsizetype(25));
    QCOMPARE(log.time(1), qint64(1234));
    // The ordinary line did change to hex and ASCII, so the note was left alone by a call that
    // took effect.
    QVERIFY(log.line(0).startsWith("Received: 41 42"));
}

QTEST_GUILESS_MAIN(TestLogModel)
#include "tst_logmodel.moc"
