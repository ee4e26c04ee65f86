/*
 * Runs transfer sessions against the lrzsz programs rx, rb, sx and sb over a pseudo-terminal and
 * compares what lands on disk with what was sent. The init slot builds a fresh directory, pty
 * pair, open port and peer for each data row, and cleanup takes them down again. A test writes its
 * files, starts the lrzsz side, then hands a session from Sending or Receiving to Run, which waits
 * for the Finished signal. Results are checked twice: in the TransferResult the session reports
 * and in the files themselves.
 */
#include "lrzszfiles.h"
#include "platform/serial/mscomm.h"
#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"
#include "transfer/receiveengine.h"
#include "transfer/sendengine.h"
#include "transfer/transfersession.h"
#include "transfer/xmodemframe.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

using namespace Tarvelink;

// The data columns and QFETCH need these as metatypes, and Run unpacks a TransferResult from the
// QVariant the signal spy stores.
Q_DECLARE_METATYPE(TransferProtocol)
Q_DECLARE_METATYPE(TransferResult)

class TestLrzsz : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filesBothWays_data();
    void filesBothWays();
    void batchOfThree_data();
    void batchOfThree();
    void flippedByteIsSentAgain_data();
    void flippedByteIsSentAgain();
    void cancelFromEitherSide_data();
    void cancelFromEitherSide();

private:
    QString WriteFile(const QString &name, const QByteArray &bytes);
    std::unique_ptr<TransferSession> Sending(TransferProtocol protocol, const QStringList &paths);
    std::unique_ptr<TransferSession> Receiving(TransferProtocol protocol, const QString &target);
    TransferResult Run(TransferSession &session,
                       const std::function<void(TransferSession &)> &onProgress = {});
    void WaitForPeer();

    // Declared in the order init builds them, since each later one leans on an earlier one.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<MSComm> m_comm;
    std::unique_ptr<PtyPeer> m_peer;
    QString m_in;  // what lrzsz receives into
    QString m_out; // what the session receives into
};

void TestLrzsz::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    const QString ini = m_dir->filePath("tarvelink.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Maps port number 1 to the pty's slave end, which is what setCommPort(1) then selects. The
    // file must be closed before MSComm is given its path, or the buffered text may not be on disk
    // yet.
    file.write("[Ports]\n1=" + m_pty->slavePath().toUtf8() + "\n");
    file.close();
    m_comm = std::make_unique<MSComm>(ini);
    m_comm->setCommPort(1);
    m_comm->setSettings("115200,n,8,1");
    m_comm->setPortOpen(true);
    m_peer = std::make_unique<PtyPeer>(*m_pty);
    m_in = m_dir->filePath("lrzsz");
    m_out = m_dir->filePath("ours");
    QVERIFY(QDir().mkpath(m_in));
    QVERIFY(QDir().mkpath(m_out));
}

// Goes in reverse order of init: the peer and the port sit on the pty pair, so they go before it,
// and the directory with the ini and the transferred files goes last. Resetting an empty pointer
// does nothing, so this also works after an init that stopped early.
void TestLrzsz::cleanup() {
    m_peer.reset();
    m_comm.reset();
    m_pty.reset();
    m_dir.reset();
}

// The QFile closes on return, so the bytes are flushed before a peer or session opens the path.
QString TestLrzsz::WriteFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

std::unique_ptr<TransferSession> TestLrzsz::Sending(TransferProtocol protocol,
                                                    const QStringList &paths) {
    return std::make_unique<TransferSession>(
        *m_comm, std::make_unique<SendEngine>(protocol, std::make_unique<DiskSendSource>(paths),
                                              LrzszTimings()));
}

// The target is a folder for YMODEM, whose headers bring the file names, and a full file path for
// the XMODEM kinds, which carry no name.
std::unique_ptr<TransferSession> TestLrzsz::Receiving(TransferProtocol protocol,
                                                      const QString &target) {
    std::unique_ptr<ReceiveSink> sink;
    if (protocol == TransferProtocol::YMODEM)
        sink = std::make_unique<FolderReceiveSink>(target);
    else
        sink = std::make_unique<PathReceiveSink>(target);
    return std::make_unique<TransferSession>(
        *m_comm, std::make_unique<ReceiveEngine>(protocol, std::move(sink), LrzszTimings()));
}

TransferResult TestLrzsz::Run(TransferSession &session,
                              const std::function<void(TransferSession &)> &onProgress) {
    // The spy must exist before Start, as a transfer may end inside that call. For the same reason
    // the list is checked before waiting: wait() looks for a further signal and would sit out its
    // 60 s if the only one had already come.
    QSignalSpy finished(&session, &TransferSession::Finished);
    if (onProgress)
        connect(&session, &TransferSession::Progress, this, [&] { onProgress(session); });
    session.Start();
    if (finished.isEmpty() && !finished.wait(60000))
        return TransferResult{TransferResult::Outcome::Failed, "no end", {}, 0, 0, false};
    return finished.at(0).at(0).value<TransferResult>();
}

void TestLrzsz::WaitForPeer() {
    QVERIFY2(m_peer->waitForFinished(30000), "lrzsz did not end");
}

void TestLrzsz::filesBothWays_data() {
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<int>("size");
    for (const TransferProtocol p :
         {TransferProtocol::XMODEM, TransferProtocol::XMODEM1K, TransferProtocol::YMODEM}) {
        for (const bool sending : {true, false}) {
            // Sizes lie around the edges of the 128 and 1024 byte blocks, with an empty file at
            // the start. The 300000 bytes make 293 long blocks or 2344 short ones, so the one-byte
            // block number wraps past 255 in either case.
            for (const int size : {0, 1, 127, 128, 1024, 1025, 300000})
                QTest::addRow("%s %s %d", qPrintable(ProtocolKey(p)),
                              sending ? "to lrzsz" : "from lrzsz", size)
                    << p << sending << size;
        }
    }
}

// rx asks for checksums, rx -c for CRC; sx -k and sb send long blocks.
void TestLrzsz::filesBothWays() {
    QFETCH(TransferProtocol, protocol);
    QFETCH(bool, sending);
    QFETCH(int, size);
    const QByteArray file = Pattern(size, quint32(size));
    const QString path = WriteFile("f.bin", file);
    const bool batch = protocol == TransferProtocol::YMODEM;
    TransferResult result;
    QString arrived;
    if (sending) {
        arrived = m_in + "/f.bin";
        if (batch)
            m_peer->start("rb", {"-q"}, m_in);
        else if (protocol == TransferProtocol::XMODEM)
            m_peer->start("rx", {"-q", "f.bin"}, m_in);
        else
            m_peer->start("rx", {"-q", "-c", "f.bin"}, m_in);
        // The temporary session lives to the end of this full expression, so it outlasts Run's
        // wait.
        result = Run(*Sending(protocol, {path}));
    } else {
        // The name got.bin differs from the sent f.bin, so the check of result.files shows that an
        // XMODEM name comes from the target path.
        arrived = batch ? m_out + "/f.bin" : m_out + "/got.bin";
        if (batch)
            m_peer->start("sb", {"-q", path});
        else if (protocol == TransferProtocol::XMODEM)
            m_peer->start("sx", {"-q", path});
        else
            m_peer->start("sx", {"-q", "-k", path});
        result = Run(*Receiving(protocol, batch ? m_out : arrived));
    }
    QCOMPARE(result.reason, QString());
    QCOMPARE(result.outcome, TransferResult::Outcome::Done);
    // lrzsz lingers a second or more before it ends; its file is whole
    // before that.
    const int block = sending || protocol == TransferProtocol::XMODEM ? 128 : 1024;
    // A YMODEM header gives the length, so the copy must match exactly. XMODEM gives none and the
    // fill of the last block stays in the file, so the block size goes into the comparison. The
    // file is read anew on each try, since lrzsz may still be writing it.
    const auto whole = [&] {
        const QByteArray received = ReadAll(arrived);
        return batch ? received == file : PaddedCopy(received, file, block);
    };
    QTRY_VERIFY2(whole(), qPrintable(QString("%1 bytes arrived").arg(ReadAll(arrived).size())));
    if (batch)
        QCOMPARE(result.bytes, qint64(size));
    QCOMPARE(result.files, QStringList{QFileInfo(arrived).fileName()});
}

void TestLrzsz::batchOfThree_data() {
    QTest::addColumn<bool>("sending");
    QTest::newRow("to rb") << true;
    QTest::newRow("from sb") << false;
}

void TestLrzsz::batchOfThree() {
    QFETCH(bool, sending);
    const QList<QPair<QString, QByteArray>> files = {
        {"one.bin", Pattern(70000, 1)}, {"two.txt", QByteArray()}, {"three", Pattern(1025, 3)}};
    QStringList paths;
    for (const auto &[name, bytes] : files)
        paths << WriteFile(name, bytes);
    // A file of the same name already there is kept; the new one takes the
    // next free name.
    const QString before = m_out + "/one.bin";
    QFile old(before);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    TransferResult result;
    if (sending) {
        m_peer->start("rb", {"-q"}, m_in);
        result = Run(*Sending(TransferProtocol::YMODEM, paths));
    } else {
        m_peer->start("sb", QStringList{"-q", "-k"} + paths);
        result = Run(*Receiving(TransferProtocol::YMODEM, m_out));
    }
    QCOMPARE(result.reason, QString());
    // 70000 + 0 + 1025 bytes: the empty file adds nothing but must still be listed in
    // result.files.
    QCOMPARE(result.bytes, qint64(71025));
    const QString folder = sending ? m_in : m_out;
    // The older one.bin lies in m_out, so the name is taken only when this side receives; rb
    // writes into m_in, where it is free.
    const QStringList names = {sending ? "one.bin" : "one.bin.1", "two.txt", "three"};
    QCOMPARE(result.files, names);
    for (int i = 0; i < 3; ++i)
        QTRY_VERIFY2(ReadAll(folder + "/" + names[i]) == files[i].second, qPrintable(names[i]));
    QCOMPARE(ReadAll(before), QByteArray("older"));
}

void TestLrzsz::flippedByteIsSentAgain_data() {
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<bool>("sending");
    for (const TransferProtocol p : {TransferProtocol::XMODEM, TransferProtocol::YMODEM}) {
        QTest::addRow("%s to lrzsz", qPrintable(ProtocolKey(p))) << p << true;
        QTest::addRow("%s from lrzsz", qPrintable(ProtocolKey(p))) << p << false;
    }
}

// A proxy on the line flips one bit of one block's data: the receiver asks
// for the block again and the file arrives whole.
void TestLrzsz::flippedByteIsSentAgain() {
    QFETCH(TransferProtocol, protocol);
    QFETCH(bool, sending);
    const QByteArray file = Pattern(20000, 7);
    const QString path = WriteFile("f.bin", file);
    const bool batch = protocol == TransferProtocol::YMODEM;
    // Well inside the third data block, whatever its size.
    const qint64 target = (batch ? 133 : 0) + 2 * 1029 + 60;
    // Counts the bytes that have passed flip, as chunks come in any size: with 2000 seen, a target
    // of 2118 is index 118 of the next chunk. The target is 133 + 2 * 1029 + 60 = 2251 for YMODEM,
    // past the header block and two long ones, and 2118 for XMODEM. In 133-byte blocks 2118 is 15
    // * 133 + 123, still within the data at offsets 3 to 130. The offset is passed once, so the
    // repeated block goes through unchanged.
    qint64 seen = 0;
    QByteArray answers;
    const auto flip = [&](QByteArray &bytes) {
        if (target >= seen && target < seen + bytes.size())
            bytes[target - seen] = char(bytes[target - seen] ^ 0x04);
        seen += bytes.size();
    };
    // Keeps the receiver's replies so that the NAKs can be counted. A YMODEM receive needs two,
    // one for the block and one for the first EOT, or the routine NAK alone would satisfy the
    // check.
    const auto record = [&](QByteArray &bytes) { answers += bytes; };
    const QString arrived = sending ? m_in + "/f.bin" : m_out + "/f.bin";
    TransferResult result;
    if (sending) {
        m_peer->toProgram = flip;
        m_peer->toPty = record;
        if (batch)
            m_peer->start("rb", {"-q"}, m_in);
        else
            m_peer->start("rx", {"-q", "-c", "f.bin"}, m_in);
        result = Run(*Sending(protocol, {path}));
    } else {
        m_peer->toPty = flip;
        m_peer->toProgram = record;
        m_peer->start(batch ? "sb" : "sx", {"-q", path});
        result = Run(*Receiving(protocol, batch ? m_out : arrived));
    }
    QCOMPARE(result.reason, QString());
    // Shows that the stream reached the target, so the flip did take place.
    QVERIFY(seen > target);
    // The damaged block was refused, beside the NAK this end gives the first
    // EOT of a YMODEM file.
    QVERIFY2(answers.count(Xmodem::NAK) >= (batch && !sending ? 2 : 1),
             answers.toHex().constData());
    const auto whole = [&] {
        const QByteArray received = ReadAll(arrived);
        return batch ? received == file : PaddedCopy(received, file, 1024);
    };
    QTRY_VERIFY(whole());
}

void TestLrzsz::cancelFromEitherSide_data() {
    QTest::addColumn<bool>("sending");
    QTest::addColumn<bool>("weCancel");
    QTest::newRow("we cancel sending") << true << true;
    QTest::newRow("we cancel receiving") << false << true;
    QTest::newRow("rb cancels") << true << false;
    QTest::newRow("sb cancels") << false << false;
}

// Cancel ends at once with the cancel sequence, and lrzsz stops on it; an
// interrupted lrzsz sends its own, and the transfer ends with its reason.
// A file received halfway leaves nothing behind.
void TestLrzsz::cancelFromEitherSide() {
    QFETCH(bool, sending);
    QFETCH(bool, weCancel);
    // 4 MiB, large enough that the first Progress comes long before the end.
    const QString path = WriteFile("big.bin", Pattern(4 << 20, 9));
    std::unique_ptr<TransferSession> session;
    if (sending) {
        m_peer->start("rb", {"-q"}, m_in);
        session = Sending(TransferProtocol::YMODEM, {path});
    } else {
        m_peer->start("sb", {"-q", path});
        session = Receiving(TransferProtocol::YMODEM, m_out);
    }
    bool done = false;
    const TransferResult result = Run(*session, [&](TransferSession &s) {
        // Progress can be signalled again before the transfer ends; the cancel or the signal is to
        // go out once.
        if (done)
            return;
        done = true;
        if (weCancel)
            s.Cancel();
        else
            ::kill(pid_t(m_peer->process().processId()), SIGINT);
    });
    // The exit status and code mean something only once the process has ended. Dying from the
    // signal and exiting with a nonzero code both count as stopped.
    WaitForPeer();
    QVERIFY(m_peer->process().exitStatus() != QProcess::NormalExit ||
            m_peer->process().exitCode() != 0);
    if (weCancel) {
        QCOMPARE(result.outcome, TransferResult::Outcome::Cancelled);
    } else {
        QCOMPARE(result.outcome, TransferResult::Outcome::Failed);
        QCOMPARE(result.reason, sending ? QString("The receiver cancelled the transfer.")
                                        : QString("The sender cancelled the transfer."));
    }
    QVERIFY(result.files.isEmpty());
    // Hidden files are listed too, so a partial file under a dot name would be noticed.
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Provides a QCoreApplication, whose event loop the spies and retries need, without a display.
QTEST_GUILESS_MAIN(TestLrzsz)
#include "tst_lrzsz.moc"
