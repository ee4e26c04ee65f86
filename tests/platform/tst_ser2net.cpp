#include "platform/core/errors.h"
#include "platform/serial/mscomm.h"
#include "tests/support/ptypair.h"
#include "tests/support/ser2netserver.h"
#include "tests/support/ttyline.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>

using namespace Tarvelink;

namespace {

constexpr qint16 RawPort = 1;
constexpr qint16 TelnetPort = 2;
constexpr qint16 TelnetToRawPort = 3;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray EveryByteValue() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    // Runs of 0xFF and what looks like Telnet commands must pass untouched.
    return bytes + QByteArray::fromHex("ffffff00fffb2cfffa2c01fff0ff");
}

QByteArray RandomBlock(int size) {
    QRandomGenerator random(2217);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(3) == 0 ? 0xFF : random.bounded(256));
    return bytes;
}

// Collects what OnComm hands over, as the terminal's receive handler does.
class Receiver {
public:
    explicit Receiver(MSComm &comm) : m_comm(comm) {
        QObject::connect(&comm, &MSComm::OnComm, &comm, [this] {
            if (m_comm.inBufferCount() > 0)
                bytes += m_comm.input();
        });
    }
    QByteArray bytes;

private:
    MSComm &m_comm;
};

// What the program sent to the device: the bytes cross ser2net, so the
// event loop must run while they travel.
QByteArray ReadDevice(PtyPair &pty, qsizetype count) {
    QByteArray arrived;
    const QDeadlineTimer deadline(10000);
    while (arrived.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        arrived += pty.read(int(count - arrived.size()), 10);
    }
    return arrived;
}

} // namespace

class TestSer2net : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rawBothWays();
    void telnetBothWays();
    void telnetLineSettingsReachDevice_data();
    void telnetLineSettingsReachDevice();
    void telnetSettingsChangeReachesDevice();
    void farEndClosing_data();
    void farEndClosing();
    void telnetToRawPortIsRefused();

private:
    void startSer2net();
    void stopSer2net();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PtyPair> m_rawPty;
    std::unique_ptr<PtyPair> m_telnetPty;
    std::unique_ptr<Ser2netServer> m_ser2net;
    QString m_ini;
};

void TestSer2net::initTestCase() {
    if (Ser2netServer::program().isEmpty())
        QSKIP("ser2net is not installed: install the Debian package ser2net (make deps does)");
}

void TestSer2net::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_rawPty = std::make_unique<PtyPair>();
    m_telnetPty = std::make_unique<PtyPair>();
    QVERIFY(m_rawPty->isValid() && m_telnetPty->isValid());
    startSer2net();
}

void TestSer2net::cleanup() {
    stopSer2net();
    m_rawPty.reset();
    m_telnetPty.reset();
    m_dir.reset();
}

// One raw and one Telnet port with serial port control, each with its own
// pty as the device.
void TestSer2net::startSer2net() {
    m_ser2net = std::make_unique<Ser2netServer>();
    const quint16 rawTcp = m_ser2net->add(Ser2netServer::Mode::Raw, m_rawPty->slavePath());
    const quint16 telnetTcp =
        m_ser2net->add(Ser2netServer::Mode::Rfc2217, m_telnetPty->slavePath());
    QVERIFY(rawTcp != 0 && telnetTcp != 0);
    const QString failure = m_ser2net->start(m_dir->path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    m_ini = m_dir->filePath("tarvelink.ini");
    QFile ini(m_ini);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Ports]\n1=socket://127.0.0.1:%1\n2=rfc2217://127.0.0.1:%2\n"
                             "3=rfc2217://127.0.0.1:%1\n")
                  .arg(rawTcp)
                  .arg(telnetTcp)
                  .toUtf8());
    ini.close();
}

void TestSer2net::stopSer2net() {
    m_ser2net.reset();
}

// The raw port passes bytes untouched; its line settings stay with ser2net.
void TestSer2net::rawBothWays() {
    MSComm comm(m_ini);
    Receiver receiver(comm);
    comm.setCommPort(RawPort);
    comm.setSettings("19200,n,8,1");
    comm.setPortOpen(true);

    const QByteArray bytes = EveryByteValue();
    comm.output(bytes);
    QCOMPARE(ReadDevice(*m_rawPty, bytes.size()).toHex(' '), bytes.toHex(' '));
    QVERIFY(m_rawPty->write(bytes));
    QTRY_COMPARE(receiver.bytes.toHex(' '), bytes.toHex(' '));
    QCOMPARE(ReadTtyLine(m_rawPty->slaveFd()).baudRate, 9600);
}

// Every byte value, and a block long enough that IAC pairs and commands
// fall across TCP segments, arrive exactly in both directions.
void TestSer2net::telnetBothWays() {
    MSComm comm(m_ini);
    Receiver receiver(comm);
    comm.setCommPort(TelnetPort);
    comm.setSettings("115200,n,8,1");
    comm.setPortOpen(true);
    QVERIFY(comm.portOpen());

    const QByteArray bytes = EveryByteValue();
    comm.output(bytes);
    QCOMPARE(ReadDevice(*m_telnetPty, bytes.size()).toHex(' '), bytes.toHex(' '));
    QVERIFY(m_telnetPty->write(bytes));
    QTRY_COMPARE(receiver.bytes.toHex(' '), bytes.toHex(' '));

    const QByteArray block = RandomBlock(200 * 1024);
    receiver.bytes.clear();
    comm.output(block);
    QVERIFY(ReadDevice(*m_telnetPty, block.size()) == block);
    QVERIFY(m_telnetPty->write(block));
    QTRY_VERIFY_WITH_TIMEOUT(receiver.bytes.size() >= block.size(), 10000);
    QVERIFY(receiver.bytes == block);
    QCOMPARE(comm.inBufferCount(), 0);
}

void TestSer2net::telnetLineSettingsReachDevice_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("stopBits");
    QTest::newRow("19200,n,8,1") << "19200,n,8,1" << 19200 << 1;
    QTest::newRow("two stop bits") << "115200,N,8,2" << 115200 << 2;
    QTest::newRow("custom rate") << "250000,n,8,1" << 250000 << 1;
    // ser2net leaves 1.5 stop bits unanswered; the opening must not wait
    // for that answer. 0: the stop bits are not compared.
    QTest::newRow("1.5 stop bits") << "1200,n,8,1.5" << 1200 << 0;
}

// ser2net opens the device at 9600 baud when a client comes; the rate the
// program asked for must be in effect once the opening returns. ptys take
// only 8 data bits without parity, so other widths are not tried here.
void TestSer2net::telnetLineSettingsReachDevice() {
    QFETCH(QString, settings);
    QFETCH(int, baud);
    QFETCH(int, stopBits);
    MSComm comm(m_ini);
    comm.setCommPort(TelnetPort);
    comm.setSettings(settings);
    comm.setPortOpen(true);
    const TtyLine line = ReadTtyLine(m_telnetPty->slaveFd());
    QVERIFY(line.valid);
    QCOMPARE(line.baudRate, baud);
    if (stopBits != 0)
        QCOMPARE(line.stopBits, stopBits);
    QCOMPARE(line.dataBits, 8);
    QCOMPARE(line.parity, 'n');
}

void TestSer2net::telnetSettingsChangeReachesDevice() {
    MSComm comm(m_ini);
    Receiver receiver(comm);
    comm.setCommPort(TelnetPort);
    comm.setSettings("19200,n,8,1");
    comm.setPortOpen(true);
    QCOMPARE(ReadTtyLine(m_telnetPty->slaveFd()).baudRate, 19200);
    comm.setSettings("38400,n,8,2");
    const TtyLine line = ReadTtyLine(m_telnetPty->slaveFd());
    QCOMPARE(line.baudRate, 38400);
    QCOMPARE(line.stopBits, 2);
    // The port keeps working after the change.
    QVERIFY(m_telnetPty->write("\xFF still here"));
    QTRY_COMPARE(receiver.bytes, QByteArray("\xFF still here"));
}

void TestSer2net::farEndClosing_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("serverEnds");
    QTest::newRow("raw, ser2net ends") << int(RawPort) << true;
    QTest::newRow("raw, device side closes") << int(RawPort) << false;
    QTest::newRow("telnet, ser2net ends") << int(TelnetPort) << true;
    QTest::newRow("telnet, device side closes") << int(TelnetPort) << false;
}

// The port closes at once, DeviceLost comes once, bytes that came before
// are still delivered, and nothing spins afterwards.
void TestSer2net::farEndClosing() {
    QFETCH(int, port);
    QFETCH(bool, serverEnds);
    PtyPair &pty = port == RawPort ? *m_rawPty : *m_telnetPty;
    MSComm comm(m_ini);
    Receiver receiver(comm);
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    comm.setCommPort(qint16(port));
    comm.setPortOpen(true);
    QVERIFY(pty.write("before\xFF"));
    QTRY_COMPARE(receiver.bytes, QByteArray("before\xFF"));

    if (serverEnds)
        stopSer2net();
    else
        pty.closeMaster();
    QVERIFY(lost.wait());
    QVERIFY(!comm.portOpen());
    QVERIFY(!lost.at(0).at(0).toString().isEmpty());
    QVERIFY_THROWS_EXCEPTION(Error, comm.output(QByteArray("x")));

    const double cpuBefore = ProcessCpuSeconds();
    QVERIFY(!lost.wait(300));
    const double cpuUsed = ProcessCpuSeconds() - cpuBefore;
    QCOMPARE(lost.count(), 1);
    QVERIFY2(cpuUsed < 0.15, qPrintable(QString("%1 s CPU while idle").arg(cpuUsed)));
}

// A raw port never answers the Telnet offer; the opening fails with a
// message saying so instead of passing the settings off as applied.
void TestSer2net::telnetToRawPortIsRefused() {
    MSComm comm(m_ini);
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    comm.setCommPort(TelnetToRawPort);
    try {
        comm.setPortOpen(true);
        QFAIL("opened a raw port as a Telnet one");
    } catch (const Error &e) {
        QVERIFY2(e.description().contains("serial port control"), qPrintable(e.description()));
    }
    QVERIFY(!comm.portOpen());
    QVERIFY(!lost.wait(100));
}

QTEST_GUILESS_MAIN(TestSer2net)
#include "tst_ser2net.moc"
