/*
 * Tests how received blocks are cut into log lines and how times of day are worked out and
 * written. Break drives a LineBreaker through its calls: Begin with a block, its time and the
 * rule, then Next until it returns false, with Close when another line comes between. The breaker
 * carries the open line from one block to the next, so one object has to serve a whole sequence.
 * The time tests use fixed numbers, apart from the one that reads the clock.
 */
#include "log/linebreaker.h"
#include "log/timestamp.h"

#include <QTest>

using namespace Tarvelink;

using Lines = QList<QByteArray>;
Q_DECLARE_METATYPE(LineBreakRule)

namespace {

// The breaker takes times and gaps in nanoseconds; the tables give milliseconds.
constexpr qint64 Ms = 1000000;

// The lines a breaker makes of blocks arriving at the given milliseconds;
// an empty block stands for another line written to the log meanwhile.
Lines Break(LineBreakRule rule, int lineBytes, int gapMs, const Lines &blocks,
            const QList<int> &times) {
    LineBreaker breaker;
    Lines lines;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].isEmpty()) {
            breaker.Close();
            continue;
        }
        breaker.Begin(blocks[i], times.value(i) * Ms, {rule, lineBytes, gapMs * Ms});
        LinePiece piece;
        while (breaker.Next(piece)) {
            // The offsets begin and end count within the current block, with end not included; a
            // line that runs over several blocks is put together here from its pieces.
            const QByteArray bytes = blocks[i].sliced(piece.begin, piece.end - piece.begin);
            // A wrong flag is turned into an extra line, so the comparison in breaksLines fails
            // and shows where.
            if (piece.newline != (bytes.endsWith('\n') && rule == LineBreakRule::Newline))
                lines.append("newline flag wrong at " + bytes);
            // back() needs a line to be there, so the first piece of a sequence must not claim to
            // continue one.
            if (piece.continues)
                lines.back() += bytes;
            else
                lines.append(bytes);
        }
    }
    return lines;
}

} // namespace

class TestLineRules : public QObject {
    Q_OBJECT
private slots:
    void timestampText_data();
    void timestampText();
    void localTimeOfDay_data();
    void localTimeOfDay();
    void clockStampsTheLocalTime();
    void breaksLines_data();
    void breaksLines();
    void aCopyCountsWithoutMoving();
};

void TestLineRules::timestampText_data() {
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << 0u << QStringLiteral("00:00:00.000 ");
    // 12 * 3600000 + 34 * 60000 + 56 * 1000 + 789 = 45296789.
    QTest::newRow("digits in every place") << 45296789u << QStringLiteral("12:34:56.789 ");
    QTest::newRow("leading zeros") << 3661001u << QStringLiteral("01:01:01.001 ");
    QTest::newRow("hundreds of ms") << 10u * 3600000 + 100 << QStringLiteral("10:00:00.100 ");
    QTest::newRow("last ms of the day") << 86399999u << QStringLiteral("23:59:59.999 ");
    QTest::newRow("past a day wraps") << 86400000u + 1500 << QStringLiteral("00:00:01.500 ");
}

void TestLineRules::timestampText() {
    QFETCH(quint32, ms);
    QFETCH(QString, text);
    QCOMPARE(TimestampText(ms), text);
    // The size counts the trailing space too, 13 characters in all.
    QCOMPARE(TimestampText(ms).size(), TimestampSize);
}

void TestLineRules::localTimeOfDay_data() {
    QTest::addColumn<qint64>("utcMs");
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<quint32>("localMs");
    const qint64 day = 86400000;
    const qint64 noon = 20000 * day + 12 * 3600000 + 345;
    QTest::newRow("UTC") << noon << 0 << quint32(12 * 3600000 + 345);
    QTest::newRow("east") << noon << 2 * 3600 << quint32(14 * 3600000 + 345);
    QTest::newRow("west") << noon << -5 * 3600 << quint32(7 * 3600000 + 345);
    QTest::newRow("east past midnight") << noon << 13 * 3600 << quint32(3600000 + 345);
    QTest::newRow("west before midnight")
        << qint64(20000 * day + 1000) << -3600 << quint32(day - 3600000 + 1000);
    QTest::newRow("half-hour zone") << noon << 5 * 3600 + 1800 << quint32(63000000 + 345);
    // The remainder must not be negative: -1 % 86400000 is -1 in C++, while the answer is the last
    // millisecond of the day before.
    QTest::newRow("before 1970") << qint64(-1) << 0 << quint32(day - 1);
}

void TestLineRules::localTimeOfDay() {
    QFETCH(qint64, utcMs);
    QFETCH(int, offsetSeconds);
    QFETCH(quint32, localMs);
    QCOMPARE(LocalMsOfDay(utcMs, offsetSeconds), localMs);
}

void TestLineRules::clockStampsTheLocalTime() {
    ArrivalClock clock;
    // The two outer readings bracket the clock's, so the order of the four calls matters.
    const int before = QTime::currentTime().msecsSinceStartOfDay();
    const ArrivalTime first = clock.Now();
    const ArrivalTime second = clock.Now();
    const int after = QTime::currentTime().msecsSinceStartOfDay();
    QVERIFY(second.steadyNs >= first.steadyNs);
    // Around midnight the day starts again between the two readings.
    if (after >= before) {
        QVERIFY(int(first.localMs) >= before);
        QVERIFY(int(second.localMs) <= after);
    }
}

void TestLineRules::breaksLines_data() {
    QTest::addColumn<LineBreakRule>("rule");
    QTest::addColumn<int>("lineBytes");
    QTest::addColumn<Lines>("blocks");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<Lines>("lines");
    const auto Block = LineBreakRule::Block;
    const auto Newline = LineBreakRule::Newline;
    const auto Gap = LineBreakRule::Gap;
    // A millisecond apart, well under the 20 ms gap, for rows where time plays no part.
    const QList<int> together{0, 1, 2, 3, 4, 5};

    QTest::newRow("block: each block starts a line")
        << Block << 2 << Lines{"abc", "de"} << together << Lines{"ab", "c", "de"};
    QTest::newRow("block: LF and silence change nothing")
        << Block << 16 << Lines{"a\nb", "c"} << QList<int>{0, 500} << Lines{"a\nb", "c"};
    QTest::newRow("newline: reads join until LF")
        << Newline << 16 << Lines{"ab", "c\nd", "e\n", "\n"} << together
        << Lines{"abc\n", "de\n", "\n"};
    QTest::newRow("newline: several in one read")
        << Newline << 16 << Lines{"a\nb\nc"} << together << Lines{"a\n", "b\n", "c"};
    QTest::newRow("newline: CR LF split by the read")
        << Newline << 16 << Lines{"ab\r", "\ncd"} << together << Lines{"ab\r\n", "cd"};
    QTest::newRow("newline: LineBytes still wraps")
        << Newline << 3 << Lines{"abcdefg\n", "hi"} << together << Lines{"abc", "def", "g\n", "hi"};
    // The third byte fills the line and closes it, so d starts a new one though no LF has come.
    QTest::newRow("newline: a full line is not continued")
        << Newline << 3 << Lines{"abc", "d\n"} << together << Lines{"abc", "d\n"};
    QTest::newRow("newline: another line in between")
        << Newline << 16 << Lines{"ab", "", "c\n"} << together << Lines{"ab", "c\n"};
    QTest::newRow("newline: silence does not break")
        << Newline << 16 << Lines{"ab", "c\n"} << QList<int>{0, 5000} << Lines{"abc\n"};
    QTest::newRow("gap: frames apart by the gap")
        << Gap << 16 << Lines{"a", "b", "c", "d", "e"} << QList<int>{0, 5, 10, 50, 55}
        << Lines{"abc", "de"};
    QTest::newRow("gap: just under the gap joins")
        << Gap << 16 << Lines{"a", "b"} << QList<int>{100, 119} << Lines{"ab"};
    QTest::newRow("gap: a silence of the gap breaks")
        << Gap << 16 << Lines{"a", "b"} << QList<int>{100, 120} << Lines{"a", "b"};
    QTest::newRow("gap: LF is a byte like any")
        << Gap << 16 << Lines{"a\nb", "c"} << QList<int>{0, 1} << Lines{"a\nbc"};
    // The byte d fills the first line to four; ef opens the next, and g joins it 5 ms later.
    QTest::newRow("gap: LineBytes wraps, the rest goes on")
        << Gap << 4 << Lines{"abc", "def", "g"} << QList<int>{0, 5, 10} << Lines{"abcd", "efg"};
    // The last block comes 45 ms after the first, but each step is 15 ms and below the gap.
    QTest::newRow("gap: silence counts from the last block, not the line's start")
        << Gap << 64 << Lines{"a", "b", "c", "d"} << QList<int>{0, 15, 30, 45} << Lines{"abcd"};
    QTest::newRow("gap: another line in between")
        << Gap << 16 << Lines{"ab", "", "c"} << QList<int>{0, 1, 2} << Lines{"ab", "c"};
}

void TestLineRules::breaksLines() {
    QFETCH(LineBreakRule, rule);
    QFETCH(int, lineBytes);
    QFETCH(Lines, blocks);
    QFETCH(QList<int>, times);
    QFETCH(Lines, lines);
    // 20 is the gap in ms: the rows that go from 100 to 119 and to 120 lie on either side of it,
    // and a silence of exactly 20 breaks.
    QCOMPARE(Break(rule, lineBytes, 20, blocks, times), lines);
}

void TestLineRules::aCopyCountsWithoutMoving() {
    LineBreaker breaker;
    const LineRule rule{LineBreakRule::Newline, 16, 20 * Ms};
    breaker.Begin("ab", 0, rule);
    LinePiece piece;
    // The block has to be used up first, so that ab is taken and its line left open for the second
    // Begin.
    while (breaker.Next(piece)) {
    }
    QVERIFY(breaker.hasOpenLine());
    breaker.Begin("c\nd\ne", 1, rule);
    // The copy has its own position in the block, so counting its three pieces, c with LF, d with
    // LF and e, leaves the original at the start. The original's first piece then ends at 2, just
    // after the LF, and continues the line of ab.
    LineBreaker counter = breaker;
    int pieces = 0;
    while (counter.Next(piece))
        ++pieces;
    QCOMPARE(pieces, 3);
    QVERIFY(breaker.Next(piece));
    QVERIFY(piece.continues);
    QCOMPARE(piece.end, 2);
}

QTEST_APPLESS_MAIN(TestLineRules)
#include "tst_linerules.moc"
