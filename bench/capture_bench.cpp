// Pushes bytes through a real pty into the terminal's receive path (Hex, 16
// bytes a line, AutoClear at 1000 lines) with and without a capture, and
// checks that the capture file holds every byte sent.
//
//   capture_bench [MEGABYTES]

#include "benchsupport.h"
#include "platform/gui/recordingdialogs.h"
#include "terminal/terminal.h"
#include "terminal/workbench.h"
#include "tests/support/ptypair.h"
#include "tests/terminal/fakeshellview.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;
using namespace Tarvelink::Bench;

namespace {

// Both times start just before the writer thread does. cpu covers the receiving thread alone and
// stops before the capture is closed, while seconds runs on past that. exact stays true when there
// is no capture to compare.
struct Run {
    double seconds = 0;
    double cpu = 0;
    bool exact = true;
};

// Builds a fresh pty, settings file and terminal for each run, so the two runs share no state and
// differ only in the capture.
Run Push(qint64 total, bool capture) {
    PtyPair pty;
    QTemporaryDir dir;
    const QString ini = WriteSettings(dir, pty.slavePath());
    FakeShellView shell(false);
    RecordingDialogs dialogs;
    Terminal terminal(shell, dialogs, ini);
    terminal.Form_Load();
    TerminalSettings settings = terminal.Settings();
    settings.AutoClear = 1;
    settings.ClearLines = 1000;
    terminal.UseSettings(settings);
    Workbench tools(terminal, dialogs, nullptr);
    tools.Load();
    const QString path = dir.filePath(QStringLiteral("cap.bin"));
    if (capture)
        tools.StartCapture(path);

    QByteArray data(int(total), Qt::Uninitialized);
    // The fixed seed gives both runs the same bytes. fillRange works in 32-bit words, and a total
    // in whole millions divides by 4, so no tail stays unset: 20 MB is 5,000,000 words.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    qint64 received = 0;
    QObject::connect(&terminal, &Terminal::BlockReceived, &terminal,
                     [&received](const QByteArray &block) { received += block.size(); });
    const double start = Now();
    const double cpuStart = ThreadCpu();
    // A pty buffers far less than the whole data, so the write needs its own thread while this one
    // runs the event loop that empties the other end.
    std::thread writer([&] { pty.write(data); });
    while (received < total)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    writer.join();
    Run run;
    run.cpu = ThreadCpu() - cpuStart;
    // The capture has to be stopped before the file is read back below. It happens after the CPU
    // reading and before the wall clock one, so its cost shows in the MB/s only.
    tools.StopCapture();
    run.seconds = Now() - start;
    if (capture) {
        QFile file(path);
        // A file that cannot be opened counts as differing, just like one with wrong, missing or
        // extra bytes.
        run.exact = file.open(QIODevice::ReadOnly) && file.readAll() == data;
    }
    terminal.Form_Unload();
    return run;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 20;
    const qint64 total = megabytes * 1000 * 1000;
    for (const bool capture : {false, true}) {
        const Run run = Push(total, capture);
        std::printf("%-16s %lld MB in %.2f s: %.1f MB/s, receive thread CPU %.2f s%s\n",
                    capture ? "with capture" : "without capture", static_cast<long long>(megabytes),
                    run.seconds, double(total) / MB / run.seconds, run.cpu,
                    capture ? (run.exact ? ", capture file exact" : ", CAPTURE FILE DIFFERS") : "");
    }
    return 0;
}
