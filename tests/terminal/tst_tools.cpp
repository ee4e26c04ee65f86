/*
 * Exercises the terminal and its tools with Qt Test, from pure text functions fed by data tables
 * up to sends, captures and reconnects over real pseudo-terminals. ToolsRig builds a Terminal and
 * then a Workbench on it, while EchoingFarEnd and LinkedPty play the device; a test writes at the
 * far end, lets the event loop run, then compares log lines, files and message boxes. The settings
 * file is the state that outlives a restart, so it is prepared before Form_Load() and read back
 * after Form_Unload(). A signal spy records just what comes after its construction, so where it
 * stands among the steps matters.
 */
#include "platform/core/profile.h"
#include "terminal/devicechoices.h"
#include "terminal/devicewatcher.h"
#include "terminal/portstatetext.h"
#include "terminal/sendhistory.h"
#include "terminal/sendline.h"
#include "terminal/terminaloptions.h"
#include "terminal/workbench.h"
#include "terminalrig.h"
#include "tests/support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;

// QTest::addColumn() and QFETCH pass values through Qt's meta-type system, so the enums and the
// list used as test columns are declared to it here.
Q_DECLARE_METATYPE(Tarvelink::SendLineMode)
Q_DECLARE_METATYPE(Tarvelink::LineEnding)
Q_DECLARE_METATYPE(Tarvelink::ChecksumKind)
Q_DECLARE_METATYPE(Tarvelink::PortCondition)

Q_DECLARE_METATYPE(QList<PresentDevice>)

namespace {

// The terminal over the rig's pty with the tools beside it, as the window
// builds them.
struct ToolsRig {
    // The terminal has to be started first, because the Workbench is built on *rig.terminal. The
    // result goes into started, not into a QVERIFY, since that macro would return from this
    // constructor and let the test run on; callers check started themselves.
    explicit ToolsRig(const QString &setting = TerminalRig::DefaultSetting()) {
        started = rig.start(setting);
        tools = std::make_unique<Workbench>(*rig.terminal, rig.dialogs, nullptr);
        tools->Load();
    }
    // Shut-down and a new run over the same settings file.
    void restart() {
        // The order matters: Form_Unload() runs while the Workbench still exists, then the
        // Workbench goes before rig.make() sets up the next terminal, so it never outlives the one
        // it was built on.
        rig.terminal->Form_Unload();
        tools.reset();
        rig.make();
        started = rig.terminal->Form_Load();
        tools = std::make_unique<Workbench>(*rig.terminal, rig.dialogs, nullptr);
        tools->Load();
    }
    // Runs the event loop until count bytes have been received.
    bool receive(qsizetype count) {
        // The spy starts here, so bytes received before the call do not count. The 5 seconds apply
        // to each wait for a further block, not to the whole count, and the total may run past
        // count if the last block is larger.
        QSignalSpy blocks(rig.terminal.get(), &Terminal::BlockReceived);
        qsizetype seen = 0;
        while (seen < count) {
            if (!blocks.wait(5000))
                return false;
            // One wait can gather several blocks, so the spy is emptied here. For a count of 700,
            // blocks of 300 and 400 add up to 700 and end the loop; left in the spy, the 300 would
            // be added twice.
            for (; !blocks.isEmpty(); blocks.removeFirst())
                seen += blocks.first().first().toByteArray().size();
        }
        return true;
    }

    // Declared before tools and so destroyed after it: the Workbench works on this rig's terminal
    // and dialogs.
    TerminalRig rig;
    std::unique_ptr<Workbench> tools;
    bool started = false;
};

// A file that cannot be opened gives a marker text instead of an empty array, so that a comparison
// with expected empty content cannot pass by mistake.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The bytes a Hex log holds in its "Received: " lines, read back from a
// capture's log file; every line must carry its date and time.
QByteArray BytesOfCaptureLog(const QByteArray &log, bool &wellFormed) {
    // Asks for a full time stamp with milliseconds and at least one pair of upper-case hex digits;
    // the pairs are captured as one group, with their blanks.
    static const QRegularExpression form(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d Received: ((?:[0-9A-F]{2} ?)+)$"));
    QByteArray bytes;
    // An empty log counts as malformed too, since it does not end in CR LF.
    wellFormed = log.endsWith("\r\n");
    // Splitting at LF leaves the CR at the end of each line and an empty piece after the last LF,
    // which is skipped. A line "... Received: 41 0D" plus CR loses the CR, matches, and adds the
    // bytes 41 0D; a line that does not match adds nothing and clears wellFormed for good.
    for (const QByteArray &line : log.split('\n')) {
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(line.chopped(1)));
        wellFormed = wellFormed && line.endsWith('\r') && match.hasMatch();
        bytes += QByteArray::fromHex(match.captured(1).toLatin1());
    }
    return bytes;
}

// The fixed seed makes the bytes the same in every run, so a failure can be repeated. Values span
// 0 to 255, control characters and NUL included.
QByteArray RandomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(n, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// Plays a device that sends back every byte it gets, from a thread of its
// own, so a file send never waits on a full pty.
class EchoingFarEnd {
public:
    // The thread starts inside the initializer list and uses m_pty and m_stop at once. Members are
    // initialized in the order of their declaration, so m_thread has to stay the last one.
    explicit EchoingFarEnd(PtyPair &pty) : m_pty(pty), m_thread([this] { run(); }) {}
    // A std::thread destroyed while still joinable ends the program, so the loop is told to stop
    // and is joined first. The pty must outlive this object, as the thread uses it until the join.
    ~EchoingFarEnd() {
        m_stop = true;
        m_thread.join();
    }

private:
    void run() {
        char buffer[4096];
        while (!m_stop) {
            pollfd p{m_pty.masterFd(), POLLIN, 0};
            // The wait is limited to 10 ms so that m_stop is looked at often and the destructor
            // does not hang on a silent line. A timeout and a failed poll both just go round
            // again.
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::read(m_pty.masterFd(), buffer, sizeof buffer);
            // A read that brings nothing after poll() reported the descriptor, or a failed write,
            // ends the thread; the destructor can still join it.
            if (n <= 0 || !m_pty.write(QByteArray(buffer, n)))
                return;
        }
    }
    PtyPair &m_pty;
    // Set by the test's thread and read by the echo thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A pty under a fixed name, as socat's link= makes it: the device the
// program opens. The test plays the device through socat's standard streams.
class LinkedPty {
public:
    // Starts socat and blocks until it reports that its transfer loop runs, by which time the pty
    // and its link are there. A constructor cannot return failure, so ready() tells whether that
    // message came.
    explicit LinkedPty(const QString &link) {
        // The doubled -d raises socat's messages to the level at which it announces the transfer
        // loop; the last argument, "-", joins the pty to socat's standard input and output.
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("-d"), QStringLiteral("-d"),
                       QStringLiteral("pty,raw,echo=0,link=") + link, QStringLiteral("-")});
        QByteArray said;
        // The messages come on standard error, and waitForReadyRead() and readAll() work on the
        // current read channel. It is set back to standard output once the start is settled.
        m_socat.setReadChannel(QProcess::StandardError);
        while (m_socat.waitForReadyRead(5000)) {
            // The message may arrive in pieces, so the text is collected and searched as a whole.
            // The loop also ends when socat stays silent for 5 seconds or exits.
            said += m_socat.readAll();
            if (said.contains("starting data transfer loop"))
                break;
        }
        m_ready = said.contains("starting data transfer loop");
        m_socat.setReadChannel(QProcess::StandardOutput);
    }
    ~LinkedPty() { end(); }
    bool ready() const { return m_ready; }
    // QProcess buffers the bytes and hands them to socat when the event loop runs, so a test has
    // to wait after writing.
    void write(const QByteArray &bytes) { m_socat.write(bytes); }
    // socat ends, closing its side and removing the link.
    void end() {
        // A test may call end() itself before the destructor does; the second call then finds the
        // process gone and does nothing.
        if (m_socat.state() == QProcess::NotRunning)
            return;
        m_socat.terminate();
        m_socat.waitForFinished(5000);
    }

private:
    QProcess m_socat;
    bool m_ready = false;
};

} // namespace

// Qt Test calls the private slots as tests, and for a slot with a partner named ..._data it runs
// that first and then the test once per row. A new test therefore needs its slot here, and rows
// reach it through QFETCH under the column names.
class TestTools : public QObject {
    Q_OBJECT

private slots:
    void parsesSendLines_data();
    void parsesSendLines();
    void walksHistory_data();
    void walksHistory();
    void quotedValuesSurvive_data();
    void quotedValuesSurvive();
    void longLineCutOnceWithoutQuotes();
    void describesPortState_data();
    void describesPortState();
    void wrapsLongLines_data();
    void wrapsLongLines();
    void saysWhyADeviceDidNotOpen_data();
    void saysWhyADeviceDidNotOpen();
    void listsDeviceChoices_data();
    void listsDeviceChoices();
    void typedDeviceOpensAndIsKeptInPorts();
    void refusedDeviceKeepsThePortAndSaysWhy();
    void disconnectReleasesTheDeviceUntilConnect();
    void deviceMissingAtStartOpensWhenItAppears();
    void disconnectEndsTheWait();
    void findsFolderToWatch_data();
    void findsFolderToWatch();
    void watcherFollowsThePath_data();
    void watcherFollowsThePath();

    void sendLineOverPty_data();
    void sendLineOverPty();
    void historyAcrossRestart();
    void macrosSentAndKept();
    void captureIsExact_data();
    void captureIsExact();
    void captureDuringFileSend();
    void fullDiskStopsCapture_data();
    void fullDiskStopsCapture();
    void captureIntoAFifo_data();
    void captureIntoAFifo();
    void fifoReaderFails_data();
    void fifoReaderFails();
    void reopensWhenThePathReturns_data();
    void reopensWhenThePathReturns();
    void portSetElsewhereEndsTheWait();
};

// Each row gives a typed line with its mode, line ending and checksum, and the bytes expected from
// ParseSendLine(). An empty refused column means the line is accepted; otherwise no bytes are
// expected.
void TestTools::parsesSendLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<SendLineMode>("mode");
    QTest::addColumn<LineEnding>("ending");
    QTest::addColumn<ChecksumKind>("checksum");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refused"); // the token the refusal names
    const auto T = SendLineMode::Text;
    const auto H = SendLineMode::Hex;
    const auto none = ChecksumKind::None;
    QTest::newRow("text CR") << "ver" << T << LineEnding::CR << none << QByteArray("ver\r") << "";
    QTest::newRow("text LF") << "ver" << T << LineEnding::LF << none << QByteArray("ver\n") << "";
    QTest::newRow("text CR LF") << "ver" << T << LineEnding::CRLF << none << QByteArray("ver\r\n")
                                << "";
    QTest::newRow("text none") << "ver" << T << LineEnding::None << none << QByteArray("ver") << "";
    // Sum8 is chosen and yet no check byte is expected: an empty text goes out as its line ending
    // alone.
    QTest::newRow("empty text sends the ending")
        << "" << T << LineEnding::CR << ChecksumKind::Sum8 << QByteArray("\r") << "";
    // The euro sign and the e with acute, three and two bytes in UTF-8, become the single bytes 80
    // and E9. The blanks at both ends belong to the text and are sent.
    QTest::newRow("text in Windows-1252, blanks kept")
        << QString::fromUtf8(" \xE2\x82\xAC\xC3\xA9 ") << T << LineEnding::None << none
        << QByteArray(" \x80\xE9 ") << "";
    // 29 B1 is the well-known CRC-16/CCITT check value of the string "123456789", here with the
    // high byte first and ahead of CR LF, so the line end is not part of the check.
    QTest::newRow("text: the check before the line end")
        << "123456789" << T << LineEnding::CRLF << ChecksumKind::Crc16Ccitt
        << QByteArray("123456789\x29\xB1\r\n") << "";
    // Commas, blanks and tabs separate in any mixture, and a single digit is a byte of its own: 2
    // gives 02 and 7 gives 07. The CR LF setting adds nothing in Hex mode.
    QTest::newRow("hex by blanks and commas, no ending")
        << "01 2,ff ,  A0\t7" << H << LineEnding::CRLF << none << QByteArray::fromHex("0102ffa007")
        << "";
    QTest::newRow("hex 0x prefixes")
        << "0x01 0X03,0xff" << H << LineEnding::None << none << QByteArray::fromHex("0103ff") << "";
    // An even run of digits is cut into pairs, with or without a prefix: 0x0a0B gives 0A and 0B.
    QTest::newRow("hex runs of pairs") << "0103ff 0x0a0B 7" << H << LineEnding::None << none
                                       << QByteArray::fromHex("0103ff0a0b07") << "";
    // The CRC of these six bytes is 0BC4 hex and goes out low byte first, as C4 0B. The CR setting
    // is again ignored in Hex mode.
    QTest::newRow("hex Modbus request with its CRC, low byte first")
        << "01 03 00 00 00 02" << H << LineEnding::CR << ChecksumKind::ModbusCRC16
        << QByteArray::fromHex("010300000002c40b") << "";
    // One bad piece refuses the whole line: 01 and 02 are good, but no bytes are expected.
    QTest::newRow("hex byte too large")
        << "01 100 02" << H << LineEnding::CR << none << QByteArray() << "100";
    QTest::newRow("hex FFFF is two bytes")
        << "FFFF" << H << LineEnding::CR << none << QByteArray::fromHex("ffff") << "";
    QTest::newRow("hex piece without digits")
        << "zz 41" << H << LineEnding::None << none << QByteArray() << "zz";
    QTest::newRow("hex GG") << "GG 01" << H << LineEnding::None << none << QByteArray() << "GG";
    QTest::newRow("hex dash is no separator")
        << "01-03" << H << LineEnding::None << none << QByteArray() << "01-03";
    QTest::newRow("hex bare prefix")
        << "01 0x" << H << LineEnding::None << none << QByteArray() << "0x";
    // A run of three digits could be split as 01 0 or 0 10, so it is refused, while a single digit
    // is accepted.
    QTest::newRow("hex odd run") << "010" << H << LineEnding::None << none << QByteArray() << "010";
    QTest::newRow("hex sign") << "+1" << H << LineEnding::None << none << QByteArray() << "+1";
    // Separators without digits are neither an error nor a send: no bytes, no refusal, and no Xor8
    // check byte over nothing.
    QTest::newRow("hex of blanks only")
        << "  , " << H << LineEnding::CR << ChecksumKind::Xor8 << QByteArray() << "";
}

void TestTools::parsesSendLines() {
    QFETCH(QString, text);
    QFETCH(SendLineMode, mode);
    QFETCH(LineEnding, ending);
    QFETCH(ChecksumKind, checksum);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refused);
    const SendLineBytes line = ParseSendLine(text, mode, ending, checksum);
    // Compared as hex text so that a mismatch prints readable bytes, control characters included.
    QCOMPARE(line.bytes.toHex(' '), bytes.toHex(' '));
    // Checks both directions: a refusal that was not expected fails, and so does a bad line that
    // was let through.
    QCOMPARE(line.refusal.isEmpty(), refused.isEmpty());
    if (!refused.isEmpty())
        QVERIFY2(line.refusal.contains(u'"' + refused + u'"'), qPrintable(line.refusal));
}

// Each key press gives one entry in shown; "-" stands for a press that returned no line. The kept
// column holds the stored lines, oldest first.
void TestTools::walksHistory_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("keys"); // u up, d down, from a typed "typed"
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("up walks back, stops at the oldest")
        << QStringList{"a", "b", "c"} << "uuuu" << QStringList{"c", "b", "a", "-"}
        << QStringList{"a", "b", "c"};
    // With a and b stored, two ups give b and a, the first down gives b, the second gives the line
    // typed before the walk began, and the last two have nowhere to go.
    QTest::newRow("down past the newest brings the typed line back")
        << QStringList{"a", "b"} << "uudddd" << QStringList{"b", "a", "b", "typed", "-", "-"}
        << QStringList{"a", "b"};
    // The empty line and the second a are dropped, since each is empty or equals the newest. The
    // last a stays, because b came in between.
    QTest::newRow("empty lines and repeats of the newest are not kept")
        << QStringList{"a", "", "a", "b", "a"} << "uuu" << QStringList{"a", "b", "a"}
        << QStringList{"a", "b", "a"};
    // Of the 55 numbers added, 1 to 5 fall out and 6 to 55 remain, which is what mid(5) gives.
    QStringList many;
    for (int i = 1; i <= 55; ++i)
        many << QString::number(i);
    QTest::newRow("the last 50") << many << "" << QStringList{} << many.mid(5);
    QTest::newRow("nothing to walk")
        << QStringList{} << "ud" << QStringList{"-", "-"} << QStringList{};
}

void TestTools::walksHistory() {
    QFETCH(QStringList, added);
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, kept);
    SendHistory history;
    for (const QString &line : added)
        history.add(line);
    QStringList seen;
    for (const QChar key : keys) {
        // older() is handed the text now in the input line so that newer() can give it back once
        // the walk passes the newest entry.
        const std::optional<QString> line =
            key == 'u' ? history.older(QStringLiteral("typed")) : history.newer();
        seen << line.value_or(QStringLiteral("-"));
    }
    QCOMPARE(seen, shown);
    QCOMPARE(history.lines(), kept);
}

// Values chosen to break a line-based settings file: quotes, separators, and line breaks followed
// by text that looks like a section and a key.
void TestTools::quotedValuesSurvive_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "AT+CSQ";
    QTest::newRow("blanks at both ends") << "  x  ";
    QTest::newRow("quotes inside and around") << "\"q\" \"";
    QTest::newRow("semicolon and equals") << "a=b; c";
    QTest::newRow("a device's lone CRs") << "temp\r[Setting]\rPort=9\r;x";
    QTest::newRow("pasted lines") << "a\nb\r\n[Setting]\nPort=9";
    // Put together from parts because a plain character literal, as in the other rows, would end
    // at the NUL.
    QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\"");
    // These are backslashes as the user typed them. They must come back as they are and not be
    // taken for the escapes of CR, NUL or a backslash.
    QTest::newRow("backslashes typed") << "C:\\new \\r \\\\ \\0 \\";
}

// Through a real settings file, as the history and the macros are kept: the
// file holds its section and three keys, whatever the lines hold.
void TestTools::quotedValuesSurvive() {
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    // Two entries are written, the second with a 2 after it, so a value that swallowed or split
    // its neighbour would show in the comparison.
    QVERIFY(WriteProfileSections({HistorySection({value, value + "2"})}, path));
    QCOMPARE(ReadHistory(path), (QStringList{value, value + "2"}));
    // One section line and three keys make four line ends; a raw LF out of a value would raise the
    // count, and a raw CR would fail the next check.
    QCOMPARE(ReadAll(path).count('\n'), 4);
    QVERIFY(!ReadAll(path).contains('\r'));
    // Several rows carry "[Setting]" and "Port=9" inside the value. Reading Port has to give the
    // default "none", which shows that this text did not become a section of the file.
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "none", 10, path), QStringLiteral("none"));
}

// A line longer than the reader takes is cut once and then stays as it is,
// run after run: the lost closing quote is not made up for by a new one.
void TestTools::longLineCutOnceWithoutQuotes() {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    // 5000 letters and a closing quote, 5001 characters in all. The quote lies beyond the cut, so
    // it is gone after the first run.
    const QString line = QString(5000, u'x') + u'"';
    QStringList lines{line};
    for (int run = 0; run < 3; ++run) {
        QVERIFY(WriteProfileSections({HistorySection(lines)}, path));
        // The line read back is what the next run writes. The first run cuts 5001 characters to
        // 4094; the second and third must return the same 4094, neither shorter nor with a quote
        // added.
        lines = ReadHistory(path);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0], line.left(4094));
    }
}

// The expected text has one line each for the port with its device, the settings and the
// condition, and then the failure, if there is one to show.
void TestTools::describesPortState_data() {
    QTest::addColumn<PortCondition>("condition");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("open") << PortCondition::Open << QString()
                          << "Port 2: /dev/ttyUSB0\n9600,n,8,1\nOpen";
    QTest::newRow("closed") << PortCondition::Closed << QString()
                            << "Port 2: /dev/ttyUSB0\n9600,n,8,1\nClosed";
    // Waiting without a failure text means that the device was there and was lost; the next row
    // has a failure text and so reads as a device awaited from the start.
    QTest::newRow("waiting")
        << PortCondition::Waiting << QString()
        << "Port 2: /dev/ttyUSB0\n9600,n,8,1\nConnected; /dev/ttyUSB0 lost, waiting for it to "
           "return";
    QTest::newRow("missing and awaited")
        << PortCondition::Waiting << "/dev/ttyUSB0 does not exist"
        << "Port 2: /dev/ttyUSB0\n9600,n,8,1\nConnected; waiting for /dev/ttyUSB0 to appear\n"
           "/dev/ttyUSB0 does not exist";
    QTest::newRow("closed with its reason")
        << PortCondition::Closed << "/dev/ttyUSB0 is busy: another program has it open"
        << "Port 2: /dev/ttyUSB0\n9600,n,8,1\nClosed\n"
           "/dev/ttyUSB0 is busy: another program has it open";
    // The reason is broken at a blank: its first line has 62 characters, and the word "group"
    // would bring it to 68.
    QTest::newRow("a long reason in lines")
        << PortCondition::Closed
        << "Permission denied on /dev/ttyUSB0: add yourself to the dialout group (sudo adduser "
           "$USER dialout) and log in again"
        << "Port 2: /dev/ttyUSB0\n9600,n,8,1\nClosed\n"
           "Permission denied on /dev/ttyUSB0: add yourself to the dialout\n"
           "group (sudo adduser $USER dialout) and log in again";
    // A failure can stand beside an open port: the typed device was refused and the one already
    // open stayed.
    QTest::newRow("open, a typed device refused")
        << PortCondition::Open << "Invalid device \"COM3\": expected a path or URL"
        << "Port 2: /dev/ttyUSB0\n9600,n,8,1\nOpen\n"
           "Invalid device \"COM3\": expected a path or URL";
    // Disconnected is the user's own choice, so a failure text left from before is not shown.
    QTest::newRow("disconnected") << PortCondition::Disconnected << "stale reason"
                                  << "Port 2: /dev/ttyUSB0\n9600,n,8,1\nDisconnected";
}

// The rows are made for the width of 10 that wrapsLongLines() passes.
void TestTools::wrapsLongLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wrapped");
    QTest::newRow("short lines stay") << "ab cd\nef"
                                      << "ab cd\nef";
    QTest::newRow("exactly the width") << "abcdefghij"
                                       << "abcdefghij";
    // The first ten characters are "abc def gh"; the last blank among them is the break, and it is
    // dropped.
    QTest::newRow("before the last blank") << "abc def ghij"
                                           << "abc def\nghij";
    // The line is exactly full at the blank, so the blank itself becomes the break and does not
    // start the next line.
    QTest::newRow("blank right after the width") << "abcdefghij k"
                                                 << "abcdefghij\nk";
    // A break after a slash or a dash keeps the character. "/dev/seria" goes back to the slash,
    // and the rest, "serial/by-id", has its dash as the tenth character, so "id" is left over.
    QTest::newRow("after a slash") << "/dev/serial/by-id"
                                   << "/dev/\nserial/by-\nid";
    // Without a place to break, 26 letters are cut hard into 10, 10 and 6.
    QTest::newRow("no place to break") << "abcdefghijklmnopqrstuvwxyz"
                                       << "abcdefghij\nklmnopqrst\nuvwxyz";
    // The two characters left over from the first line are not joined with the line that follows.
    QTest::newRow("each line on its own") << "abcdefghijkl\nab"
                                          << "abcdefghij\nkl\nab";
}

void TestTools::wrapsLongLines() {
    QFETCH(QString, text);
    QFETCH(QString, wrapped);
    QCOMPARE(WrapLines(text, 10), wrapped);
}

void TestTools::describesPortState() {
    QFETCH(PortCondition, condition);
    QFETCH(QString, failure);
    QFETCH(QString, text);
    QCOMPARE(PortStateText({2, "/dev/ttyUSB0", "9600,n,8,1", condition, failure}), text);
}

// The system column is the error text of the failed opening; exists and readWrite are what is
// known of the path at that moment. They are given as data, so no real device is needed.
void TestTools::saysWhyADeviceDidNotOpen_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("readWrite");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << "/dev/ttyUSB0"
                             << "No such file or directory" << false << false
                             << "/dev/ttyUSB0 does not exist";
    QTest::newRow("no permission")
        << "/dev/ttyUSB0"
        << "Permission denied" << true << false
        << "Permission denied on /dev/ttyUSB0: add yourself to the dialout group "
           "(sudo adduser $USER dialout) and log in again";
    QTest::newRow("busy") << "/dev/ttyUSB0"
                          << "Device or resource busy" << true << true
                          << "/dev/ttyUSB0 is busy: another program has it open";
    // Two different system texts mean the same to the user, so both end in the busy message.
    QTest::newRow("locked by another program")
        << "/dev/ttyACM0"
        << "The device is locked" << true << true
        << "/dev/ttyACM0 is busy: another program has it open";
    QTest::newRow("other") << "/dev/ttyS0"
                           << "Input/output error" << true << true << "Input/output error";
    // A URL is no path: exists is false here, and still the answer must not be that it does not
    // exist.
    QTest::newRow("a URL keeps the system's words")
        << "socket://127.0.0.1:1"
        << "Connection refused" << false << false << "Connection refused";
}

void TestTools::saysWhyADeviceDidNotOpen() {
    QFETCH(QString, device);
    QFETCH(QString, system);
    QFETCH(bool, exists);
    QFETCH(bool, readWrite);
    QFETCH(QString, why);
    QCOMPARE(WhyNotOpen(device, system, {exists, readWrite}), why);
}

// The test creates just the folder "dev" under a temporary folder. An empty folder column stands
// for the temporary folder itself.
void TestTools::findsFolderToWatch_data() {
    QTest::addColumn<QString>("below"); // path under a temporary folder
    QTest::addColumn<QString>("folder");
    QTest::newRow("node in an existing folder") << "dev/ttyUSB0"
                                                << "dev";
    // Neither serial nor by-id is there, so the search climbs two levels and stops at dev.
    QTest::newRow("link in a folder that went with it") << "dev/serial/by-id/usb-x"
                                                        << "dev";
    QTest::newRow("folder missing altogether") << "gone/deeper/tty"
                                               << "";
}

void TestTools::findsFolderToWatch() {
    QFETCH(QString, below);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("dev"));
    const QString expected = folder.isEmpty() ? dir.path() : dir.filePath(folder);
    QCOMPARE(NearestExistingFolder(dir.filePath(below)), expected);
}

// Each step is a verb and a path under the temporary folder. Plain files play the device nodes and
// links, since the watcher is given nothing but a path.
void TestTools::watcherFollowsThePath_data() {
    QTest::addColumn<QString>("path");      // under a temporary folder
    QTest::addColumn<QStringList>("steps"); // mkdir D, touch F, chmod F, rm F
    QTest::newRow("node appears") << "ttyUSB0" << QStringList{"touch ttyUSB0"};
    QTest::newRow("node appears, then udev sets its mode")
        << "ttyUSB0" << QStringList{"touch ttyUSB0", "chmod ttyUSB0"};
    // At the start none of the folders exists, so the watcher has to move its watch down as each
    // one is made, or it would miss the last step.
    QTest::newRow("link appears with its folders")
        << "serial/by-id/usb-x"
        << QStringList{"mkdir serial", "mkdir serial/by-id", "touch serial/by-id/usb-x"};
    QTest::newRow("node goes and comes back")
        << "ttyACM0" << QStringList{"touch ttyACM0", "rm ttyACM0", "touch ttyACM0"};
}

// Each step on the way to the device is told, however deep the path lies.
void TestTools::watcherFollowsThePath() {
    QFETCH(QString, path);
    QFETCH(QStringList, steps);
    QTemporaryDir dir;
    DeviceWatcher watcher;
    watcher.watch(dir.filePath(path));
    QVERIFY(watcher.watching());
    for (const QString &step : steps) {
        QCoreApplication::processEvents(); // what the step before raised is told by now
        // Made before the step, so whatever the step raises is caught by the wait below.
        QSignalSpy changed(&watcher, &DeviceWatcher::changed);
        const QString verb = step.section(' ', 0, 0);
        const QString target = dir.filePath(step.section(' ', 1));
        if (verb == "mkdir")
            QVERIFY(QDir().mkdir(target));
        if (verb == "touch") {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Changes the mode and not the folder's entries. It has to be told as well, because a node
        // can appear before it may be opened.
        if (verb == "chmod")
            QVERIFY(
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (verb == "rm")
            QVERIFY(QFile::remove(target));
        QVERIFY2(changed.wait(), qPrintable(step));
    }
    QCOMPARE(QFileInfo::exists(dir.filePath(path)), !steps.last().startsWith("rm"));
    watcher.stop();
    QVERIFY(!watcher.watching());
}

// An empty mode leaves the [Tools] section out, so the defaults are tested. In the logged column
// "|" separates the expected log lines, which is why no row has that character in its text.
void TestTools::sendLineOverPty_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("text, CR by default, Ascii log")
        << "ver"
        << ""
        << ""
        << "" << 0 << QByteArray("ver\r") << QByteArray("Sending: ver\r");
    QTest::newRow("text LF") << "ver"
                             << "Text"
                             << "LF"
                             << "" << 0 << QByteArray("ver\n") << QByteArray("Sending: ver\n");
    // 17 characters and CR LF are 19 bytes; the Hex log puts 16 on a line, so a second line with
    // the last three follows.
    QTest::newRow("text CR LF, Hex log wrapped as a tick's")
        << "0123456789ABCDEF!"
        << "Text"
        << "CRLF"
        << "" << 2 << QByteArray("0123456789ABCDEF!\r\n")
        << QByteArray("Sending: 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 |"
                      "Sending: 21 0D 0A");
    QTest::newRow("text none, Dec log")
        << "AB"
        << "Text"
        << "None"
        << "" << 1 << QByteArray("AB") << QByteArray("Sending: 65 66");
    QTest::newRow("hex") << "01 7f,FF"
                         << "Hex"
                         << "CR"
                         << "" << 2 << QByteArray::fromHex("017fff")
                         << QByteArray("Sending: 01 7F FF");
    QTest::newRow("hex with its Modbus CRC in the echo")
        << "01 03 00 00 00 02"
        << "Hex"
        << "CR"
        << "ModbusCRC16" << 2 << QByteArray::fromHex("010300000002c40b")
        << QByteArray("Sending: 01 03 00 00 00 02 C4 0B");
    // 41 and 42 hex add up to 83, which stands ahead of CR LF.
    QTest::newRow("text: the sum before the line end")
        << "AB"
        << "Text"
        << "CRLF"
        << "sum8" << 2 << QByteArray("AB\x83\r\n") << QByteArray("Sending: 41 42 83 0D 0A");
}

void TestTools::sendLineOverPty() {
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(QString, ending);
    QFETCH(QString, checksum);
    QFETCH(int, dataType);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, logged);
    QString setting = TerminalRig::DefaultSetting();
    if (!mode.isEmpty())
        setting += QStringLiteral("[Tools]\nSendMode=%1\nLineEnd=%2\nChecksum=%3\n")
                       .arg(mode, ending, checksum);
    ToolsRig t(setting);
    QVERIFY(t.started);
    // The display type is set after the start and before the send, so the echo in the log is
    // written in it.
    t.rig.shell.dataType = dataType;
    // SendText() returns the refusal, so an empty string means that the line went out.
    QVERIFY(t.tools->SendText(text).isEmpty());
    QCOMPARE(t.rig.readFarEnd(sent.size()), sent);
    QCOMPARE(t.rig.logLines(), logged.split('|'));
    QVERIFY(t.rig.dialogs.boxes.empty());
}

// A refused token sends nothing and raises no box: the refusal names it for
// the Tools window; the lines sent come back, newest last, after a restart;
// blanks at their ends included.
void TestTools::historyAcrossRestart() {
    ToolsRig t(TerminalRig::DefaultSetting() + "[Tools]\nSendMode=Hex\n");
    QVERIFY(t.started);
    // Refused as a whole: the good 41 must not go out either. The far end proves it below, where
    // the first byte it gets is B, that is 42 hex.
    QVERIFY(t.tools->SendText("41 100").contains(QStringLiteral("\"100\"")));
    QVERIFY(t.rig.dialogs.boxes.empty());
    QVERIFY(t.tools->SendText(" 42 ").isEmpty());
    QCOMPARE(t.rig.readFarEnd(1), QByteArray("B"));
    QCOMPARE(t.rig.logLines(), QList<QByteArray>{"Sending: 42"});
    // Sixty one-digit lines, none equal to the one before, push the older entries out. The last 50
    // are i = 10 to 59, so the oldest kept is 10, "a", and the newest is 59 % 16 = 11, "b".
    for (int i = 0; i < 60; ++i)
        t.tools->SendText(QString::number(i % 16, 16));
    t.restart();
    QVERIFY(t.started);
    const QStringList lines = t.tools->History().lines();
    QCOMPARE(lines.size(), SendHistory::MaxLines);
    QCOMPARE(lines.first(), QStringLiteral("a"));
    QCOMPARE(lines.last(), QStringLiteral("b"));
    // Set directly, without a send, so that a history of two lines overwrites one of fifty in the
    // file; the third older() below then finds nothing left from the longer one.
    t.tools->History().setLines({"41 100", " 42 "});
    t.restart();
    QCOMPARE(t.tools->History().older("typed"), std::optional<QString>(" 42 "));
    QCOMPARE(t.tools->History().older("typed"), std::optional<QString>("41 100"));
    QCOMPARE(t.tools->History().older("typed"), std::nullopt); // the longer run's keys are gone
}

void TestTools::macrosSentAndKept() {
    ToolsRig t;
    QVERIFY(t.started);
    // An unset macro is named after its key, and the index is two behind the key's number: index 0
    // is Shift+F2, index 7 is Shift+F9.
    QCOMPARE(t.tools->Macros()[0].name, QStringLiteral("Shift+F2"));
    t.tools->SetMacro(0, {"version", " ver"});
    // With an empty name the macro falls back to its key's name, which the check after the restart
    // expects as Shift+F9.
    t.tools->SetMacro(7, {"", "AT"});
    t.tools->SendMacro(0);
    t.tools->SendMacro(3); // empty: nothing goes
    t.tools->SendMacro(7);
    // " ver" and CR are five bytes, "AT" and CR three, eight together. An empty macro sends
    // nothing, not even the line ending that an empty typed line would send.
    QCOMPARE(t.rig.readFarEnd(8), QByteArray(" ver\rAT\r"));
    t.rig.terminal->SetChecksum(ChecksumKind::Xor8);
    t.tools->SendMacro(7);
    // 41 xor 54 hex is 15, placed between the text and the CR. Macros thus follow the same
    // checksum setting as typed lines.
    QCOMPARE(t.rig.readFarEnd(4), QByteArray("AT\x15\r"));
    t.restart();
    QCOMPARE(t.tools->Macros()[0], (Macro{"version", " ver"}));
    QCOMPARE(t.tools->Macros()[7], (Macro{"Shift+F9", "AT"}));
    QCOMPARE(t.tools->Macros()[3], (Macro{"Shift+F5", ""}));
    QVERIFY(t.rig.readIni().contains("[Macros]"));
}

void TestTools::captureIsExact_data() {
    QTest::addColumn<QString>("setting");
    QTest::newRow("log kept") << TerminalRig::DefaultSetting();
    // Such a low limit makes the log clear itself many times while the capture runs; a capture
    // that took its lines from the visible log would lose some.
    QTest::newRow("log cleared every 3 lines")
        << QStringLiteral("Port=1\nBordRate=9600,n,8,1\nSendStr=1\nAutoClear=1\n"
                          "ClearLines=3\nLineBytes=5\n");
}

// Every received byte in FILE as it came, every log line with its time in
// FILE.log, whatever AutoClear does to the log; a second capture appends.
void TestTools::captureIsExact() {
    QFETCH(QString, setting);
    ToolsRig t(setting);
    QVERIFY(t.started);
    QTemporaryDir dir;
    const QString path = dir.filePath("cap.bin");
    QByteArray all;
    for (int round = 0; round < 2; ++round) {
        QSignalSpy changed(t.tools.get(), &Workbench::CaptureChanged);
        t.tools->StartCapture(path);
        QVERIFY(t.tools->Capturing());
        // The seed differs between the rounds, 7 and then 8, so data written twice or in the wrong
        // order cannot pass.
        const QByteArray data = RandomBytes(3000, 7 + round);
        // 3000 bytes go as four pieces of 700 and one of 200. Each is received before the next is
        // written, so the pty's buffer does not fill up.
        for (qsizetype at = 0; at < data.size(); at += 700) {
            QVERIFY(t.rig.writeFarEnd(data.mid(at, 700)));
            QVERIFY(t.receive(qMin<qsizetype>(700, data.size() - at)));
        }
        t.tools->StopCapture();
        // One change for the start and one for the stop; the spy is new in each round.
        QCOMPARE(changed.count(), 2);
        all += data;
    }
    // Holds the data of both rounds, so it fails if the second start cut the file instead of
    // appending.
    QCOMPARE(ReadAll(path).toHex(), all.toHex());
    bool wellFormed = false;
    QCOMPARE(BytesOfCaptureLog(ReadAll(path + ".log"), wellFormed).toHex(), all.toHex());
    QVERIFY(wellFormed);
    QVERIFY(t.rig.dialogs.boxes.empty());
}

void TestTools::captureDuringFileSend() {
    ToolsRig t;
    QVERIFY(t.started);
    QTemporaryDir dir;
    const QString source = dir.filePath("send.bin");
    const QByteArray data = RandomBytes(20000, 99);
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closed before SendFile() opens it, so that the buffered bytes are on disk.
    file.close();
    const QString path = dir.filePath("cap.bin");
    t.tools->StartCapture(path);
    qsizetype received = 0;
    // Counts from before the send on. Blocks may come in while SendFile() is still at work, and
    // the spy in receive() would not see those.
    connect(t.rig.terminal.get(), &Terminal::BlockReceived, t.rig.terminal.get(),
            [&received](const QByteArray &block) { received += block.size(); });
    {
        // Lives in its own block, so that the echo thread is joined before the capture is stopped
        // and compared.
        EchoingFarEnd echo(t.rig.pty);
        t.rig.terminal->SendFile(source);
        // If the echo is already complete, nothing more would arrive and receive() would time out,
        // so it is asked just for the bytes still missing.
        QVERIFY(received == data.size() || t.receive(data.size() - received));
    }
    t.tools->StopCapture();
    QCOMPARE(ReadAll(path).toHex(), data.toHex());
}

void TestTools::fullDiskStopsCapture_data() {
    QTest::addColumn<bool>("tmpfs");
    QTest::newRow("/dev/full") << false;
    QTest::newRow("a full tmpfs") << true;
}

// A full disk ends the capture with one box that says so; the log itself
// loses nothing. On a real file system the write that meets the end fits in
// part, the next one fails.
void TestTools::fullDiskStopsCapture() {
    QFETCH(bool, tmpfs);
    ToolsRig t;
    QVERIFY(t.started);
    QTemporaryDir dir;
    const QString path = dir.filePath("cap.bin");
    // Declared after dir, so it is destroyed before dir removes the folder it was set up on.
    std::unique_ptr<SmallFileSystem> disk;
    if (tmpfs) {
        disk = std::make_unique<SmallFileSystem>(dir.path());
        if (!disk->mounted())
            QSKIP("mounting a tmpfs needs root");
    } else {
        // Writes to /dev/full fail with "no space left". Both the data file and its log are linked
        // there, so it does not matter which of them is written first.
        QVERIFY(QFile::link("/dev/full", path));
        QVERIFY(QFile::link("/dev/full", path + ".log"));
    }
    QSignalSpy changed(t.tools.get(), &Workbench::CaptureChanged);
    t.tools->StartCapture(path);
    QVERIFY(t.tools->Capturing());
    const QByteArray data = RandomBytes(64, 5);
    int rounds = 0;
    // /dev/full fails at the first write, so four rounds are ample; the tmpfs has to be filled
    // first, 64 bytes at a time plus the log lines. The loop ends as soon as the capture does.
    for (; rounds < (tmpfs ? 1000 : 4) && t.tools->Capturing(); ++rounds) {
        QVERIFY(t.rig.writeFarEnd(data));
        QVERIFY(t.receive(data.size()));
    }
    // The failure may be told after the last round, so one more change is waited for if the
    // capture still seems to run.
    QVERIFY(!t.tools->Capturing() || changed.wait());
    QVERIFY(!t.tools->Capturing());
    QCOMPARE(t.rig.dialogs.boxes.size(), size_t(1));
    const QString text = t.rig.dialogs.boxes[0].text;
    QVERIFY2(text.contains("cap.bin") && text.contains("No space left on device"),
             qPrintable(text));
    // 64 bytes make four Hex lines of 16. The count covers the round in which the capture failed
    // too, so the log on screen went on without a gap.
    QCOMPARE(t.rig.logLines().size(), rounds * 4);
}

void TestTools::captureIntoAFifo_data() {
    QTest::addColumn<bool>("read");
    QTest::newRow("a program reads it") << true;
    QTest::newRow("nobody reads it") << false;
}

// A FIFO is a pipe into another program: bytes flow while one reads it. With
// no reader, opening it for writing would wait for one, and the window with
// it; the capture does not start and one box says why.
void TestTools::captureIntoAFifo() {
    QFETCH(bool, read);
    ToolsRig t;
    QVERIFY(t.started);
    QTemporaryDir dir;
    const QString path = dir.filePath("cap.fifo");
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The reader has to be there before the capture opens the FIFO. O_NONBLOCK lets this open
    // return without a writer, and keeps the reads below from holding up the event loop.
    const int reader =
        read ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    QCOMPARE(reader >= 0, read);
    t.tools->StartCapture(path);
    QCOMPARE(t.tools->Capturing(), read);
    if (read) {
        const QByteArray data = RandomBytes(3000, 11);
        QVERIFY(t.rig.writeFarEnd(data));
        QVERIFY(t.receive(data.size()));
        QByteArray piped;
        // qWaitFor() runs the event loop between the tries, so the capture can go on writing while
        // this end reads. A read that brings nothing is simply tried again.
        QVERIFY(QTest::qWaitFor([&] {
            char buffer[4096];
            const ssize_t got = ::read(reader, buffer, sizeof buffer);
            if (got > 0)
                piped.append(buffer, got);
            return piped.size() >= data.size();
        }));
        QCOMPARE(piped.toHex(), data.toHex());
        t.tools->StopCapture();
        ::close(reader);
        QVERIFY(t.rig.dialogs.boxes.empty());
    } else {
        QCOMPARE(t.rig.dialogs.boxes.size(), size_t(1));
        QVERIFY2(t.rig.dialogs.boxes[0].text.contains(path),
                 qPrintable(t.rig.dialogs.boxes[0].text));
    }
}

void TestTools::fifoReaderFails_data() {
    QTest::addColumn<QString>("reader");
    QTest::newRow("the reader leaves") << "leaves";
    QTest::newRow("the reader stops reading, Stop Capture") << "stops";
    QTest::newRow("the reader stops reading, the window closes") << "closes";
}

// A reader that leaves ends the capture with one box, and the program goes
// on; one that stops reading holds neither Stop Capture nor the closing of
// the window for good, and the box after the stop says what was lost.
void TestTools::fifoReaderFails() {
    QFETCH(QString, reader);
    ToolsRig t;
    QVERIFY(t.started);
    QTemporaryDir dir;
    const QString path = dir.filePath("cap.fifo");
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    constexpr int PipeSize = 4096;
    // Shrinks the pipe to 4096 bytes so that little data fills it. The call returns the size
    // really set, and the amounts below rely on it.
    QCOMPARE(::fcntl(fd, F_SETPIPE_SZ, PipeSize), PipeSize);
    t.tools->StartCapture(path);
    QVERIFY(t.tools->Capturing());
    // Closed after the start, so the capture began with a reader and meets the broken pipe when it
    // writes. The signal that comes with such a write ends a process by default; that the test
    // goes on shows that it is held off.
    if (reader == "leaves")
        ::close(fd);
    // Set after StartCapture(), so a change it sees can only be the end of the capture.
    QSignalSpy changed(t.tools.get(), &Workbench::CaptureChanged);
    // 12288 bytes, three times what the pipe takes. Each piece must still be received, so a stuck
    // capture may not hold up the terminal.
    const QByteArray data = RandomBytes(3 * PipeSize, 13);
    for (qsizetype at = 0; at < data.size(); at += 700) {
        QVERIFY(t.rig.writeFarEnd(data.mid(at, 700)));
        QVERIFY(t.receive(qMin<qsizetype>(700, data.size() - at)));
    }
    if (reader == "leaves") {
        QVERIFY(!t.tools->Capturing() || changed.wait());
    } else {
        // The pipe holds a third of it: the rest can never be written.
        if (reader == "closes") {
            // Destroying the Workbench with the pipe still full must return, and without a box.
            // The descriptor is closed afterwards; closed earlier, this would be the case of the
            // reader that leaves.
            t.tools.reset();
            ::close(fd);
            QVERIFY(t.rig.dialogs.boxes.empty());
            return;
        }
        // The reader still holds its end open and unread, so the stop has to give up by itself.
        t.tools->StopCapture();
        ::close(fd);
    }
    QVERIFY(!t.tools->Capturing());
    // The box may come out of the event loop after the stop, so it is waited for.
    QTRY_COMPARE(t.rig.dialogs.boxes.size(), size_t(1));
    const QString text = t.rig.dialogs.boxes[0].text;
    QVERIFY2(text.contains(path), qPrintable(text));
    QVERIFY2(text.contains(reader == "leaves" ? "Broken pipe" : "lost"), qPrintable(text));
}

void TestTools::reopensWhenThePathReturns_data() {
    QTest::addColumn<bool>("reopen");
    QTest::newRow("Reopen=1") << true;
    QTest::newRow("Reopen=0") << false;
}

// The far end goes away with its link and comes back under the same name:
// the port opens again with the same settings, the loss box stays the one
// box, and bytes flow again.
void TestTools::reopensWhenThePathReturns() {
    QFETCH(bool, reopen);
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyUSB0");
    // The link has to exist before Form_Load(), which opens the port.
    auto device = std::make_unique<LinkedPty>(link);
    QVERIFY(device->ready());
    TerminalRig rig;
    {
        // The block closes the file, so its content is on disk before the terminal reads it.
        // [Ports] maps port 1 to the link.
        QFile ini(rig.iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Setting]\n" + TerminalRig::DefaultSetting().toLatin1() + "[Tools]\nReopen=" +
                  (reopen ? "1" : "0") + "\n[Ports]\n1=" + link.toLocal8Bit() + "\n");
    }
    rig.make();
    QVERIFY(rig.terminal->Form_Load());
    Workbench tools(*rig.terminal, rig.dialogs, nullptr);
    tools.Load();
    MSComm &comm = rig.terminal->Comm();
    QVERIFY(comm.portOpen());
    QCOMPARE(tools.Facts().condition, PortCondition::Open);

    // Set before socat ends, because the loss is told from the event loop.
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    device->end();
    QVERIFY(lost.wait());
    QCOMPARE(tools.Facts().condition, reopen ? PortCondition::Waiting : PortCondition::Closed);
    QCOMPARE(tools.Reopener().waiting(), reopen);
    // Without reopening, the loss is told by one box that names the device, and the log gets no
    // line. The rest of the test is about the return.
    if (!reopen) {
        QTRY_COMPARE(rig.dialogs.boxes.size(), size_t(1));
        QVERIFY(rig.dialogs.boxes[0].text.contains(link));
        QVERIFY(rig.logLines().isEmpty());
        return;
    }
    QCOMPARE(tools.Facts().device, link);
    // An empty failure is what makes the port state read "lost" and not "waiting ... to appear".
    QCOMPARE(tools.Facts().failure, QString());

    // Other changes in the device's folder while it is awaited cost no
    // reading of the settings file; the opening reads the port's device.
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Closes between the opens keep the kernel from folding them into one.
    QVERIFY(::inotify_add_watch(opens, QFile::encodeName(rig.iniPath()).constData(),
                                IN_OPEN | IN_CLOSE_NOWRITE) >= 0);
    // Three files made beside the link change the watched folder without bringing the device.
    for (int i = 0; i < 3; ++i) {
        QFile other(dir.filePath(QStringLiteral("other%1").arg(i)));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }
    QSignalSpy state(&comm, &MSComm::PortStateChanged);
    // The new LinkedPty is built before the old one is destroyed. The old socat has already ended,
    // so its destructor does nothing and cannot take the new link away.
    device = std::make_unique<LinkedPty>(link);
    QVERIFY(device->ready());
    // The port may be open already by the time this line runs; then no further signal would come,
    // so the wait is made just when it is still closed.
    QVERIFY(comm.portOpen() || state.wait());
    QVERIFY(comm.portOpen());
    int read = 0;
    // The kernel fills the buffer with inotify_event records, and reading them through a pointer
    // needs their alignment.
    alignas(inotify_event) char events[4096];
    // The descriptor does not block, so read() fails once the queue is empty and that ends the
    // loop. Each record is followed by len bytes of name, so the step is the header plus len.
    for (ssize_t n; (n = ::read(opens, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            read += (event->mask & IN_OPEN) != 0;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    ::close(opens);
    // The watch began after the loss, so this one opening of the file is the one for the return;
    // the three other files caused none.
    QCOMPARE(read, 1);
    QVERIFY(!tools.Reopener().waiting());
    QCOMPARE(comm.settings(), QStringLiteral("9600,n,8,1"));
    device->write("back");
    QSignalSpy blocks(rig.terminal.get(), &Terminal::BlockReceived);
    QVERIFY(blocks.wait());
    // The loss and the return are lines of the log, not boxes, and the
    // message panel showed each.
    QVERIFY(rig.dialogs.boxes.empty());
    const QList<QByteArray> lines = rig.logLines();
    QCOMPARE(lines.size(), 3);
    const QRegularExpression lostLine("^--- " + QRegularExpression::escape(link) +
                                      " lost \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$");
    const QRegularExpression backLine("^--- " + QRegularExpression::escape(link) +
                                      " open again \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$");
    QVERIFY2(lostLine.match(QString::fromLatin1(lines[0])).hasMatch(), lines[0]);
    QVERIFY2(backLine.match(QString::fromLatin1(lines[1])).hasMatch(), lines[1]);
    // The letters of "back" in hex. The bytes go out when the event loop runs inside
    // blocks.wait().
    QCOMPARE(lines[2], QByteArray("Received: 62 61 63 6B"));
    QCOMPARE(rig.shell.messages,
             QStringList({QString::fromLatin1(lines[0]), QString::fromLatin1(lines[1])}));
}

void TestTools::listsDeviceChoices_data() {
    QTest::addColumn<QList<PresentDevice>>("present");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("firstLabel");
    const PresentDevice ftdi{"/dev/ttyUSB1", "FT232R USB UART", 0x0403, 0x6001, "FTDI", "A10K"};
    const PresentDevice acm{"/dev/ttyACM0", "", 0x2341, 0x0043, "Arduino", ""};
    // A port without description, vendor or serial number, as a built-in one may be.
    const PresentDevice builtIn{"/dev/ttyS0", "", {}, {}, {}, {}};
    const QString ftdiId = "/dev/serial/by-id/usb-FTDI_FT232R_A10K-if00-port0";
    // The input order is not kept: the device with a by-id name comes first and the other two
    // follow by path. /dev/ttyUSB1 from the port entries is left out, because it is the same
    // device as the by-id name.
    QTest::newRow("by-id names first, then paths in order, then ports and recent")
        << QList<PresentDevice>{builtIn, acm, ftdi} << QStringList{"socket://10.0.0.2:4000"}
        << QStringList{ftdiId,    "/dev/ttyACM0", "/dev/ttyS0",
                       "loop://", "/dev/ttyUSB7", "socket://10.0.0.2:4000"}
        << ftdiId + "  (FT232R USB UART, FTDI, serial A10K, USB 0403:6001, /dev/ttyUSB1)";
    // All three recent entries repeat something already listed, the by-id name among them, so none
    // is added.
    QTest::newRow("each device once, a port entry of a listed node included")
        << QList<PresentDevice>{ftdi} << QStringList{"/dev/ttyUSB7", "loop://", ftdiId}
        << QStringList{ftdiId, "loop://", "/dev/ttyUSB7"}
        << ftdiId + "  (FT232R USB UART, FTDI, serial A10K, USB 0403:6001, /dev/ttyUSB1)";
    // With nothing plugged in, the /dev/ttyUSB1 entry shows under its own path, since no listed
    // device stands for it. A choice without details has its bare name as label.
    QTest::newRow("nothing present")
        << QList<PresentDevice>{} << QStringList{}
        << QStringList{"loop://", "/dev/ttyUSB1", "/dev/ttyUSB7"} << "loop://";
}

// The box's list from a fixed list of ports as Qt SerialPort reports them.
void TestTools::listsDeviceChoices() {
    QFETCH(QList<PresentDevice>, present);
    QFETCH(QStringList, recent);
    QFETCH(QStringList, devices);
    QFETCH(QString, firstLabel);
    const QMap<QString, QString> byId{
        {"/dev/ttyUSB1", "/dev/serial/by-id/usb-FTDI_FT232R_A10K-if00-port0"}};
    const QList<PortMapEntry> ports{{1, "loop://"}, {2, "/dev/ttyUSB1"}, {4, "/dev/ttyUSB7"}};
    const QList<DeviceChoice> choices = DeviceChoices(present, byId, ports, recent);
    QStringList got;
    for (const DeviceChoice &choice : choices)
        got << choice.device;
    QCOMPARE(got, devices);
    // front() needs a list that is not empty. The comparison above has made sure of it, as each
    // row expects at least one device.
    QCOMPARE(choices.front().label, firstLabel);
}

// A second device typed for port 1 opens at once and, at shut-down, is the
// port's [Ports] entry and the newest recent device; the file's comment and
// other ports stay.
void TestTools::typedDeviceOpensAndIsKeptInPorts() {
    TerminalRig rig;
    rig.writeIni(TerminalRig::DefaultSetting());
    {
        // Added after writeIni(), which writes the file; the comment line is there to show that
        // saving keeps what it does not know.
        QFile ini(rig.iniPath());
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("; the bench boards\n");
    }
    QVERIFY(rig.make().Form_Load());
    Workbench tools(*rig.terminal, rig.dialogs, nullptr);
    tools.Load();
    PtyPair other;
    // The blanks around the path are dropped; the checks below expect the bare path in the port
    // and in the file.
    tools.OpenDevice(" " + other.slavePath() + " ");
    MSComm &comm = rig.terminal->Comm();
    QVERIFY(comm.portOpen());
    QCOMPARE(comm.deviceText(), other.slavePath());
    QVERIFY(other.write("hi"));
    QTRY_COMPARE(rig.logLines(), QList<QByteArray>{"Received: 68 69"});
    // The file is read after this call, because the port entry and the recent devices are written
    // at shut-down.
    rig.terminal->Form_Unload();
    const QString ini = rig.readIni();
    QVERIFY(ini.contains("; the bench boards"));
    QCOMPARE(GetPrivateProfileString("Ports", "1", "", 1024, rig.iniPath()), other.slavePath());
    // Port 2 keeps the rig's own pty, so typing a device for port 1 changed that entry alone.
    QCOMPARE(GetPrivateProfileString("Ports", "2", "", 1024, rig.iniPath()), rig.pty.slavePath());
    QCOMPARE(GetPrivateProfileString("Tools", "Recent1", "", 1024, rig.iniPath()),
             other.slavePath());
    QCOMPARE(ReadTerminalOptions(rig.iniPath()).Recent, QStringList{other.slavePath()});
    QVERIFY(rig.dialogs.boxes.empty());
}

// Text that is no device leaves the open port as it is, out of [Ports] and
// the recent devices, and the port state tells why.
void TestTools::refusedDeviceKeepsThePortAndSaysWhy() {
    TerminalRig rig;
    QVERIFY(rig.start());
    Workbench tools(*rig.terminal, rig.dialogs, nullptr);
    tools.Load();
    // A socket address without a port number, which is refused for its form before any connection
    // is tried; the message names the form expected.
    tools.OpenDevice(QStringLiteral("socket://nohost"));
    MSComm &comm = rig.terminal->Comm();
    QVERIFY(comm.portOpen());
    QCOMPARE(comm.deviceText(), rig.pty.slavePath());
    QVERIFY(rig.terminal->Options().Recent.isEmpty());
    QVERIFY2(PortStateText(tools.Facts())
                 .endsWith("\nOpen\nInvalid device \"socket://nohost\": "
                           "expected socket://HOST:PORT"),
             qPrintable(PortStateText(tools.Facts())));
    // A byte still gets through, so the port is not just reported as open but works.
    QVERIFY(rig.writeFarEnd("\x01"));
    QTRY_COMPARE(rig.logLines(), QList<QByteArray>{"Received: 01"});
}

namespace {

// How many descriptors of this process are open on path.
int DescriptorsOn(const QString &path) {
    int count = 0;
    const QFileInfo target(path);
    for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::System)) {
        if (QFileInfo(fd.symLinkTarget()) == target)
            ++count;
    }
    return count;
}

} // namespace

// Disconnect lets the device go (no descriptor left, so a flasher can take
// it) and nothing opens it again until Connect.
void TestTools::disconnectReleasesTheDeviceUntilConnect() {
    TerminalRig rig;
    QVERIFY(rig.start());
    Workbench tools(*rig.terminal, rig.dialogs, nullptr);
    tools.Load();
    const QString device = rig.pty.slavePath();
    // The rig's own descriptor keeps the pair alive.
    const int ownFds = DescriptorsOn(device) - 1;
    QCOMPARE(ownFds, 1);
    tools.ToggleConnection();
    QVERIFY(!rig.terminal->Comm().portOpen());
    QCOMPARE(DescriptorsOn(device), ownFds);
    QCOMPARE(tools.Facts().condition, PortCondition::Disconnected);
    QVERIFY(PortStateText(tools.Facts()).endsWith("\nDisconnected"));
    // Disconnect must not be taken for a loss, or the port would be opened again behind the user's
    // back.
    QVERIFY(!tools.Reopener().waiting());
    tools.ToggleConnection();
    QVERIFY(rig.terminal->Comm().portOpen());
    QCOMPARE(DescriptorsOn(device), ownFds + 1);
    QVERIFY(rig.writeFarEnd("\x01"));
    QTRY_COMPARE(rig.logLines(), QList<QByteArray>{"Received: 01"});
    QVERIFY(rig.dialogs.boxes.empty());
}

// A device not there at start is awaited with the reason in the port state,
// and opened with no action when its link appears.
void TestTools::deviceMissingAtStartOpensWhenItAppears() {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyBOARD");
    TerminalRig rig;
    {
        QFile ini(rig.iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Port 1 points to a link that does not exist yet, so the opening in Form_Load() fails.
        ini.write("[Setting]\n" + TerminalRig::DefaultSetting().toLatin1() +
                  "[Ports]\n1=" + link.toLocal8Bit() + "\n");
    }
    QVERIFY(rig.make().Form_Load());
    // The start-up box of the original stays.
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    Workbench tools(*rig.terminal, rig.dialogs, nullptr);
    // The failed opening is already past when the Workbench is built; Load() has to pick it up and
    // start the wait.
    tools.Load();
    QVERIFY(tools.Reopener().waiting());
    QCOMPARE(tools.Facts().condition, PortCondition::Waiting);
    QCOMPARE(tools.Facts().failure, link + " does not exist");

    MSComm &comm = rig.terminal->Comm();
    QSignalSpy state(&comm, &MSComm::PortStateChanged);
    LinkedPty device(link);
    QVERIFY(device.ready());
    // Covers both orders, the port already open or its opening still to be told.
    QVERIFY(comm.portOpen() || state.wait());
    QVERIFY(comm.portOpen());
    // The reason from the failed start must go once the port is open, or the port state would show
    // it beside "Open".
    QCOMPARE(tools.Facts().failure, QString());
    QCOMPARE(rig.logLines().size(), 1);
    QVERIFY(rig.logLines()[0].startsWith("--- " + link.toLocal8Bit() + " open "));
    device.write("ok");
    QTRY_COMPARE(rig.logLines().last(), QByteArray("Received: 6F 6B"));
    // Still the one box from the start: the opening is told by a log line.
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
}

// The port set to another device while the lost one is awaited ends the
// wait: the device that comes back is not opened in its place.
void TestTools::portSetElsewhereEndsTheWait() {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyUSB0");
    auto device = std::make_unique<LinkedPty>(link);
    QVERIFY(device->ready());
    TerminalRig rig;
    {
        QFile ini(rig.iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Setting]\n" + TerminalRig::DefaultSetting().toLatin1() +
                  "[Ports]\n1=" + link.toLocal8Bit() + "\n2=loop://\n");
    }
    rig.make();
    QVERIFY(rig.terminal->Form_Load());
    Workbench tools(*rig.terminal, rig.dialogs, nullptr);
    tools.Load();
    MSComm &comm = rig.terminal->Comm();
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    device->end();
    QVERIFY(lost.wait());
    QVERIFY(tools.Reopener().waiting());
    comm.setCommPort(2);
    QSignalSpy waiting(&tools.Reopener(), &PortReopener::WaitingChanged);
    // Its return is what makes the reopener look again; it then finds another port set and ends
    // the wait. The old LinkedPty has ended already, so destroying it leaves the new link alone.
    device = std::make_unique<LinkedPty>(link);
    QVERIFY(device->ready());
    QVERIFY(waiting.wait());
    QVERIFY(!tools.Reopener().waiting());
    // Ending the wait opens nothing, neither the returned device nor port 2.
    QVERIFY(!comm.portOpen());
}

// Awaiting a device is being connected: the command reads Disconnect, and
// Disconnect ends the wait, so the device is left alone when it appears
// until Connect.
void TestTools::disconnectEndsTheWait() {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyBOARD");
    TerminalRig rig;
    {
        QFile ini(rig.iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Setting]\n" + TerminalRig::DefaultSetting().toLatin1() +
                  "[Ports]\n1=" + link.toLocal8Bit() + "\n");
    }
    QVERIFY(rig.make().Form_Load());
    Workbench tools(*rig.terminal, rig.dialogs, nullptr);
    tools.Load();
    QVERIFY(tools.Connected());
    QVERIFY(PortStateText(tools.Facts()).contains("\nConnected; waiting for " + link));

    // The same command works both ways: while a device is awaited it counts as connected, so this
    // call disconnects, and the call further down connects.
    tools.ToggleConnection();
    QVERIFY(!tools.Connected());
    QVERIFY(!tools.Reopener().waiting());
    QVERIFY(PortStateText(tools.Facts()).endsWith("\nDisconnected"));
    LinkedPty device(link);
    QVERIFY(device.ready());
    QVERIFY(!tools.Reopener().waiting());
    QVERIFY(!rig.terminal->Comm().portOpen());

    // The link exists by now, so connecting opens it at once, without a new wait.
    tools.ToggleConnection();
    QVERIFY(rig.terminal->Comm().portOpen());
    QVERIFY(PortStateText(tools.Facts()).endsWith("\nOpen"));
}

// Supplies main(), with the application object that the event loop and the spies need. The moc
// file is included after it because the Q_OBJECT class is declared in a .cpp file and not in a
// header.
QTEST_MAIN(TestTools)
#include "tst_tools.moc"
