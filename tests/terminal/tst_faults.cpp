#include "platform/core/profile.h"
#include "terminal/frmsetting.h"
#include "terminalrig.h"
#include "tests/support/logtext.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/memoryuse.h"
#include "tests/support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <time.h>

using namespace Tarvelink;

namespace {

QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString Folder(const QString &path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void socketPeerGoesAway_data();
    void socketPeerGoesAway();
    void settingsWriteOnAFullOrReadOnlyDevice_data();
    void settingsWriteOnAFullOrReadOnlyDevice();
    void recordOnAFullDevice();
    void recordIntoAReadOnlyFolder();
    void pausedReceivingFromAFastPeerStaysBounded();
    void closingWhileABoxIsOpen_data();
    void closingWhileABoxIsOpen();
};

void TestFaults::socketPeerGoesAway_data() {
    QTest::addColumn<QString>("activity");
    QTest::addColumn<bool>("reset");
    for (const char *activity : {"receiving", "send timer", "file transfer"}) {
        QTest::addRow("%s, peer closes", activity) << QString::fromLatin1(activity) << false;
        QTest::addRow("%s, peer resets", activity) << QString::fromLatin1(activity) << true;
    }
}

// A serial device server on 127.0.0.1 drops the connection. The loss is told
// once, the port is closed, nothing spins on the dead socket, and the
// settings dialog opens the port again.
void TestFaults::socketPeerGoesAway() {
    QFETCH(QString, activity);
    QFETCH(bool, reset);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    TerminalRig rig;
    rig.writeIni(QStringLiteral("Port=3\nBordRate=9600,n,8,1\nSendStr=65,66,67\nAutoClear=0\n"
                                "ClearLines=1000\nLineBytes=16\n"));
    QVERIFY(WritePrivateProfileString(
        "Ports", "3", QStringLiteral("socket://127.0.0.1:%1").arg(server.serverPort()),
        rig.iniPath()));
    QVERIFY(rig.make().Form_Load());
    Terminal &t = *rig.terminal;
    QVERIFY(t.Comm().portOpen());
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *peer = server.nextPendingConnection();
    const auto dropPeer = [peer, reset] {
        if (reset)
            peer->abort();
        else
            peer->close();
    };

    qint64 peerRead = 0;
    if (activity == "receiving") {
        peer->write("\xAA");
        QTRY_COMPARE(rig.logLines(), QList<QByteArray>{"Received: AA"});
        dropPeer();
    } else if (activity == "send timer") {
        rig.shell.dataType = 1;
        connect(peer, &QTcpSocket::readyRead, peer, [&] {
            peerRead += peer->readAll().size();
            if (peerRead >= 30)
                dropPeer();
        });
        t.Timer1().setInterval(1);
        t.mnuSend_Click();
    } else {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.bin");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(16 << 20));
        }
        connect(peer, &QTcpSocket::readyRead, peer, [&] {
            peerRead += peer->readAll().size();
            if (peerRead >= (1 << 20))
                dropPeer();
        });
        rig.dialogs.openAnswers = {path};
        t.mnuSendFile_Click();
        QVERIFY(!t.Transferring());
        QVERIFY(peerRead < (16 << 20));
        QCOMPARE(rig.shell.clearMessagePanelCount, 1);
    }

    QTRY_VERIFY(!rig.dialogs.boxes.empty());
    QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Error!"));
    QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::Error);
    QVERIFY(!t.Comm().portOpen());
    // The user stops the sending the box told about; until then each tick
    // reports the closed port, which is not a second report of the loss.
    if (t.Sending())
        t.mnuSend_Click();
    const size_t boxesAfterLoss = rig.dialogs.boxes.size();
    int lossReports = 0;
    for (const auto &box : rig.dialogs.boxes)
        lossReports += box.title == QStringLiteral("Error!");
    QCOMPARE(lossReports, 1);

    // A quiet spell: no further box and no busy loop on the dead socket.
    const double cpuBefore = ProcessCpuSeconds();
    QTest::qWait(300);
    const double cpuSpent = ProcessCpuSeconds() - cpuBefore;
    QVERIFY2(cpuSpent < 0.1, qPrintable(QString::number(cpuSpent)));
    QCOMPARE(rig.dialogs.boxes.size(), boxesAfterLoss);

    rig.dialogs.onShowModal = [](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        d.txtComSetting->setText(QStringLiteral("19200,n,8,1"));
        d.OKButton_Click();
    };
    t.mnuSetting_Click();
    QVERIFY(t.Comm().portOpen());
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *again = server.nextPendingConnection();
    rig.shell.dataType = 2;
    again->write("\xBB");
    QTRY_VERIFY2(rig.logLines().endsWith("Received: BB"), rig.logLines().join('|'));
    t.SendOnce();
    QTRY_COMPARE(again->bytesAvailable(), qint64(3));
    QCOMPARE(again->readAll(), QByteArray("efg"));
    QCOMPARE(rig.dialogs.boxes.size(), boxesAfterLoss);
    t.Form_Unload();
}

void TestFaults::settingsWriteOnAFullOrReadOnlyDevice_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full device") << false << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("read-only file system") << true << QString::fromLocal8Bit(std::strerror(EROFS));
}

// The shut-down write cannot land: the file stays the old one, whole, with
// nothing left beside it, and one box names the file and the reason.
void TestFaults::settingsWriteOnAFullOrReadOnlyDevice() {
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    TerminalRig rig;
    SmallFileSystem device(Folder(rig.iniPath()));
    if (!device.mounted())
        QSKIP("no tmpfs can be mounted here");
    QVERIFY(rig.start());
    const QByteArray before = ReadBytes(rig.iniPath());
    if (readOnly)
        QVERIFY(device.makeReadOnly());
    else
        device.fill();
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, QString(8000, u'9'));
    SetSetting(*rig.terminal, &TerminalSettings::Port, 2);
    rig.terminal->Form_Unload();
    QCOMPARE(ReadBytes(rig.iniPath()), before);
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    QVERIFY(rig.dialogs.boxes[0].text.contains(rig.iniPath()));
    QVERIFY2(rig.dialogs.boxes[0].text.contains(reason), qPrintable(rig.dialogs.boxes[0].text));
    QStringList expected{"tarvelink.ini"};
    if (!readOnly)
        expected.prepend("filler");
    QCOMPARE(QDir(Folder(rig.iniPath())).entryList(QDir::Files | QDir::Hidden), expected);

    // With room again the same write lands, so the test saw a real refusal.
    if (!readOnly) {
        device.empty();
        rig.terminal->WriteSettingsFile();
        QCOMPARE(GetPrivateProfileString("Setting", "Port", "", 3, rig.iniPath()),
                 QStringLiteral("2"));
    }
}

// A record larger than the device: one box names the file and the reason,
// no part of a record is left, and the log is as it was.
void TestFaults::recordOnAFullDevice() {
    QTemporaryDir dir;
    SmallFileSystem device(dir.path());
    if (!device.mounted())
        QSKIP("no tmpfs can be mounted here");
    TerminalRig rig;
    rig.make();
    QByteArray whole;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray line = "Received: " + QByteArray::number(i).rightJustified(47, '0');
        AppendShown(rig.terminal->Log(), line);
        whole += line + "\r\n";
    }
    const QString path = dir.filePath("record.txt");
    rig.dialogs.saveAnswers = {path, QStringLiteral("/dev/full")};
    rig.terminal->mnuSaveRecord_Click();
    QVERIFY(!QFile::exists(path));
    rig.terminal->mnuSaveRecord_Click();
    QFileInfo full(QStringLiteral("/dev/full"));
    QVERIFY(full.exists() && !full.isFile());
    // The device is no file and is named as such.
    QCOMPARE(rig.dialogs.boxes.size(), size_t(2));
    QVERIFY2(rig.dialogs.boxes[0].text.contains(path) &&
                 rig.dialogs.boxes[0].text.contains("No space left on device"),
             qPrintable(rig.dialogs.boxes[0].text));
    QVERIFY(rig.dialogs.boxes[1].text.contains("/dev/full"));
    QCOMPARE(rig.terminal->Log().count(), 4000);
    QCOMPARE(rig.terminal->Log().line(3999), whole.right(59).chopped(2));
}

// Root passes every permission check, so the folder without write access is
// a read-only mount: an old record there stays as it was, a new one is not
// created, and a box for each says why.
void TestFaults::recordIntoAReadOnlyFolder() {
    QTemporaryDir dir;
    SmallFileSystem device(dir.path());
    if (!device.mounted())
        QSKIP("no tmpfs can be mounted here");
    const QString old = dir.filePath("old.txt");
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old record\r\n");
    }
    QVERIFY(device.makeReadOnly());
    TerminalRig rig;
    rig.make();
    AppendShown(rig.terminal->Log(), "Received: 41");
    rig.dialogs.saveAnswers = {old, dir.filePath("new.txt")};
    rig.terminal->mnuSaveRecord_Click();
    rig.terminal->mnuSaveRecord_Click();
    QCOMPARE(ReadBytes(old), QByteArray("old record\r\n"));
    QVERIFY(!QFile::exists(dir.filePath("new.txt")));
    QCOMPARE(rig.dialogs.boxes.size(), size_t(2));
    for (const RecordingDialogs::Box &box : rig.dialogs.boxes)
        QVERIFY2(box.text.contains("Read-only file system"), qPrintable(box.text));
    QCOMPARE(rig.logLines(), QList<QByteArray>{"Received: 41"});
}

// With receiving paused a socket:// peer sends as fast as it can. The
// serial control stops reading at the bound [Tools] sets, so the peer waits
// and memory stays flat; on resuming, every byte is logged, in order.
void TestFaults::pausedReceivingFromAFastPeerStaysBounded() {
    constexpr qsizetype Total = 32 * 1024 * 1024;
    QByteArray data(Total, Qt::Uninitialized);
    for (qsizetype i = 0; i < Total; ++i)
        data[i] = char(i * 7 % 256);
    LoopbackServer server([&data](int fd) { SendAll(fd, data); });
    QVERIFY(server.port() != 0);
    TerminalRig rig;
    {
        QFile file(rig.iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Setting]\nPort=3\nBordRate=9600,n,8,1\nSendStr=41\n"
                                  "AutoClear=1\nClearLines=1000\nLineBytes=16\n"
                                  "[Tools]\nInBufferLimit=1048576\n"
                                  "[Ports]\n3=socket://127.0.0.1:%1\n")
                       .arg(server.port())
                       .toLatin1());
    }
    Terminal &t = rig.make();
    QVERIFY(t.Form_Load());
    QVERIFY(t.Comm().portOpen());
    const qint64 limit = 1048576;
    QCOMPARE(t.Comm().inBufferLimit(), limit);
    t.mnuReceive_Click();
    const bool peakReset = ResetPeakMemory();
    const qint64 before = StatusKiB("VmRSS");
    QSignalSpy onComm(&t.Comm(), &MSComm::OnComm);
    while (t.Comm().inBufferCount() < limit)
        QVERIFY(onComm.wait(10000));
    for (int notice = 0; notice < 3; ++notice)
        QVERIFY(onComm.wait(10000));
    const qint64 grown = StatusKiB(peakReset ? "VmHWM" : "VmRSS") - before;
    QVERIFY2(!ResidentSizeIsMeaningful || grown <= limit / 1024 + 8 * 1024,
             qPrintable(QString::number(grown)));
    QVERIFY(t.Log().count() == 0);

    QByteArray logged;
    connect(&t, &Terminal::BlockReceived, this,
            [&logged](const QByteArray &block) { logged += block; });
    t.mnuReceive_Click();
    while (logged.size() < Total)
        QVERIFY(onComm.wait(10000));
    QVERIFY(logged == data);
}

void TestFaults::closingWhileABoxIsOpen_data() {
    QTest::addColumn<bool>("fromTick");
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("tick box, window closed") << true << false;
    QTest::newRow("received block box, window closed") << false << false;
    QTest::newRow("received block box, window closed and destroyed") << false << true;
}

// The window closes while a box raised by a tick or a received block is
// open: once the box returns nothing more happens, and the settings are
// written once.
void TestFaults::closingWhileABoxIsOpen() {
    QFETCH(bool, fromTick);
    QFETCH(bool, destroyed);
    TerminalRig rig;
    QVERIFY(rig.start());
    bool unloaded = false;
    rig.dialogs.onMessageBox = [&](const RecordingDialogs::Box &) {
        if (unloaded)
            return;
        unloaded = true;
        SetSetting(*rig.terminal, &TerminalSettings::SendStr, QStringLiteral("written"));
        rig.terminal->Form_Unload();
        if (destroyed)
            rig.terminal.reset();
    };
    if (fromTick) {
        SetSetting(*rig.terminal, &TerminalSettings::SendStr, QString());
        rig.terminal->Timer1().setInterval(1);
        rig.terminal->mnuSend_Click();
    } else {
        SetSetting(*rig.terminal, &TerminalSettings::LineBytes, 0);
        rig.writeFarEnd("x");
    }
    QTRY_VERIFY(unloaded);
    QCOMPARE(rig.terminal == nullptr, destroyed);
    if (rig.terminal) {
        QVERIFY(!rig.terminal->Comm().portOpen());
        QVERIFY(!rig.terminal->Timer1().enabled());
    }
    QCOMPARE(GetPrivateProfileString("Setting", "SendStr", "", 1024, rig.iniPath()),
             QStringLiteral("written"));
    // Bytes and ticks after the close raise nothing.
    rig.writeFarEnd("y");
    QTest::qWait(50);
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    if (rig.terminal)
        rig.terminal->Form_Unload();
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
