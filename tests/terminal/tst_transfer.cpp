/*
 * Tests XMODEM and YMODEM transfers through a complete terminal whose port is one end of a
 * pseudo-terminal. The far end is either the external program rb or sb, joined by a PtyPeer, or
 * nobody, in which case the test reads and writes that end itself. A rig is built afresh for each
 * data row; a test then opens the port, queues dialog answers where needed, starts or attempts a
 * transfer and runs the event loop until it ends. Results are judged by the recorded message
 * boxes, the log lines and the bytes or files that arrive. The temporary folder is shared by all
 * rows, so files of one row are still there in the next.
 */
#include "terminal/terminaloptions.h"
#include "terminalrig.h"
#include "tests/support/ptypeer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Tarvelink;

// Lets the enum be a column type in addColumn and QFETCH. The macro has to stand at global scope,
// hence the qualified name.
Q_DECLARE_METATYPE(Tarvelink::TransferProtocol)

namespace {

// The fixed seed gives the same bytes on every run, so a failure can be repeated. Values range
// from 0 to 255, which puts control characters into the data as well.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(5);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The marker makes a file that cannot be opened differ from an empty one, and lets a caller poll
// until the file appears.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the event loop until the terminal's transfer has ended.
bool WaitForEnd(ProtocolTransfer &transfer) {
    // The spy exists before Running() is first asked. A transfer that has already ended skips the
    // loop and counts as success.
    QSignalSpy changed(&transfer, &ProtocolTransfer::Changed);
    while (transfer.Running()) {
        // The 20 s limit applies to the gap between two Changed signals, not to the whole
        // transfer: every signal starts a new wait.
        if (!changed.wait(20000))
            return false;
    }
    return true;
}

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void transferLeavesOnlyTwoLogLines_data();
    void transferLeavesOnlyTwoLogLines();
    void silentFarEndEndsWithOneBox_data();
    void silentFarEndEndsWithOneBox();
    void refusedBeforeAnyDialog_data();
    void refusedBeforeAnyDialog();
    void lostDeviceEndsWithOneBox_data();
    void lostDeviceEndsWithOneBox();
    void portIsKeptFromOthersMeanwhile();
    void protocolIsKept_data();
    void protocolIsKept();

private:
    void Start(const QString &tools = QString());
    QString WriteFile(const QString &name, const QByteArray &bytes);

    std::unique_ptr<TerminalRig> m_rig;
    // Built on the pty inside m_rig, so it must go first; being declared after m_rig ensures that
    // on destruction, and cleanup() keeps the same order.
    std::unique_ptr<PtyPeer> m_peer;
    QTemporaryDir m_dir;
};

void TestTransfer::init() {
    m_rig = std::make_unique<TerminalRig>();
}

void TestTransfer::cleanup() {
    m_peer.reset();
    m_rig.reset();
}

// The tools text is appended to the default settings, so it may open an ini section of its own, as
// the rows of protocolIsKept do.
void TestTransfer::Start(const QString &tools) {
    QVERIFY(m_rig->start(TerminalRig::DefaultSetting() + tools));
    QVERIFY(m_rig->terminal->Comm().portOpen());
    // A reference, so the terminal's own timings change. This comes before any transfer starts; a
    // test wanting another start wait sets it after Start().
    TransferTimings &t = m_rig->terminal->Protocol().Timings;
    t.startMs = 10000;
    t.askMs = 200;
    t.answerMs = 3000;
    t.charMs = 200;
}

// An existing file of that name is replaced. The QFile closes on return, so the bytes are written
// out before another process opens the path.
QString TestTransfer::WriteFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void TestTransfer::transferLeavesOnlyTwoLogLines_data() {
    QTest::addColumn<bool>("sending");
    QTest::newRow("send to rb") << true;
    QTest::newRow("receive from sb") << false;
}

// The log shows the transfer in two lines and none of its bytes; periodic
// sending, switched on, waits meanwhile (a tick would break the transfer)
// and goes on after it.
void TestTransfer::transferLeavesOnlyTwoLogLines() {
    QFETCH(bool, sending);
    Start();
    Terminal &terminal = *m_rig->terminal;
    const QByteArray file = Pattern(100000);
    const QString path = WriteFile("fw.bin", file);
    // A separate folder per direction: the received copy cannot overwrite the source fw.bin, nor
    // can a copy left by one row satisfy the other.
    const QString folder = m_dir.filePath(sending ? "rb" : "ours");
    QVERIFY(QDir().mkpath(folder));
    // At 5 ms, ticks would fall due many times while 100000 bytes are transferred, so a timer left
    // running would show up.
    terminal.Timer1().setInterval(5);
    terminal.mnuSend_Click();
    QVERIFY(terminal.Sending());
    m_peer = std::make_unique<PtyPeer>(m_rig->pty);
    if (sending) {
        m_peer->start("rb", {"-q"}, folder);
        m_rig->dialogs.openManyAnswers.push_back({path});
        terminal.Protocol().SendByProtocol(TransferProtocol::YMODEM);
    } else {
        m_peer->start("sb", {"-q", path});
        m_rig->dialogs.folderAnswers.push_back(folder);
        terminal.Protocol().ReceiveByProtocol(TransferProtocol::YMODEM);
    }
    QVERIFY(terminal.Protocol().Running());
    QVERIFY(WaitForEnd(terminal.Protocol()));
    QCOMPARE(m_rig->dialogs.boxes.size(), size_t(0));
    QList<QByteArray> lines = m_rig->logLines();
    QVERIFY(lines.size() >= 2);
    // When receiving, the file name comes from the sender during the transfer, so the first line
    // can name only the folder.
    const qsizetype first = lines.indexOf(sending ? "--- YMODEM sending fw.bin"
                                                  : "--- YMODEM receiving into " + folder.toUtf8());
    QVERIFY2(first >= 0, lines.join('\n').constData());
    // Matches for example "--- YMODEM sent fw.bin, 100000 bytes in 1.2 s"; the duration is left
    // open, the byte count is not.
    const QRegularExpression end(
        QStringLiteral("^--- YMODEM %1 fw.bin, 100000 bytes in \\d+\\.\\d s$")
            .arg(sending ? "sent" : "received"));
    // The end line must directly follow the start line, which rules out a periodic send or logged
    // data in between.
    QVERIFY2(first + 1 < lines.size() &&
                 end.match(QString::fromLatin1(lines[first + 1])).hasMatch(),
             lines.join('\n').constData());
    // Polled, because rb is a process of its own and may still be finishing the file when the
    // terminal is done.
    QTRY_VERIFY(ReadAll(folder + "/fw.bin") == file);
    QTRY_VERIFY(m_rig->logLines().size() > first + 2);
    QVERIFY(m_rig->logLines().at(first + 2).startsWith("Sending: "));
}

void TestTransfer::silentFarEndEndsWithOneBox_data() {
    QTest::addColumn<bool>("sending");
    QTest::addColumn<QString>("reason");
    QTest::newRow("sending") << true << "The receiver did not ask for fw.bin within 0.3 s.";
    QTest::newRow("receiving") << false << "The sender did not begin within 0.3 s.";
}

// Nobody answers: after the start wait one box says so, and the port goes
// on as before in both directions.
void TestTransfer::silentFarEndEndsWithOneBox() {
    QFETCH(bool, sending);
    QFETCH(QString, reason);
    Start();
    Terminal &terminal = *m_rig->terminal;
    // Replaces the 10000 set by Start(); 300 ms is the "0.3 s" in the expected texts.
    terminal.Protocol().Timings.startMs = 300;
    const QString path = WriteFile("fw.bin", "firmware");
    if (sending)
        QVERIFY(terminal.Protocol().Send(TransferProtocol::XMODEM, {path}));
    else
        QVERIFY(terminal.Protocol().Receive(TransferProtocol::XMODEM1K, m_dir.filePath("in.bin")));
    QVERIFY(WaitForEnd(terminal.Protocol()));
    QCOMPARE(m_rig->dialogs.boxes.size(), size_t(1));
    QCOMPARE(m_rig->dialogs.boxes[0].text, reason);
    QCOMPARE(m_rig->dialogs.boxes[0].icon, MsgIcon::Error);
    // For the receiving row this gives "--- XMODEM-1K failed: The sender did not begin within 0.3
    // s."
    QCOMPARE(m_rig->logLines().last(),
             "--- XMODEM" + QByteArray(sending ? "" : "-1K") + " failed: " + reason.toLatin1());
    QVERIFY(!QFile::exists(m_dir.filePath("in.bin")));
    // What the ends said to each other is not text for the log.
    const QByteArray asked = m_rig->readFarEnd(1, 200);
    QVERIFY(sending ? asked.isEmpty() : asked.startsWith("C"));
    // Reads away whatever else the transfer sent, which would otherwise come before "ok" in the
    // last read.
    m_rig->readFarEnd(1000, 100);
    QVERIFY(m_rig->writeFarEnd("hi"));
    QTRY_COMPARE(m_rig->logLines().last(), QByteArray("Received: 68 69"));
    terminal.SendNow("ok");
    QCOMPARE(m_rig->readFarEnd(2), QByteArray("ok"));
    QCOMPARE(m_rig->dialogs.boxes.size(), size_t(1));
}

void TestTransfer::refusedBeforeAnyDialog_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("text");
    const QString loop = "loop:// hands every byte straight back: XMODEM and YMODEM need a "
                         "device at the far end of the line.";
    QTest::newRow("loop://") << "loop://"
                             << "" << loop;
    QTest::newRow("LOOP:// in capitals") << "LOOP://"
                                         << "" << loop;
    QTest::newRow("port closed") << ""
                                 << "closed"
                                 << "The port is not open.";
    QTest::newRow("file being sent") << ""
                                     << "sending file"
                                     << "A file is being sent; wait until it ends.";
}

// Both directions are refused with one box each, before a dialog asks for
// files or a folder, and nothing reaches the log.
void TestTransfer::refusedBeforeAnyDialog() {
    QFETCH(QString, device);
    QFETCH(QString, situation);
    QFETCH(QString, text);
    if (device.isEmpty()) {
        Start();
    } else {
        // The device has to come from the ini here, so the file is written by hand and loaded with
        // Form_Load(). It is closed first so that the text is on disk by then.
        QFile ini(m_rig->iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Setting]\n" + TerminalRig::DefaultSetting().toLatin1() +
                  "[Ports]\n1=" + device.toLatin1() + "\n");
        ini.close();
        QVERIFY(m_rig->make().Form_Load());
    }
    Terminal &terminal = *m_rig->terminal;
    if (situation == "closed")
        terminal.Comm().setPortOpen(false);
    // These answers are meant to stay unused: both queues must still hold one entry at the end,
    // which shows that no dialog took any.
    m_rig->dialogs.openManyAnswers.push_back({WriteFile("fw.bin", "firmware")});
    m_rig->dialogs.folderAnswers.push_back(m_dir.path());
    const auto tryBoth = [&] {
        terminal.Protocol().SendByProtocol(TransferProtocol::YMODEM);
        terminal.Protocol().ReceiveByProtocol(TransferProtocol::XMODEM);
        terminal.Protocol().ReceiveByProtocol(TransferProtocol::YMODEM);
    };
    if (situation == "sending file") {
        // SendFile() runs the event loop while it sends, so the zero timer fires inside that call
        // and the attempts meet a file still on its way. Were they made after it returned, nothing
        // would be refused.
        QTimer::singleShot(0, &terminal, tryBoth);
        terminal.SendFile(WriteFile("big.bin", QByteArray(3000, 'x')));
    } else {
        tryBoth();
    }
    QVERIFY(!terminal.Protocol().Running());
    QCOMPARE(m_rig->dialogs.boxes.size(), size_t(3));
    for (const RecordingDialogs::Box &box : m_rig->dialogs.boxes) {
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, MsgIcon::Warning);
    }
    QCOMPARE(m_rig->dialogs.openManyAnswers.size(), size_t(1));
    QCOMPARE(m_rig->dialogs.folderAnswers.size(), size_t(1));
    QVERIFY(m_rig->dialogs.folderStarts.empty());
    QVERIFY(m_rig->dialogs.saveFolders.empty());
    for (const QByteArray &line : m_rig->logLines())
        QVERIFY2(!line.startsWith("---"), line.constData());
}

void TestTransfer::lostDeviceEndsWithOneBox_data() {
    QTest::addColumn<bool>("reopen");
    QTest::newRow("awaited again") << true;
    QTest::newRow("not awaited") << false;
}

// The device goes away halfway through: one box tells it, whether the port
// is awaited again (its loss then only logged) or not (its loss boxed).
void TestTransfer::lostDeviceEndsWithOneBox() {
    QFETCH(bool, reopen);
    Start();
    Terminal &terminal = *m_rig->terminal;
    SetOption(terminal, &TerminalOptions::Reopen, reopen);
    // 2 << 20 is 2097152 bytes, enough for the transfer to be still under way when the line is
    // cut.
    const QString path = WriteFile("fw.bin", Pattern(2 << 20));
    const QTemporaryDir rb;
    m_peer = std::make_unique<PtyPeer>(m_rig->pty);
    m_peer->start("rb", {"-q"}, rb.path());
    QVERIFY(terminal.Protocol().Send(TransferProtocol::YMODEM, {path}));
    // Created after Send(), so the wait below needs a change that happens once the transfer is
    // running.
    QSignalSpy changed(&terminal.Protocol(), &ProtocolTransfer::Changed);
    QVERIFY(changed.wait());
    // Whatever rb says from now on is lost with the line.
    m_peer->toPty = [](QByteArray &bytes) { bytes.clear(); };
    m_peer.reset();
    m_rig->pty.closeMaster();
    QVERIFY(WaitForEnd(terminal.Protocol()));
    QTRY_COMPARE(m_rig->dialogs.boxes.size(), size_t(1));
    // Gives a second box, if one is pending, the chance to appear before the count is checked
    // again.
    QCoreApplication::processEvents();
    QCOMPARE(m_rig->dialogs.boxes.size(), size_t(1));
    QVERIFY(!m_rig->dialogs.boxes[0].text.isEmpty());
    QCOMPARE(m_rig->dialogs.boxes[0].icon, MsgIcon::Error);
    // Searched in the whole log, since the loss of the port may add lines after this one.
    bool failedLine = false;
    for (const QByteArray &line : m_rig->logLines())
        failedLine = failedLine || line.startsWith("--- YMODEM failed: ");
    QVERIFY2(failedLine, m_rig->logLines().join('\n').constData());
}

// While a transfer runs nothing else writes to the port: the send line,
// Send File and a second transfer are refused with a box; Cancel ends it at
// once with the cancel sequence.
void TestTransfer::portIsKeptFromOthersMeanwhile() {
    Start();
    Terminal &terminal = *m_rig->terminal;
    const QString path = WriteFile("fw.bin", "firmware");
    // Nobody answers at the far end, so the transfer stays in its start wait of 10 s during the
    // attempts below.
    QVERIFY(terminal.Protocol().Send(TransferProtocol::YMODEM, {path}));
    terminal.SendNow("no");
    m_rig->dialogs.openAnswers.push_back(path);
    terminal.mnuSendFile_Click();
    QVERIFY(!terminal.Protocol().Send(TransferProtocol::XMODEM, {path}));
    QCOMPARE(m_rig->dialogs.boxes.size(), size_t(3));
    for (const RecordingDialogs::Box &box : m_rig->dialogs.boxes)
        QCOMPARE(box.text, QString("A transfer is running; wait until it ends or cancel it."));
    // This concerns Send File, not the protocol transfer, which is still running here.
    QVERIFY(!terminal.Transferring());
    // A YMODEM sender writes nothing before it is asked, so any byte here would come from one of
    // the refused attempts.
    QCOMPARE(m_rig->readFarEnd(2, 100), QByteArray());
    terminal.Protocol().Cancel();
    QVERIFY(!terminal.Protocol().Running());
    // Eight CAN characters and eight backspaces, 16 bytes in all.
    QCOMPARE(m_rig->readFarEnd(16), QByteArray(8, '\x18') + QByteArray(8, '\b'));
    QCOMPARE(m_rig->logLines().last(), QByteArray("--- YMODEM cancelled"));
    // Still the three refusals: cancelling adds no box.
    QCOMPARE(m_rig->dialogs.boxes.size(), size_t(3));
}

void TestTransfer::protocolIsKept_data() {
    QTest::addColumn<QString>("tools");
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::newRow("absent") << "" << TransferProtocol::YMODEM;
    QTest::newRow("XMODEM1K") << "[Tools]\nProtocol=XMODEM1K\n" << TransferProtocol::XMODEM1K;
    QTest::newRow("any case") << "[Tools]\nProtocol=xmodem\n" << TransferProtocol::XMODEM;
    // An unknown name falls back to YMODEM, just as a missing entry does.
    QTest::newRow("unknown") << "[Tools]\nProtocol=ZMODEM\n" << TransferProtocol::YMODEM;
}

void TestTransfer::protocolIsKept() {
    QFETCH(QString, tools);
    QFETCH(TransferProtocol, protocol);
    Start(tools);
    QCOMPARE(m_rig->terminal->Options().Protocol, protocol);
    // Three of the four rows start with another protocol, so reading XMODEM1K back from the ini
    // after Form_Unload() shows that the change was stored.
    m_rig->terminal->SetProtocol(TransferProtocol::XMODEM1K);
    m_rig->terminal->Form_Unload();
    QCOMPARE(ReadTerminalOptions(m_rig->iniPath()).Protocol, TransferProtocol::XMODEM1K);
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
