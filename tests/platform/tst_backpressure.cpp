#include "platform/serial/mscomm.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/memoryuse.h"
#include "tests/support/ptypair.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;

namespace {

QByteArray Hex(const char *hex) {
    return QByteArray::fromHex(hex);
}

// Bytes without 0xFF, so the Telnet escaping leaves them as they are.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

// Reads until the bytes heard so far contain awaited; false when the
// connection ends first.
bool Await(int peer, QByteArray &heard, const QByteArray &awaited) {
    char buffer[4096];
    while (!heard.contains(awaited)) {
        pollfd p{peer, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        const ssize_t n = ::read(peer, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        heard.append(buffer, n);
    }
    return true;
}

// Agrees to serial port control and confirms 9600 baud.
bool Handshake(int peer) {
    QByteArray heard;
    return Await(peer, heard, Hex("fffb2c")) && SendAll(peer, Hex("fffd2c")) &&
           Await(peer, heard, Hex("fffa2c0100002580fff0")) &&
           SendAll(peer, Hex("fffa2c6500002580fff0"));
}

QString WriteIni(const QTemporaryDir &dir, const QString &device) {
    const QString path = dir.filePath(QStringLiteral("tarvelink.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("[Ports]\n1=" + device.toUtf8() + "\n");
    return path;
}

enum class Peer { Socket, Rfc2217, Device };

} // namespace

Q_DECLARE_METATYPE(Peer)

class TestBackpressure : public QObject {
    Q_OBJECT
private slots:
    void unreadBytesStopAtTheLimit_data();
    void unreadBytesStopAtTheLimit();
    void hostileServerCannotGrowMemory_data();
    void hostileServerCannotGrowMemory();
};

void TestBackpressure::unreadBytesStopAtTheLimit_data() {
    QTest::addColumn<Peer>("peer");
    QTest::newRow("socket://") << Peer::Socket;
    QTest::newRow("rfc2217://") << Peer::Rfc2217;
    QTest::newRow("device") << Peer::Device;
}

// A peer sends far more than the limit while nothing is taken: the buffer
// stops at the limit (the peer waits in TCP or the tty), OnComm keeps
// coming while it is full, and once read, every byte arrives in order.
void TestBackpressure::unreadBytesStopAtTheLimit() {
    QFETCH(Peer, peer);
    constexpr qint64 Limit = 256 * 1024;
    // A read may take one chunk beyond the limit.
    constexpr qint64 Slack = 64 * 1024;
    const QByteArray data = Pattern(16 * 1024 * 1024);
    PtyPair pty;
    std::unique_ptr<LoopbackServer> server;
    std::thread deviceWriter;
    QString device;
    if (peer == Peer::Device) {
        QVERIFY(pty.isValid());
        device = pty.slavePath();
    } else {
        const bool telnet = peer == Peer::Rfc2217;
        server = std::make_unique<LoopbackServer>([telnet, &data](int fd) {
            if (!telnet || Handshake(fd))
                SendAll(fd, data);
        });
        QVERIFY(server->port() != 0);
        device = QStringLiteral("%1://127.0.0.1:%2")
                     .arg(telnet ? "rfc2217" : "socket")
                     .arg(server->port());
    }
    QTemporaryDir dir;
    MSComm comm(WriteIni(dir, device));
    comm.setInBufferLimit(Limit);
    comm.setPortOpen(true);
    if (peer == Peer::Device)
        deviceWriter = std::thread([&pty, &data] { pty.write(data); });
    QSignalSpy onComm(&comm, &MSComm::OnComm);
    while (comm.inBufferCount() < Limit) {
        QVERIFY(onComm.wait(10000));
        QVERIFY2(comm.inBufferCount() <= Limit + Slack,
                 qPrintable(QString::number(comm.inBufferCount())));
    }
    // Once full, the notices come with no new byte.
    QVERIFY(onComm.wait(10000));
    const int full = comm.inBufferCount();
    QVERIFY2(full <= Limit + Slack, qPrintable(QString::number(full)));
    for (int notice = 0; notice < 3; ++notice) {
        QVERIFY(onComm.wait(10000));
        QCOMPARE(comm.inBufferCount(), full);
    }
    // Read as the terminal reads, inside OnComm: a peer that closes after
    // its last byte takes the port with it.
    QByteArray received = comm.input();
    connect(&comm, &MSComm::OnComm, this, [&] { received += comm.input(); });
    while (received.size() < data.size())
        QVERIFY(onComm.wait(10000));
    QVERIFY(received == data);
    comm.setPortOpen(false);
    if (deviceWriter.joinable())
        deviceWriter.join();
}

void TestBackpressure::hostileServerCannotGrowMemory_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("repeats WILL, WONT, DO, DONT 44, never reads") << 0;
    QTest::newRow("random WILL and DO, never reads") << 1;
    QTest::newRow("repeats WILL, WONT, DO, DONT 44, reads every reply") << 2;
}

// After the opening a server floods option negotiation. Its replies are
// held under a bound: a server that does not read them waits in TCP and
// is cut off with one notice; one that reads them is served at the pace
// it reads. Either way the memory of the client stays flat.
void TestBackpressure::hostileServerCannotGrowMemory() {
    QFETCH(int, kind);
    constexpr qsizetype Flood = 16 * 1024 * 1024;
    constexpr qint64 AllowedGrowthKiB = 5 * 1024;
    std::atomic<bool> stop = false;
    LoopbackServer server([kind, &stop](int fd) {
        if (!Handshake(fd))
            return;
        std::thread reader;
        if (kind == 2) {
            reader = std::thread([fd, &stop] {
                char buffer[65536];
                while (!stop) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 100) > 0 && ::read(fd, buffer, sizeof buffer) <= 0)
                        return;
                }
            });
        }
        QRandomGenerator random(44);
        QByteArray block;
        for (qsizetype sent = 0; sent < Flood && !stop; sent += block.size()) {
            block.clear();
            for (int i = 0; i < 4096; ++i) {
                const quint8 command = kind == 1 ? (random.bounded(2) ? 251 : 253) : 251 + i % 4;
                const quint8 option = kind == 1 ? quint8(random.bounded(256)) : 44;
                block += char(0xFF);
                block += char(command);
                block += char(option);
            }
            if (!SendAll(fd, block))
                break;
        }
        ::shutdown(fd, SHUT_RDWR);
        stop = true;
        if (reader.joinable())
            reader.join();
    });
    QVERIFY(server.port() != 0);
    QTemporaryDir dir;
    MSComm comm(WriteIni(dir, QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port())));
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    comm.setPortOpen(true);
    const bool peakReset = ResetPeakMemory();
    const qint64 before = StatusKiB("VmRSS");
    QVERIFY(lost.wait(60000));
    const qint64 after = StatusKiB(peakReset ? "VmHWM" : "VmRSS");
    stop = true;
    QCOMPARE(lost.count(), 1);
    QVERIFY(!comm.portOpen());
    QVERIFY2(!ResidentSizeIsMeaningful || after - before <= AllowedGrowthKiB,
             qPrintable(QStringLiteral("%1 KiB more").arg(after - before)));
    QVERIFY(!lost.wait(200));
}

QTEST_GUILESS_MAIN(TestBackpressure)
#include "tst_backpressure.moc"
