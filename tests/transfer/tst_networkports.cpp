/*
 * Repeats lrzsz transfers with a ser2net server between the session and the pty, so that the port
 * is a network connection, raw or Telnet with port control. Open builds the whole chain for the
 * mode of the current data row, and Run drives one engine over it to its end. One test sends data
 * rich in bytes that Telnet treats specially and compares the files; the other stops the server in
 * mid-transfer and checks how the loss is reported. The tests call Open themselves, so they must
 * look for its failure before using the members it sets.
 */
#include "lrzszfiles.h"
#include "platform/serial/mscomm.h"
#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"
#include "tests/support/ser2netserver.h"
#include "transfer/receiveengine.h"
#include "transfer/sendengine.h"
#include "transfer/transfersession.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Tarvelink;

Q_DECLARE_METATYPE(TransferProtocol)
Q_DECLARE_METATYPE(Ser2netServer::Mode)
Q_DECLARE_METATYPE(TransferResult)

namespace {

// Half of it 0xFF, alone and in runs: over Telnet every one is doubled on
// the way out and must be halved again on the way in.
QByteArray ManyFFs() {
    QByteArray bytes = Pattern(3000, 255);
    // Overwrites the even offsets, 1500 of the 3000, which leaves pattern bytes between them. The
    // 300 appended below make the long run, for 3300 bytes in total.
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        bytes[i] = char(0xFF);
    return bytes + QByteArray(300, char(0xFF));
}

// Every byte value, then what a Telnet layer might take for its own: CR
// before NUL and LF, and whole commands and subnegotiations.
QByteArray EveryByteValue() {
    QByteArray bytes;
    // Two rounds place 0xFF directly before 0x00 where the first ends and the second begins, a
    // pair that a single round would not contain.
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    }
    return bytes + QByteArray::fromHex("0d000d0a0dfffb00fffd01fffa2c0100fff0fff4ff0d");
}

} // namespace

// lrzsz's ends behind ser2net: a pty as the device, reached through a raw
// TCP port (socket://) or a Telnet one with serial port control
// (rfc2217://).
class TestNetworkPorts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void filesArriveWhole_data();
    void filesArriveWhole();
    void serverEndingEndsTheTransfer_data();
    void serverEndingEndsTheTransfer();

private:
    void Open(Ser2netServer::Mode mode);
    QString WriteFile(const QString &name, const QByteArray &bytes);
    TransferResult Run(std::unique_ptr<TransferEngine> engine,
                       const std::function<void()> &onProgress = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<Ser2netServer> m_ser2net;
    std::unique_ptr<MSComm> m_comm;
    std::unique_ptr<PtyPeer> m_peer;
};

// A skip in initTestCase skips the test functions of the whole class, so a machine without ser2net
// reports no failures.
void TestNetworkPorts::initTestCase() {
    if (Ser2netServer::program().isEmpty())
        QSKIP("ser2net is not installed: install the Debian package ser2net (make deps does)");
}

// The port closes before the server stops, so an ordinary teardown does not look like a lost
// device, and the pty outlives both the server and the peer that use it. Pointers that Open never
// set are simply null here.
void TestNetworkPorts::cleanup() {
    m_peer.reset();
    m_comm.reset();
    m_ser2net.reset();
    m_pty.reset();
    m_dir.reset();
}

// The order matters: the server needs the pty's slave path, the ini needs the port number that
// add() returns, and the server must be running before the port is opened. A QVERIFY that fails in
// here returns from Open alone, not from the test that called it.
void TestNetworkPorts::Open(Ser2netServer::Mode mode) {
    m_dir = std::make_unique<QTemporaryDir>();
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    m_ser2net = std::make_unique<Ser2netServer>();
    const quint16 port = m_ser2net->add(mode, m_pty->slavePath());
    QVERIFY(port != 0);
    const QString failure = m_ser2net->start(m_dir->path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString scheme = mode == Ser2netServer::Mode::Raw ? "socket" : "rfc2217";
    const QString ini = m_dir->filePath("tarvelink.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Port 1 is a URL here instead of a device path; the MSComm calls that follow are the same as
    // for a local port.
    file.write(QStringLiteral("[Ports]\n1=%1://127.0.0.1:%2\n").arg(scheme).arg(port).toUtf8());
    file.close();
    m_comm = std::make_unique<MSComm>(ini);
    m_comm->setCommPort(1);
    m_comm->setSettings("115200,n,8,1");
    m_comm->setPortOpen(true);
    // Checked here so that a connection that did not come up is told apart from a transfer that
    // fails later.
    QVERIFY(m_comm->portOpen());
    m_peer = std::make_unique<PtyPeer>(*m_pty);
    for (const char *folder : {"lrzsz", "ours"})
        QVERIFY(QDir().mkpath(m_dir->filePath(folder)));
}

QString TestNetworkPorts::WriteFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Takes the engine over and keeps the session local, so the session is gone before cleanup
// destroys the port it refers to. The result is copied out of the spy before both go. A transfer
// without an end within 60 s comes back as Failed with the reason "no end", which the callers'
// checks then show.
TransferResult TestNetworkPorts::Run(std::unique_ptr<TransferEngine> engine,
                                     const std::function<void()> &onProgress) {
    TransferSession session(*m_comm, std::move(engine));
    QSignalSpy finished(&session, &TransferSession::Finished);
    if (onProgress)
        connect(&session, &TransferSession::Progress, this, onProgress);
    session.Start();
    if (finished.isEmpty() && !finished.wait(60000))
        return TransferResult{TransferResult::Outcome::Failed, "no end", {}, 0, 0, false};
    return finished.at(0).at(0).value<TransferResult>();
}

void TestNetworkPorts::filesArriveWhole_data() {
    QTest::addColumn<Ser2netServer::Mode>("mode");
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<bool>("sending");
    for (const auto mode : {Ser2netServer::Mode::Raw, Ser2netServer::Mode::Rfc2217}) {
        const char *form = mode == Ser2netServer::Mode::Raw ? "socket" : "rfc2217";
        for (const TransferProtocol p : {TransferProtocol::YMODEM, TransferProtocol::XMODEM1K}) {
            QTest::addRow("%s %s to lrzsz", form, qPrintable(ProtocolKey(p))) << mode << p << true;
            QTest::addRow("%s %s from lrzsz", form, qPrintable(ProtocolKey(p)))
                << mode << p << false;
        }
    }
}

// YMODEM carries both files as one batch, XMODEM-1K the one of many 0xFF;
// each arrives byte for byte (XMODEM's with its fill of SUB).
void TestNetworkPorts::filesArriveWhole() {
    QFETCH(Ser2netServer::Mode, mode);
    QFETCH(TransferProtocol, protocol);
    QFETCH(bool, sending);
    Open(mode);
    // Open's QVERIFYs cannot end this function, and going on would use a peer or port that may not
    // exist.
    if (QTest::currentTestFailed())
        return;
    const bool batch = protocol == TransferProtocol::YMODEM;
    QList<QPair<QString, QByteArray>> files = {{"ff.bin", ManyFFs()}};
    if (batch)
        files.append({"every.bin", EveryByteValue()});
    QStringList paths;
    for (const auto &[name, bytes] : files)
        paths << WriteFile(name, bytes);
    const QString lrzsz = m_dir->filePath("lrzsz");
    const QString ours = m_dir->filePath("ours");
    // Names the first file only; the folder for the batch is taken from this path further down.
    QString arrived = (sending ? lrzsz : ours) + "/ff.bin";
    TransferResult result;
    if (sending) {
        if (batch)
            m_peer->start("rb", {"-q"}, lrzsz);
        else
            m_peer->start("rx", {"-q", "-c", "ff.bin"}, lrzsz);
        result = Run(std::make_unique<SendEngine>(protocol, std::make_unique<DiskSendSource>(paths),
                                                  LrzszTimings()));
    } else {
        if (batch) {
            // The paths follow the options, in the order of the files list, which is the order of
            // the batch.
            m_peer->start("sb", QStringList{"-q", "-k"} + paths);
            result = Run(std::make_unique<ReceiveEngine>(
                protocol, std::make_unique<FolderReceiveSink>(ours), LrzszTimings()));
        } else {
            m_peer->start("sx", {"-q", "-k", paths[0]});
            result = Run(std::make_unique<ReceiveEngine>(
                protocol, std::make_unique<PathReceiveSink>(arrived), LrzszTimings()));
        }
    }
    QCOMPARE(result.reason, QString());
    QCOMPARE(result.outcome, TransferResult::Outcome::Done);
    const QString folder = QFileInfo(arrived).path();
    if (batch) {
        // With both files that is 3300 + 534 = 3834 bytes. A 0xFF left doubled or a byte swallowed
        // on the way would show in the comparison of contents below.
        QCOMPARE(result.bytes, qint64(files[0].second.size() + files[1].second.size()));
        for (const auto &[name, bytes] : files)
            QTRY_VERIFY2(ReadAll(folder + "/" + name) == bytes, qPrintable(name));
    } else {
        // lrzsz lingers a second or more before it ends; its file is whole
        // before that.
        QTRY_VERIFY2(PaddedCopy(ReadAll(arrived), files[0].second, 1024),
                     qPrintable(QString("%1 bytes arrived").arg(ReadAll(arrived).size())));
    }
}

void TestNetworkPorts::serverEndingEndsTheTransfer_data() {
    QTest::addColumn<Ser2netServer::Mode>("mode");
    QTest::addColumn<bool>("sending");
    for (const auto mode : {Ser2netServer::Mode::Raw, Ser2netServer::Mode::Rfc2217}) {
        const char *form = mode == Ser2netServer::Mode::Raw ? "socket" : "rfc2217";
        QTest::addRow("%s sending", form) << mode << true;
        QTest::addRow("%s receiving", form) << mode << false;
    }
}

// The far end goes away halfway: the transfer fails at once on the port's
// own failure, which the port has told already, and a file received in part
// leaves nothing behind.
void TestNetworkPorts::serverEndingEndsTheTransfer() {
    QFETCH(Ser2netServer::Mode, mode);
    QFETCH(bool, sending);
    Open(mode);
    if (QTest::currentTestFailed())
        return;
    // 4 MiB, so that much is still to come when the first Progress stops the server.
    const QString path = WriteFile("big.bin", Pattern(4 << 20, 4));
    const QString ours = m_dir->filePath("ours");
    if (sending)
        m_peer->start("rb", {"-q"}, m_dir->filePath("lrzsz"));
    else
        m_peer->start("sb", {"-q", path});
    // Set up before the transfer starts, as the loss happens while Run is waiting.
    QSignalSpy lost(m_comm.get(), &MSComm::DeviceLost);
    std::unique_ptr<TransferEngine> engine;
    if (sending)
        engine = std::make_unique<SendEngine>(TransferProtocol::YMODEM,
                                              std::make_unique<DiskSendSource>(QStringList{path}),
                                              LrzszTimings());
    else
        engine = std::make_unique<ReceiveEngine>(
            TransferProtocol::YMODEM, std::make_unique<FolderReceiveSink>(ours), LrzszTimings());
    // This runs at each Progress, so stop() may be called again if another one comes before the
    // transfer ends.
    const TransferResult result = Run(std::move(engine), [&] { m_ser2net->stop(); });
    // Exactly one: the loss is signalled by the port, and the session's failure must not cause a
    // second signal.
    QCOMPARE(lost.count(), 1);
    QCOMPARE(result.outcome, TransferResult::Outcome::Failed);
    // Sets this failure apart from one in the protocol, such as a cancel by the far end, where the
    // port itself still works.
    QVERIFY(result.portFailed);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(result.files.isEmpty());
    // The test never closes the port, so it must have closed on the loss.
    QVERIFY(!m_comm->portOpen());
    // Includes hidden files, so a partial file under a dot name counts as left behind.
    QCOMPARE(QDir(ours).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestNetworkPorts)
#include "tst_networkports.moc"
