// A file of MB megabytes by YMODEM over a pty, both ways, against lrzsz:
// to rb, and from sb. Prints the time from start to the last ACK, the rate
// and whether the file arrived byte for byte.
//
//   build/transfer_bench [MB]        (10 by default)

#include "benchsupport.h"
#include "platform/serial/mscomm.h"
#include "tests/support/ptypair.h"
#include "tests/support/ptypeer.h"
#include "transfer/receiveengine.h"
#include "transfer/sendengine.h"
#include "transfer/transfersession.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

using namespace Tarvelink;

namespace {

// Times one pseudo-random file through a single open MSComm, first sent to rb and then received
// from sb, each as a PtyPeer on the same pty. Transfer runs a session to its Finished signal, and
// main compares the file on disk with the bytes still in memory. An unreadable file comes back
// empty here, so a missing copy shows up as a difference.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Run {
    double seconds = 0;
    bool done = false;
    QString reason;
};

Run Transfer(MSComm &comm, std::unique_ptr<TransferEngine> engine) {
    TransferSession session(comm, std::move(engine));
    // Attached before Start, so a session that finishes inside Start is still recorded.
    QSignalSpy finished(&session, &TransferSession::Finished);
    const double start = Bench::Now();
    session.Start();
    // wait() looks for a new signal and would sit out its full 120 s if Finished had already come.
    // On a timeout the result stays not done, with an empty reason.
    if (finished.isEmpty())
        finished.wait(120000);
    Run run;
    run.seconds = Bench::Now() - start;
    if (!finished.isEmpty()) {
        const auto result = finished.at(0).at(0).value<TransferResult>();
        run.done = result.outcome == TransferResult::Outcome::Done;
        run.reason = result.reason;
    }
    return run;
}

void Report(const char *what, const Run &run, qint64 bytes, bool exact) {
    // Rates are in units of 1000 bytes: 10485760 bytes in 2 s print as 5242.9 kB/s.
    std::printf("%-14s %6.2f s  %7.1f kB/s  %s%s\n", what, run.seconds,
                double(bytes) / run.seconds / 1000.0,
                run.done ? (exact ? "byte-exact" : "DIFFERS") : "FAILED: ",
                run.done ? "" : qPrintable(run.reason));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10;
    QTemporaryDir dir;
    QByteArray file(megabytes << 20, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so timings compare like with like.
    QRandomGenerator random(1);
    for (char &c : file)
        c = char(random.bounded(256));
    const QString path = dir.filePath("image.bin");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return 1;
    // Flushes the buffered bytes, as both transfers read the file again by its path.
    out.close();
    // Both copies are named image.bin like the source, so each direction needs a folder of its
    // own.
    QDir().mkpath(dir.filePath("rb"));
    QDir().mkpath(dir.filePath("ours"));

    PtyPair pty;
    QFile ini(dir.filePath("tarvelink.ini"));
    if (!pty.isValid() || !ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Ports]\n1=" + pty.slavePath().toUtf8() + "\n");
    ini.close();
    MSComm comm(ini.fileName());
    comm.setCommPort(1);
    comm.setSettings(QStringLiteral("115200,n,8,1"));
    comm.setPortOpen(true);

    std::printf("YMODEM, %lld MB over a pty, lrzsz at the far end\n", megabytes);
    {
        PtyPeer peer(pty);
        peer.start(QStringLiteral("rb"), {QStringLiteral("-q")}, dir.filePath("rb"));
        const Run run = Transfer(comm, std::make_unique<SendEngine>(
                                           TransferProtocol::YMODEM,
                                           std::make_unique<DiskSendSource>(QStringList{path})));
        // rb may still be finishing its file when our side is done, so it gets up to 30 s to exit
        // before the comparison.
        peer.waitForFinished(30000);
        Report("sent to rb", run, file.size(), ReadAll(dir.filePath("rb/image.bin")) == file);
    }
    {
        PtyPeer peer(pty);
        // -k makes sb send 1024-byte blocks.
        peer.start(QStringLiteral("sb"), {QStringLiteral("-q"), QStringLiteral("-k"), path});
        const Run run =
            Transfer(comm, std::make_unique<ReceiveEngine>(
                               TransferProtocol::YMODEM,
                               std::make_unique<FolderReceiveSink>(dir.filePath("ours"))));
        peer.waitForFinished(30000);
        Report("received from sb", run, file.size(),
               ReadAll(dir.filePath("ours/image.bin")) == file);
    }
    return 0;
}
