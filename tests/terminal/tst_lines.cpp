/*
 * Checks how blocks of bytes become log lines: prefix, representation, wrapping, line rules,
 * times, clearing and the memory bound. Most tests build a Bench, set LineBytes and options, feed
 * blocks straight into AddBytesToLog and then compare the stored lines and the shell's refresh
 * count. Time comes from a source the test supplies where it matters, so no test has to wait for a
 * real gap. TokenReader, which cuts a list into pieces, is tested here on its own.
 */
#include "fakeshellview.h"
#include "platform/gui/recordingdialogs.h"
#include "terminal/terminal.h"
#include "terminal/tokenreader.h"
#include "terminalrig.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tarvelink;

using Lines = QList<QByteArray>;
// Test data columns travel as QVariant, so both types must be declared before addColumn and QFETCH
// use them.
Q_DECLARE_METATYPE(Terminal::Direction)
Q_DECLARE_METATYPE(LineBreakRule)

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// Both ends are included: Range(1, 10) holds ten bytes. A last below first gives an empty array.
QByteArray Range(int first, int last) {
    QByteArray bytes;
    for (int v = first; v <= last; ++v)
        bytes.append(char(v));
    return bytes;
}

Lines LogOf(Terminal &terminal) {
    Lines lines;
    for (int i = 0; i < terminal.Log().count(); ++i)
        lines.append(terminal.Log().line(i));
    return lines;
}

// A terminal without a port: the line builder needs none.
struct Bench {
    // The order matters: the terminal is built from the shell and the dialogs, so it comes after
    // them and is destroyed before them.
    FakeShellView shell;
    RecordingDialogs dialogs;
    Terminal terminal{shell, dialogs, QStringLiteral("/nonexistent/tarvelink.ini")};
};

} // namespace

class TestLines : public QObject {
    Q_OBJECT
private slots:
    void buildsLines_data();
    void buildsLines();
    void representationIsReadForEveryBlock();
    void unusableLineBytesWarnsAndDrops_data();
    void unusableLineBytesWarnsAndDrops();
    void autoClear_data();
    void autoClear();
    void clearAndClickRefreshTheStatusBar();
    void pauseFlipsReceiving();
    void nextToken_data();
    void nextToken();
    void streamRules_data();
    void streamRules();
    void aGrowingLineKeepsItsFirstTimeAndRow();
    void timestampsShowBeforeThePrefix();
    void logStaysWithinItsMemoryBound_data();
    void logStaysWithinItsMemoryBound();
};

void TestLines::buildsLines_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("lineBytes");
    QTest::addColumn<Terminal::Direction>("direction");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");
    const auto R = Terminal::Direction::Received;
    const auto S = Terminal::Direction::Sent;

    // A separator follows each value except the block's last, so a line cut by wrapping ends in a
    // blank and the final one does not.
    QTest::newRow("hex 10 bytes by 4")
        << 2 << 4 << R << Range(1, 10)
        << Lines{"Received: 01 02 03 04 ", "Received: 05 06 07 08 ", "Received: 09 0A"};
    QTest::newRow("ascii 10 bytes by 16")
        << 0 << 16 << R << Range(1, 10) << Lines{"Received: " + Range(1, 10)};
    // Six bytes by three fill two lines exactly; no third line with a bare prefix may follow.
    QTest::newRow("exactly two full lines")
        << 2 << 3 << R << Range(1, 6) << Lines{"Received: 01 02 03 ", "Received: 04 05 06"};
    QTest::newRow("shorter than a line") << 1 << 16 << R << Bytes({1, 2}) << Lines{"Received: 1 2"};
    QTest::newRow("one byte per line")
        << 2 << 1 << R << Bytes({0xAB, 0xCD}) << Lines{"Received: AB ", "Received: CD"};
    QTest::newRow("CR in hex") << 2 << 16 << R << Bytes({13}) << Lines{"Received: 0D"};
    QTest::newRow("CR in dec") << 1 << 16 << R << Bytes({13}) << Lines{"Received: 13"};
    QTest::newRow("CR in ascii") << 0 << 16 << R << Bytes({13}) << Lines{"Received: \r"};
    QTest::newRow("dec widths") << 1 << 16 << R << Bytes({0, 9, 10, 99, 100, 255})
                                << Lines{"Received: 0 9 10 99 100 255"};
    QTest::newRow("hex digits") << 2 << 16 << R << Bytes({0xFF, 0x00, 0x0F, 0xA0})
                                << Lines{"Received: FF 00 0F A0"};
    QTest::newRow("ascii wraps without separators")
        << 0 << 4 << R << QByteArray("abcdefghij")
        << Lines{"Received: abcd", "Received: efgh", "Received: ij"};
    // The length is given because a plain literal would end at the NUL: 10 characters of prefix
    // and 3 bytes make 13.
    QTest::newRow("ascii keeps NUL")
        << 0 << 16 << R << Bytes({'a', 0, 'b'}) << Lines{QByteArray("Received: a\0b", 13)};
    QTest::newRow("sent echo wraps with its prefix")
        << 1 << 2 << S << Bytes({65, 66, 67}) << Lines{"Sending: 65 66 ", "Sending: 67"};
    // LineBytes is only an upper limit. Three bytes must give a short line whatever the number in
    // the settings.
    QTest::newRow("huge line count from a file")
        << 2 << 1000000000 << R << Bytes({1, 2, 3}) << Lines{"Received: 01 02 03"};
    QTest::newRow("unknown index shows hex")
        << -1 << 16 << R << Bytes({0x41}) << Lines{"Received: 41"};
}

void TestLines::buildsLines() {
    QFETCH(int, dataType);
    QFETCH(int, lineBytes);
    QFETCH(Terminal::Direction, direction);
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    Bench b;
    b.shell.dataType = dataType;
    // Only LineBytes is named, so the other settings take the defaults of TerminalSettings, not
    // values left from elsewhere.
    b.terminal.UseSettings({.LineBytes = lineBytes});
    b.terminal.AddBytesToLog(direction, bytes);
    QCOMPARE(LogOf(b.terminal), lines);
    // The status bar is refreshed once for a block, however many lines it was cut into.
    QCOMPARE(b.shell.refreshStatusBarCount, 1);
    QVERIFY(b.dialogs.boxes.empty());
}

// A line keeps the representation it was added in: the index is read for
// every block, and a later change shows in later lines only.
void TestLines::representationIsReadForEveryBlock() {
    Bench b;
    b.terminal.UseSettings({.LineBytes = 2});
    int calls = 0;
    // Hex, Dec, Ascii, Hex, ... one answer per block.
    b.shell.dataTypeSource = [&calls] { return 2 - calls++ % 3; };
    for (const QByteArray block : {"AAAA", "AA", "AAA"})
        b.terminal.AddBytesToLog(Terminal::Direction::Received, block);
    // Three blocks made four or more lines in all, yet the index was asked for three times: once a
    // block, not once a line.
    QCOMPARE(calls, 3);
    // With two bytes a line, the answers 2, 1 and 0 give AAAA as two hex lines, AA as one decimal
    // line and AAA as two text lines. Only the first hex line has a trailing blank, since its
    // block goes on after it.
    const Lines lines{"Received: 41 41 ", "Received: 41 41", "Received: 65 65", "Received: AA",
                      "Received: A"};
    QCOMPARE(LogOf(b.terminal), lines);
    b.shell.dataTypeSource = nullptr;
    b.shell.dataType = 1;
    QCOMPARE(LogOf(b.terminal), lines);
}

void TestLines::unusableLineBytesWarnsAndDrops_data() {
    QTest::addColumn<int>("lineBytes");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative from a hand-edited file") << -5;
}

void TestLines::unusableLineBytesWarnsAndDrops() {
    QFETCH(int, lineBytes);
    Bench b;
    // AutoClear is on with the lowest limit used here, but a refused block adds no line and causes
    // no refresh.
    b.terminal.UseSettings({.AutoClear = 1, .ClearLines = 1, .LineBytes = lineBytes});
    b.terminal.AddBytesToLog(Terminal::Direction::Sent, QByteArray("xyz"));
    b.terminal.AddBytesToLog(Terminal::Direction::Received, QByteArray("xyz"));
    QCOMPARE(b.terminal.Log().count(), 0);
    QCOMPARE(b.shell.refreshStatusBarCount, 0);
    // The received block's box comes from the event loop.
    QTRY_COMPARE(b.dialogs.boxes.size(), size_t(2));
    QCOMPARE(b.dialogs.boxes[1].text, b.dialogs.boxes[0].text);
    QCOMPARE(b.dialogs.boxes[0].text, QStringLiteral("MaxCharsPerLine must exceed 0!"));
    QCOMPARE(b.dialogs.boxes[0].title, QStringLiteral("Warning"));
    QCOMPARE(b.dialogs.boxes[0].icon, MsgIcon::Error);
}

void TestLines::autoClear_data() {
    QTest::addColumn<int>("autoClear");
    QTest::addColumn<int>("clearLines");
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<int>("linesAfter");
    // LineBytes 1, one line already in the log.
    QTest::newRow("limit 1, one more line empties") << 1 << 1 << 1 << 0;
    // The limit itself is still allowed: one line plus two makes 3 and stays. The next row reaches
    // 4, and then the whole log goes, the new block's lines included.
    QTest::newRow("limit 3, at the limit stays") << 1 << 3 << 2 << 3;
    QTest::newRow("limit 3, past the limit empties") << 1 << 3 << 3 << 0;
    QTest::newRow("off grows") << 0 << 1 << 5 << 6;
    // Only the value 1 turns clearing on; 2 behaves like 0, and one line plus five gives 6.
    QTest::newRow("greyed grows") << 2 << 1 << 5 << 6;
}

void TestLines::autoClear() {
    QFETCH(int, autoClear);
    QFETCH(int, clearLines);
    QFETCH(int, blockBytes);
    QFETCH(int, linesAfter);
    Bench b;
    b.terminal.UseSettings({.AutoClear = autoClear, .ClearLines = clearLines, .LineBytes = 1});
    // Appending to the log directly does not touch the status bar, so the single refresh expected
    // below belongs to the block.
    b.terminal.Log().append(false, DataTypeAscii, "earlier");
    b.terminal.AddBytesToLog(Terminal::Direction::Received, QByteArray(blockBytes, 'x'));
    QCOMPARE(b.terminal.Log().count(), linesAfter);
    QCOMPARE(b.shell.refreshStatusBarCount, 1);
}

void TestLines::clearAndClickRefreshTheStatusBar() {
    Bench b;
    b.terminal.UseSettings({.LineBytes = 16});
    b.terminal.AddBytesToLog(Terminal::Direction::Received, QByteArray("abc"));
    b.terminal.List1_Click();
    // The count runs on through the test: one for the block, one for the click, and a third for
    // Clear.
    QCOMPARE(b.shell.refreshStatusBarCount, 2);
    b.terminal.mnuClear_Click();
    QCOMPARE(b.terminal.Log().count(), 0);
    QCOMPARE(b.shell.refreshStatusBarCount, 3);
}

void TestLines::pauseFlipsReceiving() {
    Bench b;
    QVERIFY(b.terminal.Receiving());
    b.terminal.mnuReceive_Click();
    QVERIFY(!b.terminal.Receiving());
    // Each click flips the state and tells the shell once, whichever way it goes.
    QCOMPARE(b.shell.setSendReceiveStateCount, 1);
    b.terminal.mnuReceive_Click();
    QVERIFY(b.terminal.Receiving());
    QCOMPARE(b.shell.setSendReceiveStateCount, 2);
}

void TestLines::nextToken_data() {
    // The texts go to one reader in turn. A text that is not empty starts a new list; an empty one
    // asks for the next piece of what is left.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("pieces");
    const QString comma = QStringLiteral(",");
    QTest::newRow("three values") << QStringList{"65,66,67", "", "", ""} << comma
                                  << QStringList{"65", "66", "67", ""};
    // An empty piece and the end of the list both come back as an empty string, so a caller cannot
    // tell them apart by the result alone.
    QTest::newRow("empty piece, then the rest")
        << QStringList{"1,,3", "", "", ""} << comma << QStringList{"1", "", "3", ""};
    QTest::newRow("trailing comma")
        << QStringList{"1,2,", "", ""} << comma << QStringList{"1", "2", ""};
    QTest::newRow("leading comma") << QStringList{",5", ""} << comma << QStringList{"", "5"};
    // A new text without the delimiter gives an empty piece and leaves the remainder alone: after
    // "a,b" the reader holds "b", "12" returns nothing, and the next empty text still yields "b".
    // A remainder without the delimiter, in contrast, is returned whole.
    QTest::newRow("no delimiter keeps the old remainder")
        << QStringList{"a,b", "12", ""} << comma << QStringList{"a", "", "b"};
    QTest::newRow("empty text and remainder")
        << QStringList{"", ""} << comma << QStringList{"", ""};
    QTest::newRow("delimiter found without letter case")
        << QStringList{"aXbxc", "", "", ""} << QStringLiteral("x")
        << QStringList{"a", "b", "c", ""};
    QTest::newRow("longer delimiter")
        << QStringList{"ab<>cd<>", "", ""} << QStringLiteral("<>") << QStringList{"ab", "cd", ""};
    QTest::newRow("a new text replaces the remainder")
        << QStringList{"1,2,3", "x,y", ""} << comma << QStringList{"1", "x", "y"};
}

void TestLines::nextToken() {
    QFETCH(QStringList, texts);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, pieces);
    // One reader serves the whole row, because the remainder lives in it between calls.
    TokenReader reader;
    QStringList got;
    for (const QString &text : texts)
        got.append(reader.Next(text, delimiter));
    QCOMPARE(got, pieces);
}

void TestLines::streamRules_data() {
    QTest::addColumn<LineBreakRule>("rule");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("lineBytes");
    // Blocks received at the given milliseconds; "<sent>" is an echo of a
    // send logged in between.
    QTest::addColumn<Lines>("blocks");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<Lines>("lines");
    const auto Block = LineBreakRule::Block;
    const auto Newline = LineBreakRule::Newline;
    const auto Gap = LineBreakRule::Gap;
    const QList<int> together{0, 1, 2, 3};

    // The CR and LF of the first line arrive in different blocks and must still be dropped as a
    // pair. A CR ending a block can therefore not be judged before the next byte is known.
    QTest::newRow("newline ascii drops CR LF, whatever the reads")
        << Newline << 0 << 16 << Lines{"ab\r", "\ncd\r\n"} << together
        << Lines{"Received: ab", "Received: cd"};
    QTest::newRow("newline ascii keeps a lone CR")
        << Newline << 0 << 16 << Lines{"a\rb\n"} << together << Lines{"Received: a\rb"};
    // Both line ends close a line that holds nothing, so each leaves a bare prefix and is not
    // skipped.
    QTest::newRow("newline ascii empty line")
        << Newline << 0 << 16 << Lines{"\r\n\n"} << together << Lines{"Received: ", "Received: "};
    // The separator before 0A comes only with the second block; a line that may still grow carries
    // no trailing blank.
    QTest::newRow("newline hex keeps CR LF, one separator between reads")
        << Newline << 2 << 16 << Lines{"ab\r", "\n"} << together << Lines{"Received: 61 62 0D 0A"};
    // Four bytes by two: the LF is shown as 10 and fills the second line. Unlike under the Block
    // rule, the wrapped line ends without a blank.
    QTest::newRow("newline dec wraps without trailing separator")
        << Newline << 1 << 2 << Lines{"abc\n"} << together
        << Lines{"Received: 97 98", "Received: 99 10"};
    QTest::newRow("newline, a send in between ends the line")
        << Newline << 2 << 16 << Lines{"ab", "<sent>", "c\n"} << together
        << Lines{"Received: 61 62", "Sending: 53", "Received: 63 0A"};
    // The pauses are 5, 35 and 19 ms. With the gap left at its default of 20, only the 35 ms one
    // starts a new line.
    QTest::newRow("gap joins frames within the silence")
        << Gap << 2 << 16 << Lines{"\x01\x02", "\x03", "\x04", "\x05"} << QList<int>{0, 5, 40, 59}
        << Lines{"Received: 01 02 03", "Received: 04 05"};
    QTest::newRow("gap ascii keeps CR and LF")
        << Gap << 0 << 16 << Lines{"a\r", "\n"} << together << Lines{"Received: a\r\n"};
    // The blocks come 1 ms apart, but under this rule the second still gets a line of its own.
    QTest::newRow("block as before: a separator after all but the block's last")
        << Block << 2 << 2 << Lines{"abc", "d"} << together
        << Lines{"Received: 61 62 ", "Received: 63", "Received: 64"};
}

void TestLines::streamRules() {
    QFETCH(LineBreakRule, rule);
    QFETCH(int, dataType);
    QFETCH(int, lineBytes);
    QFETCH(Lines, blocks);
    QFETCH(QList<int>, times);
    QFETCH(Lines, lines);
    Bench b;
    b.shell.dataType = dataType;
    b.terminal.UseSettings({.LineBytes = lineBytes});
    SetOption(b.terminal, &TerminalOptions::LineBreak, rule);
    qsizetype at = 0;
    // The source reads the loop's index by reference, so each block gets the time at its own
    // position. That is why the index is declared before the loop.
    b.terminal.SetArrivalSource([&] {
        return ArrivalTime{times.value(at) * qint64(1000000), quint32(times.value(at))};
    });
    for (at = 0; at < blocks.size(); ++at) {
        if (blocks[at] == "<sent>") {
            const int shown = b.shell.dataType;
            // The echo is logged as hex so that it reads 53 in a row of any representation; the
            // row's own index is put back for the blocks after it.
            b.shell.dataType = 2;
            b.terminal.AddBytesToLog(Terminal::Direction::Sent, "S");
            b.shell.dataType = shown;
        } else {
            b.terminal.AddBytesToLog(Terminal::Direction::Received, blocks[at]);
        }
    }
    QCOMPARE(LogOf(b.terminal), lines);
}

void TestLines::aGrowingLineKeepsItsFirstTimeAndRow() {
    Bench b;
    b.terminal.UseSettings({.LineBytes = 16});
    SetOption(b.terminal, &TerminalOptions::LineBreak, LineBreakRule::Newline);
    quint32 now = 1000;
    // The value is widened before it is multiplied, since 32 bits would wrap from 4295 ms on.
    b.terminal.SetArrivalSource([&now] { return ArrivalTime{qint64(now) * 1000000, now}; });
    b.terminal.AddBytesToLog(Terminal::Direction::Received, "a");
    // The spies start after the first line exists, so they see only what growing it causes.
    QSignalSpy inserted(&b.terminal.Log(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&b.terminal.Log(), &QAbstractItemModel::dataChanged);
    now = 2000;
    b.terminal.AddBytesToLog(Terminal::Direction::Received, "b");
    QCOMPARE(LogOf(b.terminal), Lines{"Received: 61 62"});
    QCOMPARE(b.terminal.Log().time(0), 1000u);
    QCOMPARE(inserted.count(), 0);
    // Growing a line changes its row in place and adds none, and the line keeps the time of its
    // first byte, 1000, though "b" came at 2000.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    // One block does two things here: the LF completes row 0, and "c" opens row 1 with the time of
    // this block.
    b.terminal.AddBytesToLog(Terminal::Direction::Received, "\nc");
    QCOMPARE(LogOf(b.terminal), (Lines{"Received: 61 62 0A", "Received: 63"}));
    QCOMPARE(b.terminal.Log().time(1), 2000u);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(b.shell.refreshStatusBarCount, 3);
}

void TestLines::timestampsShowBeforeThePrefix() {
    Bench b;
    b.terminal.UseSettings({.LineBytes = 2});
    // The second number is the time of day in milliseconds: 45296789 is 12 hours, 34 minutes, 56
    // seconds and 789 ms.
    b.terminal.SetArrivalSource([] { return ArrivalTime{0, 45296789}; });
    b.terminal.AddBytesToLog(Terminal::Direction::Received, "\x01\x02\x03");
    LogModel &log = b.terminal.Log();
    QCOMPARE(log.data(log.index(1), Qt::DisplayRole).toString(), QStringLiteral("Received: 03"));
    // The lines are already in the log when timestamps go on, so the time must have been stored
    // with each line and is only shown or hidden by this switch.
    b.terminal.SetTimestamps(true);
    QVERIFY(b.terminal.Options().Timestamps);
    QCOMPARE(log.data(log.index(0), Qt::DisplayRole).toString(),
             QStringLiteral("12:34:56.789 Received: 01 02 "));
    QCOMPARE(log.text(0, 1), QStringLiteral("12:34:56.789 Received: 01 02 \n"
                                            "12:34:56.789 Received: 03"));
    // The time and its blank take 13 characters and "Received: 03" takes 12, which makes 25. The
    // shown length must follow the switch as the text does.
    QCOMPARE(log.displayLength(1), 25);
    // The stored bytes, and so the lines' own text, stay as they were.
    QCOMPARE(LogOf(b.terminal), (Lines{"Received: 01 02 ", "Received: 03"}));
    b.terminal.SetTimestamps(false);
    QCOMPARE(log.text(0, 1), QStringLiteral("Received: 01 02 \nReceived: 03"));
}

void TestLines::logStaysWithinItsMemoryBound_data() {
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<int>("blocks");
    QTest::newRow("many small blocks") << 4096 << 1000;
    QTest::newRow("one block larger than the bound") << 3 * 1024 * 1024 << 1;
}

void TestLines::logStaysWithinItsMemoryBound() {
    QFETCH(int, blockBytes);
    QFETCH(int, blocks);
    constexpr qsizetype Limit = 1024 * 1024;
    Bench b;
    b.terminal.UseSettings({.LineBytes = 16});
    SetOption(b.terminal, &TerminalOptions::LogLimitMB, 1);
    QSignalSpy removed(&b.terminal.Log(), &QAbstractItemModel::rowsRemoved);
    // The bytes count up and repeat every 256. Both block sizes are multiples of 256, so the last
    // line is F0 to FF and the one before it E0 to EF.
    QByteArray block(blockBytes, '\0');
    for (int i = 0; i < blockBytes; ++i)
        block[i] = char(i);
    qsizetype most = 0;
    for (int i = 0; i < blocks; ++i) {
        b.terminal.AddBytesToLog(Terminal::Direction::Received, block);
        most = qMax(most, b.terminal.Log().usedBytes());
    }
    QVERIFY2(most <= Limit, QByteArray::number(most));
    // The oldest lines made room, and the log stays well filled.
    QVERIFY(removed.count() >= 1);
    // Room is made by dropping old lines, not by emptying the log, so more than half of the bound
    // must still be in use.
    QVERIFY(b.terminal.Log().usedBytes() > Limit / 2);
    // What was logged last is all there, up to the block's last byte.
    const LogModel &log = b.terminal.Log();
    QVERIFY(log.count() >= 2);
    QCOMPARE(log.line(log.count() - 1), "Received: " + block.right(16).toHex(' ').toUpper());
    QCOMPARE(log.line(log.count() - 2),
             "Received: " + block.right(32).left(16).toHex(' ').toUpper() + ' ');
    // At the default bound the same traffic stays whole.
    Bench roomy;
    roomy.terminal.UseSettings({.LineBytes = 16});
    QSignalSpy roomyReset(&roomy.terminal.Log(), &QAbstractItemModel::modelReset);
    for (int i = 0; i < blocks; ++i)
        roomy.terminal.AddBytesToLog(Terminal::Direction::Received, block);
    QCOMPARE(roomyReset.count(), 0);
    // Both sizes divide evenly by 16: 4096 bytes a thousand times make 256000 lines, and the 3 MB
    // block makes 196608.
    QCOMPARE(roomy.terminal.Log().count(), qsizetype(blockBytes) * blocks / 16);
}

QTEST_MAIN(TestLines)
#include "tst_lines.moc"
