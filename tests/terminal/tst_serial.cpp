/*
 * Plays the serial device at the far end of a pseudo-terminal and checks what a Terminal makes of
 * incoming bytes, of a lost device and of its own sending. Each test builds and starts its own
 * TerminalRig, then waits with the event loop running until the log, the port or the recorded
 * message boxes show the result. The onMessageBox hook runs while a box counts as open, so a test
 * can lose the device or destroy the window at that moment. The two large transfers write from a
 * second thread, because the test thread has to keep reading.
 */
#include "platform/core/profile.h"
#include "terminal/frmsetting.h"
#include "terminalrig.h"
#include "tests/support/memoryuse.h"

#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <poll.h>
#include <unistd.h>

#include <thread>

using namespace Tarvelink;

using Lines = QList<QByteArray>;

namespace {

// The bytes of the "Received: " Hex lines from line `from` on.
QByteArray ReceivedHexBytes(const LogModel &log, int from = 0) {
    QByteArray bytes;
    for (int i = from; i < log.count(); ++i) {
        const QByteArray line = log.line(i);
        // Other log lines may stand between the received ones, so they are skipped rather than
        // decoded.
        if (!line.startsWith("Received: "))
            continue;
        // The prefix is 10 characters long. fromHex passes over the blanks between the pairs, so
        // "01 02" gives two bytes.
        bytes.append(QByteArray::fromHex(line.sliced(10)));
    }
    return bytes;
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The buffer is
// filled in whole 32-bit words: size must be a multiple of 4, or the last one to three bytes stay
// uninitialized.
QByteArray RandomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(12345);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Counts in depth how many boxes are open at once.
struct BoxDepth {
    int depth = 0;
    int deepest = 0;
    void enter() { deepest = qMax(deepest, ++depth); }
    void leave() { --depth; }
};

} // namespace

class TestSerial : public QObject {
    Q_OBJECT
private slots:
    void receivedBytesBecomeLines();
    void pausedBytesComeAsOneBlock();
    void tenMegabytesArriveWithoutLoss();
    void deviceLostWhileReceivingThenReopen();
    void deviceLostWhileSendingDoesNotPileUpBoxes();
    void deviceLostWhileABoxIsOpenIsToldAfterIt();
    void closingWhileATickBoxIsOpen();
    void floodWhileSendingAndTransferring();
};

void TestSerial::receivedBytesBecomeLines() {
    TerminalRig rig;
    QVERIFY(rig.start());
    rig.writeFarEnd("\x01\x02\x03\x0D");
    QTRY_COMPARE(rig.logLines(), Lines{"Received: 01 02 03 0D"});
    // The four bytes came as one block, and one block refreshes the status bar once.
    QCOMPARE(rig.shell.refreshStatusBarCount, 1);

    rig.shell.dataType = 0;
    rig.terminal->mnuClear_Click();
    const QByteArray text("The quick brown fox jumps");
    rig.writeFarEnd(text);
    // How the text is split into lines is left open: each line adds a 10-byte prefix, so 25
    // characters in two lines make 45 bytes. The sizes agree only when the whole text has arrived.
    QTRY_COMPARE(rig.logLines().join().size(), text.size() + 10 * rig.terminal->Log().count());
    QByteArray joined;
    for (const QByteArray &line : rig.logLines()) {
        QVERIFY(line.startsWith("Received: "));
        joined += line.mid(10);
    }
    QCOMPARE(joined, text);
}

void TestSerial::pausedBytesComeAsOneBlock() {
    TerminalRig rig;
    QVERIFY(rig.start());
    // The first click pauses receiving. The bytes then pile up in the port's input buffer, 3 and
    // then 5, while the log stays empty.
    rig.terminal->mnuReceive_Click();
    rig.writeFarEnd("abc");
    QTRY_COMPARE(rig.terminal->Comm().inBufferCount(), 3);
    rig.writeFarEnd("de");
    QTRY_COMPARE(rig.terminal->Comm().inBufferCount(), 5);
    QCOMPARE(rig.terminal->Log().count(), 0);
    rig.terminal->mnuReceive_Click();
    // Resuming does not log the five waiting bytes by themselves. The next byte to arrive brings
    // them along, so all six stand in one line.
    rig.writeFarEnd("f");
    QTRY_COMPARE(rig.logLines(), Lines{"Received: 61 62 63 64 65 66"});
}

void TestSerial::tenMegabytesArriveWithoutLoss() {
    TerminalRig rig;
    QVERIFY(rig.start());
    const QByteArray data = RandomBytes(10 * 1024 * 1024);
    // The status bar may skip blocks of a flood, never the last one.
    int blocks = 0;
    int shownCount = -1;
    connect(rig.terminal.get(), &Terminal::BlockReceived, this, [&] { ++blocks; });
    rig.shell.onRefreshStatusBar = [&] { shownCount = rig.terminal->Log().count(); };
    // A pseudo-terminal buffers only a little before a write has to wait for the reader. The
    // reader is this thread's event loop, so writing 10 MiB from here would block it.
    std::thread writer([&rig, &data] { rig.writeFarEnd(data); });
    qsizetype received = 0;
    int scanned = 0;
    // Called again on each poll, so it goes on from the last line scanned instead of starting
    // over. A line of n bytes has 10 characters of prefix and 3n - 1 of hex: 16 bytes make 57
    // characters, and (57 - 10 + 1) / 3 is 16. The count holds only while no line is removed from
    // the log.
    const auto progress = [&] {
        const LogModel &log = rig.terminal->Log();
        for (; scanned < log.count(); ++scanned)
            received += (log.line(scanned).size() - 10 + 1) / 3;
        return received;
    };
    QTRY_VERIFY_WITH_TIMEOUT(progress() >= data.size(), 120000);
    writer.join();
    // The wait above ends at "at least"; this rules out bytes that arrived twice.
    QCOMPARE(received, data.size());
    QVERIFY(ReceivedHexBytes(rig.terminal->Log()) == data);
    QTRY_COMPARE(shownCount, rig.terminal->Log().count());
    QVERIFY(rig.shell.refreshStatusBarCount <= blocks);
}

void TestSerial::deviceLostWhileReceivingThenReopen() {
    TerminalRig rig;
    QVERIFY(rig.start());
    // The loss is told in a box when the device is not awaited.
    SetOption(*rig.terminal, &TerminalOptions::Reopen, false);
    // One byte logged first shows that the port worked before its device goes away.
    rig.writeFarEnd("\xAA");
    QTRY_COMPARE(rig.terminal->Log().count(), 1);
    rig.pty.closeMaster();
    QTRY_COMPARE(rig.dialogs.boxes.size(), size_t(1));
    QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Error!"));
    QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::Error);
    QVERIFY(!rig.dialogs.boxes[0].text.isEmpty());
    QVERIFY(!rig.terminal->Comm().portOpen());
    // No second report, and no event storm from the dead device.
    QSignalSpy onComm(&rig.terminal->Comm(), &MSComm::OnComm);
    QVERIFY(!onComm.wait(100));
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));

    // A new device behind port 2, opened from the settings dialog.
    PtyPair replacement;
    // Port 2 is pointed at the new device in the settings file, so typing another port number into
    // the dialog is enough to reach it.
    QVERIFY(WritePrivateProfileString("Ports", "2", replacement.slavePath(), rig.iniPath()));
    rig.dialogs.onShowModal = [](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        d.txtComPort->setText("2");
        d.OKButton_Click();
    };
    rig.terminal->mnuSetting_Click();
    QVERIFY(rig.terminal->Comm().portOpen());
    QCOMPARE(rig.terminal->Comm().deviceText(), replacement.slavePath());
    replacement.write("\xBB");
    QTRY_COMPARE(rig.logLines().last(), QByteArray("Received: BB"));
}

void TestSerial::deviceLostWhileSendingDoesNotPileUpBoxes() {
    TerminalRig rig;
    QVERIFY(rig.start());
    // The loss is told in a box when the device is not awaited.
    SetOption(*rig.terminal, &TerminalOptions::Reopen, false);
    rig.shell.dataType = 1;
    BoxDepth boxes;
    // The hook runs the event loop while the box counts as open. Five timeouts of 5 ms take about
    // 25 ms, longer than the 10 ms send interval, so ticks fall due meanwhile. A tick that opened
    // a second box would raise deepest to 2.
    rig.dialogs.onMessageBox = [&](const RecordingDialogs::Box &) {
        boxes.enter();
        // Each box stays open for a while, as a user would leave it.
        QSignalSpy ticks(&rig.terminal->Timer1(), &SendTimer::Timer);
        QTimer clock;
        QSignalSpy intervals(&clock, &QTimer::timeout);
        clock.start(5);
        QTRY_VERIFY(intervals.count() >= 5);
        boxes.leave();
    };
    rig.terminal->Timer1().setInterval(10);
    rig.terminal->mnuSend_Click();
    QCOMPARE(rig.readFarEnd(3), QByteArray("ABC"));
    rig.pty.closeMaster();
    // Four boxes are the one for the loss and at least three from later ticks, so sending goes on
    // after the device is gone.
    QTRY_VERIFY(rig.dialogs.boxes.size() >= 4);
    QCOMPARE(boxes.deepest, 1);
    QVERIFY(!rig.terminal->Comm().portOpen());
    QVERIFY(rig.terminal->Sending());
    // The loss is told once; the ticks after it report the closed port.
    int lost = 0;
    for (const auto &box : rig.dialogs.boxes)
        lost += box.title == QStringLiteral("Error!");
    QCOMPARE(lost, 1);
    QCOMPARE(rig.dialogs.boxes.back().title, QString());
    rig.terminal->mnuSend_Click();
}

void TestSerial::deviceLostWhileABoxIsOpenIsToldAfterIt() {
    TerminalRig rig;
    QVERIFY(rig.start());
    // The loss is told in a box when the device is not awaited.
    SetOption(*rig.terminal, &TerminalOptions::Reopen, false);
    // With no room for even one byte in a line, the first received byte opens a box, and the
    // device is lost behind it.
    SetSetting(*rig.terminal, &TerminalSettings::LineBytes, 0);
    BoxDepth boxes;
    rig.dialogs.onMessageBox = [&](const RecordingDialogs::Box &) {
        boxes.enter();
        // The box is already recorded when the hook runs, so a size of 1 means the first one. The
        // second box, which tells the loss, must not close the master again.
        if (rig.dialogs.boxes.size() == 1) {
            rig.pty.closeMaster();
            QTRY_VERIFY(!rig.terminal->Comm().portOpen());
        }
        boxes.leave();
    };
    rig.writeFarEnd("x");
    QTRY_COMPARE(rig.dialogs.boxes.size(), size_t(2));
    QCOMPARE(boxes.deepest, 1);
    QCOMPARE(rig.dialogs.boxes[0].text, QStringLiteral("MaxCharsPerLine must exceed 0!"));
    QCOMPARE(rig.dialogs.boxes[1].title, QStringLiteral("Error!"));
}

void TestSerial::closingWhileATickBoxIsOpen() {
    TerminalRig rig;
    QVERIFY(rig.start());
    rig.dialogs.onMessageBox = [&](const RecordingDialogs::Box &) {
        // The window closes and is destroyed while the box is open.
        SetSetting(*rig.terminal, &TerminalSettings::SendStr, QStringLiteral("written"));
        rig.terminal->Form_Unload();
        // The box was opened from within a timer tick of this same Terminal. When the hook
        // returns, the call unwinds through code whose object is gone, so nothing after the box
        // may touch a member.
        rig.terminal.reset();
    };
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, QString());
    rig.terminal->Timer1().setInterval(5);
    rig.terminal->mnuSend_Click();
    QTRY_VERIFY(!rig.terminal);
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    // The text was set while the box was open, so finding it in the file shows that Form_Unload
    // saved the values of that moment.
    QCOMPARE(GetPrivateProfileString("Setting", "SendStr", "", 1024, rig.iniPath()),
             QStringLiteral("written"));
}

void TestSerial::floodWhileSendingAndTransferring() {
    TerminalRig rig;
    QVERIFY(rig.start());
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, QStringLiteral("1"));
    rig.terminal->Timer1().setInterval(1);
    QTemporaryDir dir;
    const QString file = dir.filePath("out.bin");
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(RandomBytes(300000));
    }
    rig.dialogs.openAnswers = {file};
    const QByteArray data = RandomBytes(50 * 1024 * 1024);
    // Taken after the 50 MiB of test data are filled in, so they do not count as growth.
    const qint64 rssBefore = StatusKiB("VmRSS") * 1024;

    std::atomic<bool> draining = true;
    // Takes away what the terminal sends, or the pseudo-terminal would fill up and hold the
    // sending back. The poll gives up after 10 ms, so the loop notices when draining turns false
    // even if nothing more arrives.
    std::thread farEndReader([&] {
        char buffer[65536];
        while (draining) {
            pollfd p{rig.pty.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && ::read(rig.pty.masterFd(), buffer, sizeof buffer) <= 0)
                return;
        }
    });
    std::thread writer([&rig, &data] { rig.writeFarEnd(data); });
    rig.terminal->mnuSend_Click();
    // The click runs from the event loop, once the wait below starts it, so the file transfer
    // begins while the flood is under way.
    QTimer::singleShot(0, rig.terminal.get(), [&rig] { rig.terminal->mnuSendFile_Click(); });

    qsizetype received = 0;
    int scanned = 0;
    const auto progress = [&] {
        const LogModel &log = rig.terminal->Log();
        // Unlike in the ten megabyte test, lines of another kind are allowed for here and left out
        // of the sum.
        for (; scanned < log.count(); ++scanned)
            if (log.line(scanned).startsWith("Received: "))
                received += (log.line(scanned).size() - 10 + 1) / 3;
        return received;
    };
    QTRY_VERIFY_WITH_TIMEOUT(progress() >= data.size() && !rig.terminal->Transferring(), 300000);
    rig.terminal->mnuSend_Click();
    writer.join();
    // The reader ends only after this flag is cleared, so it has to come before the join.
    draining = false;
    farEndReader.join();

    QVERIFY(ReceivedHexBytes(rig.terminal->Log()) == data);
    // At 16 bytes a line the flood alone fills 3,276,800 lines, and the log must hold more than
    // that.
    QVERIFY(rig.terminal->Log().count() > 50 * 1024 * 1024 / 16);
    QVERIFY(rig.dialogs.boxes.empty());
    QCOMPARE(rig.shell.clearMessagePanelCount, 1);
    // Beyond the log itself nothing grows with the traffic.
    if constexpr (ResidentSizeIsMeaningful) {
        const qint64 growth = StatusKiB("VmRSS") * 1024 - rssBefore;
        // The log may take what it reports as stored; everything else together has 48 MiB, less
        // than the flood itself.
        QVERIFY2(growth < rig.terminal->Log().storedBytes() + 48 * 1024 * 1024,
                 qPrintable(QString::number(growth)));
    }
}

QTEST_MAIN(TestSerial)
#include "tst_serial.moc"
