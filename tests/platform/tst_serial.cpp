/*
 * Drives MSComm against a pty, the built-in loop and a local TCP server, and checks bytes, line
 * settings, device loss and refusals. init() makes a fresh pty and an ini file that maps port
 * numbers to devices; a test then builds an MSComm on that file, picks port and settings, and
 * opens it. Received bytes are announced by OnComm and fetched with input(), a vanished device by
 * DeviceLost, and both need a running event loop. Refused calls throw Error, and the tests also
 * check what state the port keeps afterwards.
 */
#include "platform/core/errors.h"
#include "platform/serial/mscomm.h"
#include "tests/support/ptypair.h"
#include "tests/support/ttyline.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ctime>

using namespace Tarvelink;

namespace {

// These numbers must match the keys that mapPorts() writes under [Ports].
constexpr qint16 PtyPort = 1;
constexpr qint16 LoopPort = 2;
constexpr qint16 SocketPort = 3;
constexpr qint16 AbsentPort = 4;
constexpr qint16 RelativePort = 5;

// CPU time rather than wall time: a process asleep in its event loop uses next to none, while one
// that spins uses about as much as the time that passes.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Collects what OnComm hands over, as the terminal's receive handler does.
class Receiver {
public:
    // The lambda holds this, and Qt ends the connection with comm, not with the Receiver. A
    // Receiver must therefore stay where it is for as long as comm can still emit OnComm.
    explicit Receiver(MSComm &comm) : m_comm(comm) {
        QObject::connect(&comm, &MSComm::OnComm, &comm, [this] {
            // Counted even when the buffer is empty, so that a stray OnComm after a loss shows up
            // too.
            ++events;
            if (m_comm.inBufferCount() > 0)
                bytes += m_comm.input();
        });
    }
    QByteArray bytes;
    int events = 0;

private:
    MSComm &m_comm;
};

} // namespace

class TestSerial : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ptyBothWays();
    void ptyLineSettingsApplied_data();
    void ptyLineSettingsApplied();
    void settingsChangeReachesOpenPort();
    void ptyHangUpLosesDeviceOnce();
    void lossDuringNestedLoopInOnComm();
    void outputQueueDrains();
    void fullDeviceIsNoLoss();
    void busyPortIsRefused();

    void loopEchoesFromEventLoop();
    void closingDropsWaitingBytes();

    void socketBothWays();
    void socketPeerCloseLosesDevice();
    void socketRefusedConnection();

    void openFailures_data();
    void openFailures();
    void closedPortRefusesOutput();
    void propertyGuards();

private:
    // The default port merely fills the socket entry for tests that don't use it; the socket tests
    // call this again with a real port before they build their MSComm.
    void mapPorts(quint16 tcpPort = 1);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PtyPair> m_pty;
    QString m_ini;
};

void TestSerial::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_pty = std::make_unique<PtyPair>();
    // When init() fails, Qt Test skips the test function, so no test runs on a broken pty.
    QVERIFY(m_pty->isValid());
    m_ini = m_dir->filePath("tarvelink.ini");
    // Has to come last: mapPorts() needs both the path in m_ini and the slave path of m_pty.
    mapPorts();
}

void TestSerial::cleanup() {
    m_pty.reset();
    m_dir.reset();
}

// Rewrites the whole ini file. The QFile is closed and flushed when it goes out of scope, so the
// entries are on disk once this returns.
void TestSerial::mapPorts(quint16 tcpPort) {
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[Ports]\n1=%1\n2=loop://\n3=socket://127.0.0.1:%2\n"
                              "4=/dev/tarvelink-absent\n5=ttyS0\n")
                   .arg(m_pty->slavePath())
                   .arg(tcpPort)
                   .toUtf8());
}

void TestSerial::ptyBothWays() {
    MSComm comm(m_ini);
    Receiver receiver(comm);
    comm.setCommPort(PtyPort);
    comm.setSettings("9600,n,8,1");
    comm.setPortOpen(true);
    QVERIFY(comm.portOpen());
    QCOMPARE(comm.deviceText(), m_pty->slavePath());

    // All 256 values include NUL, CR, LF, Ctrl-C and XON/XOFF, which a tty in its usual line mode
    // would change or swallow; they get through only if the port sets the line raw.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QVERIFY(m_pty->write(all));
    QTRY_COMPARE(receiver.bytes, all);

    // Text leaves as Windows-1252, one byte a character: é is E9 and € is 80, so four bytes here
    // and two below make the six awaited.
    comm.output(QString::fromUtf8("é€ok"));
    comm.output(QByteArray("\x00\xFF", 2));
    // A write right after another leaves with the next event pass.
    QByteArray sent;
    // The macro may evaluate its expression many times, even once more after it holds. Collecting
    // with += keeps what earlier rounds read, and asking for 6 minus the size makes a further
    // round ask for 0 bytes.
    QTRY_VERIFY((sent += m_pty->read(6 - int(sent.size()), 10)).size() == 6);
    QCOMPARE(sent, QByteArray("\xE9\x80ok\x00\xFF", 6));

    comm.setPortOpen(false);
    QVERIFY(!comm.portOpen());
}

void TestSerial::ptyLineSettingsApplied_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("stopBits");
    // True for the rows that are not 8 data bits without parity. It permits a failed opening and,
    // if the opening succeeds, leaves data bits and parity uncompared.
    QTest::addColumn<bool>("ptyMayRefuse");
    QTest::newRow("19200,n,8,2") << "19200,n,8,2" << 19200 << 8 << 'n' << 2 << false;
    // A Linux tty can be set to one or two stop bits only, so 1.5 is read back as 2.
    QTest::newRow("1.5 stop bits as two") << "1200,N,8,1.5" << 1200 << 8 << 'n' << 2 << false;
    QTest::newRow("custom rate") << "250000,n,8,1" << 250000 << 8 << 'n' << 1 << false;
    QTest::newRow("even") << "115200,e,8,1" << 115200 << 8 << 'e' << 1 << true;
    QTest::newRow("odd") << "115200,O,8,1" << 115200 << 8 << 'o' << 1 << true;
    QTest::newRow("mark") << "9600,m,8,1" << 9600 << 8 << 'm' << 1 << true;
    QTest::newRow("space") << "9600,s,8,1" << 9600 << 8 << 's' << 1 << true;
    QTest::newRow("7 data bits") << "4800,n,7,1" << 4800 << 7 << 'n' << 1 << true;
    QTest::newRow("5 data bits, 1.5 stop") << "300,n,5,1.5" << 300 << 5 << 'n' << 2 << true;
}

// Linux ptys support only 8 data bits without parity: depending on the
// kernel they refuse other settings (as a real device may), or silently
// keep 8 bits. A refusal must fail the opening with the device's error.
void TestSerial::ptyLineSettingsApplied() {
    QFETCH(QString, settings);
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(char, parity);
    QFETCH(int, stopBits);
    QFETCH(bool, ptyMayRefuse);
    MSComm comm(m_ini);
    comm.setCommPort(PtyPort);
    comm.setSettings(settings);
    try {
        comm.setPortOpen(true);
    } catch (const Error &e) {
        // Only rows that allow a refusal may end here; for the others the device's message becomes
        // the failure text.
        QVERIFY2(ptyMayRefuse, qPrintable(e.description()));
        QVERIFY(!comm.portOpen());
        QVERIFY(!e.description().isEmpty());
        return;
    }
    const TtyLine line = ReadTtyLine(m_pty->slaveFd());
    QVERIFY(line.valid);
    QCOMPARE(line.baudRate, baud);
    QCOMPARE(line.stopBits, stopBits);
    // With the other rows the kernel may have kept 8 bits without parity, so just the rate and the
    // stop bits, checked above, can be relied on.
    if (!ptyMayRefuse) {
        QCOMPARE(line.dataBits, dataBits);
        QCOMPARE(line.parity, parity);
    }
}

void TestSerial::settingsChangeReachesOpenPort() {
    MSComm comm(m_ini);
    comm.setCommPort(PtyPort);
    comm.setPortOpen(true);
    QCOMPARE(ReadTtyLine(m_pty->slaveFd()).baudRate, 9600);
    // No event loop runs between this call and the reading, so the new settings must be on the
    // device when setSettings() returns.
    comm.setSettings("38400,n,8,2");
    const TtyLine line = ReadTtyLine(m_pty->slaveFd());
    QCOMPARE(line.baudRate, 38400);
    QCOMPARE(line.stopBits, 2);
    QCOMPARE(comm.settings(), QString("38400,n,8,2"));
}

// A hung-up tty keeps reporting itself readable; the port must close at
// the first sign and stay quiet, without the event loop spinning on it.
void TestSerial::ptyHangUpLosesDeviceOnce() {
    MSComm comm(m_ini);
    Receiver receiver(comm);
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    comm.setCommPort(PtyPort);
    comm.setPortOpen(true);
    QVERIFY(m_pty->write("before"));
    QTRY_COMPARE(receiver.bytes, QByteArray("before"));

    m_pty->closeMaster();
    QVERIFY(lost.wait());
    QVERIFY(!comm.portOpen());
    // The message names the device, so a user with several ports can tell which one went.
    QVERIFY(lost.at(0).at(0).toString().contains(m_pty->slavePath()));
    QCOMPARE(comm.inBufferCount(), 0);
    QVERIFY_THROWS_EXCEPTION(Error, comm.output(QByteArray("x")));

    // Taken after the loss, to show below that no further OnComm follows it.
    const int eventsAtLoss = receiver.events;
    const double cpuBefore = ProcessCpuSeconds();
    // The wait is also the idle stretch being measured: a spinning loop would use close to 0.3 s
    // of CPU in these 300 ms, twice the 0.15 s allowed.
    QVERIFY(!lost.wait(300));
    const double cpuUsed = ProcessCpuSeconds() - cpuBefore;
    QCOMPARE(lost.count(), 1);
    QCOMPARE(receiver.events, eventsAtLoss);
    QVERIFY2(cpuUsed < 0.15, qPrintable(QString("%1 s CPU while idle").arg(cpuUsed)));
}

// A handler may open a message box from OnComm; the device can vanish
// while the box's loop runs, and the port must survive returning into it.
void TestSerial::lossDuringNestedLoopInOnComm() {
    MSComm comm(m_ini);
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    int boxes = 0;
    connect(&comm, &MSComm::OnComm, this, [&] {
        comm.input();
        // Only the first OnComm opens a box; the second, from the loop port further down, just
        // raises the count to 2.
        if (boxes++ > 0)
            return;
        QEventLoop box;
        // The box stays open a while after the loss, as a user's would.
        connect(&comm, &MSComm::DeviceLost, &box,
                [&box] { QTimer::singleShot(50, &box, &QEventLoop::quit); });
        // The timer can fire only once box.exec() runs events, so the loss falls inside the nested
        // loop and not before it.
        QTimer::singleShot(0, this, [this] { m_pty->closeMaster(); });
        // Returns 50 ms after DeviceLost; without that signal nothing would end this loop.
        box.exec();
        QVERIFY(!comm.portOpen());
        QCOMPARE(comm.inBufferCount(), 0);
    });
    comm.setCommPort(PtyPort);
    comm.setPortOpen(true);
    QVERIFY(m_pty->write("x"));
    QTRY_COMPARE(lost.count(), 1);
    // Carries out pending deleteLater() calls now, so the port is used again after such objects
    // are really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!comm.portOpen());
    // Changing the port number is refused while the port is open, so this also shows that the loss
    // closed it fully.
    comm.setCommPort(LoopPort);
    comm.setPortOpen(true);
    comm.output(QByteArray("again"));
    QTRY_COMPARE(boxes, 2);
}

void TestSerial::outputQueueDrains() {
    MSComm comm(m_ini);
    comm.setCommPort(PtyPort);
    comm.setPortOpen(true);
    // 256 KiB is far more than a pty buffers, so output() has to leave a rest in its queue.
    const QByteArray block(256 * 1024, 'z');
    comm.output(block);
    QVERIFY(comm.outBufferCount() > 0);
    QByteArray arrived;
    while (arrived.size() < block.size()) {
        // The queue empties from the event loop, so each round must let it write before reading
        // what came through.
        QCoreApplication::processEvents();
        arrived += m_pty->read(block.size() - int(arrived.size()), 10);
    }
    QCOMPARE(arrived, block);
    // All bytes may have arrived before the port has updated its count, hence the retrying
    // compare.
    QTRY_COMPARE(comm.outBufferCount(), qint64(0));
}

// A device that does not read for a while fills its buffer; writing on
// meets EAGAIN, which must wait, not close the port.
void TestSerial::fullDeviceIsNoLoss() {
    MSComm comm(m_ini);
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    comm.setCommPort(PtyPort);
    comm.setPortOpen(true);
    QByteArray sent;
    for (int i = 0; i < 64; ++i) {
        // Letters change from block to block (0 is a, 25 is z, 26 is a again), so a lost, doubled
        // or swapped block shows in the comparison. The 64 blocks come to 512 KiB.
        const QByteArray block(8 * 1024, char('a' + i % 26));
        comm.output(block);
        sent += block;
        // Lets the event loop run between blocks, so the port tries the full device again and
        // again.
        QTest::qWait(2);
    }
    QTest::qWait(50);
    QVERIFY(comm.portOpen());
    QCOMPARE(lost.count(), 0);
    QByteArray arrived;
    QTRY_VERIFY((arrived += m_pty->read(int(sent.size() - arrived.size()), 10)).size() ==
                sent.size());
    QVERIFY(arrived == sent);
    QVERIFY(comm.portOpen());
}

void TestSerial::busyPortIsRefused() {
    MSComm first(m_ini);
    first.setCommPort(PtyPort);
    first.setPortOpen(true);
    MSComm second(m_ini);
    second.setCommPort(PtyPort);
    try {
        second.setPortOpen(true);
        QFAIL("second opening accepted");
    } catch (const Error &e) {
        QVERIFY(!e.description().isEmpty());
    }
    QVERIFY(!second.portOpen());
    // The refused opening must not disturb the port that already holds the device.
    QVERIFY(first.portOpen());
}

void TestSerial::loopEchoesFromEventLoop() {
    MSComm comm(m_ini);
    QSignalSpy onComm(&comm, &MSComm::OnComm);
    comm.setCommPort(LoopPort);
    comm.setPortOpen(true);
    comm.output(QString("ab"));
    comm.output(QByteArray("c"));
    // output() must not emit OnComm itself, or a handler that answers each message would be
    // entered again from inside its own call. Both outputs are then announced together as the
    // three bytes "abc".
    QCOMPARE(onComm.count(), 0);
    QCOMPARE(comm.outBufferCount(), qint64(0));
    QVERIFY(onComm.wait());
    QCOMPARE(comm.inBufferCount(), 3);
    QCOMPARE(comm.input(), QByteArray("abc"));
    QCOMPARE(comm.inBufferCount(), 0);

    // Bytes left unread stay and are announced again with the next ones.
    comm.output(QByteArray("d"));
    QVERIFY(onComm.wait());
    comm.output(QByteArray("e"));
    QVERIFY(onComm.wait());
    QCOMPARE(comm.input(), QByteArray("de"));
}

void TestSerial::closingDropsWaitingBytes() {
    MSComm comm(m_ini);
    QSignalSpy onComm(&comm, &MSComm::OnComm);
    comm.setCommPort(LoopPort);
    comm.setPortOpen(true);
    comm.output(QByteArray("stale"));
    comm.setPortOpen(false);
    QCOMPARE(comm.inBufferCount(), 0);
    QCOMPARE(comm.input(), QByteArray());
    // The echo of "stale" was still waiting at the close; it must not turn up in the port's next
    // session.
    comm.setPortOpen(true);
    QVERIFY(!onComm.wait(100));
    QCOMPARE(comm.inBufferCount(), 0);
}

void TestSerial::socketBothWays() {
    QTcpServer server;
    // Without a port number the system picks a free one, which then goes into the ini file before
    // the MSComm is built.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    mapPorts(server.serverPort());
    MSComm comm(m_ini);
    Receiver receiver(comm);
    comm.setCommPort(SocketPort);
    comm.setPortOpen(true);
    QVERIFY(comm.portOpen());
    // The connection can be complete while the server object has yet to hear of it, which takes a
    // pass of the event loop.
    QTRY_VERIFY(server.hasPendingConnections());
    // The socket is also a child of server. Being declared later it is destroyed first and leaves
    // its parent, so it isn't deleted twice.
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    peer->write("ping\x00\xFF", 6);
    QTRY_COMPARE(receiver.bytes, QByteArray("ping\x00\xFF", 6));

    comm.output(QString("pong"));
    QByteArray atPeer;
    QTRY_VERIFY((atPeer += peer->readAll()) == "pong");
}

void TestSerial::socketPeerCloseLosesDevice() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    mapPorts(server.serverPort());
    MSComm comm(m_ini);
    Receiver receiver(comm);
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    comm.setCommPort(SocketPort);
    comm.setPortOpen(true);
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    // The last words before the hang-up are still delivered.
    peer->write("last words");
    // Sends what is still queued before it closes, so data and hang-up may reach the port
    // together.
    peer->disconnectFromHost();
    QVERIFY(lost.wait());
    // Compared without retry: the bytes must have been handed over by the time DeviceLost comes.
    QCOMPARE(receiver.bytes, QByteArray("last words"));
    QVERIFY(!comm.portOpen());
    QVERIFY(!lost.wait(200));
    QCOMPARE(lost.count(), 1);
}

void TestSerial::socketRefusedConnection() {
    quint16 unusedPort = 0;
    {
        // The system hands out a free port and the end of this block closes it again, which leaves
        // a number nobody listens on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        unusedPort = probe.serverPort();
    }
    mapPorts(unusedPort);
    MSComm comm(m_ini);
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    comm.setCommPort(SocketPort);
    try {
        comm.setPortOpen(true);
        QFAIL("connection to a closed TCP port accepted");
    } catch (const Error &e) {
        QVERIFY(!e.description().isEmpty());
    }
    QVERIFY(!comm.portOpen());
    // A failed opening is reported by the exception alone; DeviceLost is for ports that were open.
    QCOMPARE(lost.count(), 0);
}

void TestSerial::openFailures_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("settings");
    QTest::newRow("absent device") << int(AbsentPort) << "9600,n,8,1";
    QTest::newRow("relative device path") << int(RelativePort) << "9600,n,8,1";
    // 99 has no entry in the ini file, unlike the two ports above.
    QTest::newRow("unmapped port, no such ttyS") << 99 << "9600,n,8,1";
}

void TestSerial::openFailures() {
    QFETCH(int, port);
    QFETCH(QString, settings);
    MSComm comm(m_ini);
    comm.setCommPort(qint16(port));
    comm.setSettings(settings);
    try {
        comm.setPortOpen(true);
        QFAIL("opened");
    } catch (const Error &e) {
        QVERIFY(!e.description().isEmpty());
    }
    QVERIFY(!comm.portOpen());
}

void TestSerial::closedPortRefusesOutput() {
    MSComm comm(m_ini);
    try {
        comm.output(QString("x"));
        QFAIL("output on a closed port accepted");
    } catch (const Error &e) {
        QCOMPARE(e.description(), QString("Port is closed"));
    }
    // The text and the byte overload must both refuse.
    QVERIFY_THROWS_EXCEPTION(Error, comm.output(QByteArray("x")));
    QCOMPARE(comm.inBufferCount(), 0);
    QCOMPARE(comm.outBufferCount(), qint64(0));
    // Closing a closed port is allowed; an exception here would fail the test.
    comm.setPortOpen(false);
}

void TestSerial::propertyGuards() {
    MSComm comm(m_ini);
    QVERIFY_THROWS_EXCEPTION(Error, comm.setCommPort(0));
    QVERIFY_THROWS_EXCEPTION(Error, comm.setCommPort(-3));
    // Both refused numbers leave the initial port 1 in place.
    QCOMPARE(comm.commPort(), qint16(1));

    comm.setSettings("4800,e,7,1");
    QVERIFY_THROWS_EXCEPTION(Error, comm.setSettings("4800,q,7,1"));
    // A refused string changes nothing, not even the parts of it that were valid.
    QCOMPARE(comm.settings(), QString("4800,e,7,1"));

    comm.setCommPort(LoopPort);
    comm.setPortOpen(true);
    try {
        comm.setPortOpen(true);
        QFAIL("second opening accepted");
    } catch (const Error &e) {
        QCOMPARE(e.description(), QString("Port already open"));
    }
    // The number is fixed while the port is open; otherwise commPort() would name another device
    // than the open one.
    QVERIFY_THROWS_EXCEPTION(Error, comm.setCommPort(PtyPort));
    QCOMPARE(comm.commPort(), LoopPort);
    QVERIFY(comm.portOpen());
}

QTEST_GUILESS_MAIN(TestSerial)
#include "tst_serial.moc"
