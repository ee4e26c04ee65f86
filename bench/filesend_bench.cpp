// Sends files through a real pty, one byte at a time with the progress bar
// and an event pass after each byte, to a reader thread that drains the
// device side, and prints the rate and the peak resident memory per file.
//
//   filesend_bench [MEGABYTES ...]      (default: 1 100)

#include "benchsupport.h"
#include "platform/gui/recordingdialogs.h"
#include "terminal/terminal.h"
#include "tests/support/ptypair.h"
#include "tests/terminal/fakeshellview.h"

#include <QApplication>
#include <QRandomGenerator>

#include <atomic>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;
using namespace Tarvelink::Bench;

namespace {

// received can end below the file size when the send fails or times out, and the rate is worked
// out from the bytes that arrived, not from the size asked for.
struct Figures {
    double bytesPerSecond = 0;
    qint64 peakRss = 0;
    qint64 received = 0;
};

// Repeats one random block of 1 MiB, so memory use here does not depend on the size. The last
// write is cut to fit: 2,500,000 bytes are two full blocks and then 402,848 bytes.
QString MakeFile(const QTemporaryDir &dir, qint64 size) {
    const QString path = dir.filePath(QStringLiteral("send-%1.bin").arg(size));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
    for (qint64 done = 0; done < size; done += chunk.size())
        file.write(chunk.constData(), std::min<qint64>(chunk.size(), size - done));
    return path;
}

Figures Send(const QString &file, qint64 size) {
    PtyPair pty;
    QTemporaryDir dir;
    FakeShellView shell(false);
    RecordingDialogs dialogs;
    Terminal terminal(shell, dialogs, WriteSettings(dir, pty.slavePath()));
    if (!terminal.Form_Load() || !terminal.Comm().portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        std::exit(1);
    }
    // The reader thread adds to received while this thread polls it, and stop goes the other way,
    // so both are atomic.
    std::atomic<qint64> received = 0;
    std::atomic<bool> stop = false;
    std::thread reader([&] {
        std::vector<char> buffer(65536);
        while (!stop && received < size) {
            pollfd p{pty.masterFd(), POLLIN, 0};
            // The 50 ms limit brings the loop back to check stop. A plain read would block for
            // good if some bytes never came, and the join below would hang.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(pty.masterFd(), buffer.data(), buffer.size());
            if (n <= 0)
                break;
            received += n;
        }
    });
    // Resetting here, after the file is made and the port is open, keeps that setup out of the
    // peak read from VmHWM at the end.
    ResetPeakMemory();
    const double t0 = Now();
    terminal.SendFile(file);
    // Bytes can still be on their way when SendFile returns, so events are run until the reader
    // has them all. The 600 seconds count from before the send and end the wait if bytes are lost.
    while (received < size && Now() - t0 < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double seconds = Now() - t0;
    // Must come before the join, since a reader still short of bytes leaves its loop only through
    // this flag.
    stop = true;
    reader.join();
    Figures f;
    f.received = received;
    f.bytesPerSecond = double(received) / seconds;
    f.peakRss = StatusBytes("VmHWM");
    // A message box raised during the run is recorded in dialogs, and the text of the first one is
    // printed to help explain a bad figure.
    if (!dialogs.boxes.empty())
        std::fprintf(stderr, "box: %s\n", qPrintable(dialogs.boxes.front().text));
    return f;
}

} // namespace

int main(int argc, char **argv) {
    // Has to be set before QApplication is constructed, which picks the platform plugin. A
    // platform the user has chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<qint64> sizes;
    // Text that is not a number converts to 0 and is skipped. Fractions work, so 0.5 sends half a
    // megabyte.
    for (const QString &arg : app.arguments().mid(1))
        if (arg.toDouble() > 0)
            sizes.push_back(qint64(arg.toDouble() * MB));
    if (sizes.empty())
        sizes = {qint64(1 * MB), qint64(100 * MB)};

    QTemporaryDir dir;
    std::printf("filesend_bench: one byte a write, the bar redrawn when it grows, an event pass at "
                "least every millisecond\n");
    qint64 lowest = 0, highest = 0;
    for (const qint64 size : sizes) {
        const QString path = MakeFile(dir, size);
        const Figures f = Send(path, size);
        QFile::remove(path);
        std::printf("  %8.1f MB file: %8.2f MB/s (%.0f bytes/s), %s, peak resident %.1f MB\n",
                    double(size) / MB, f.bytesPerSecond / MB, f.bytesPerSecond,
                    f.received == size ? "all bytes arrived" : "BYTES MISSING",
                    double(f.peakRss) / MB);
        // Zero means no file has been measured yet, so the first peak is taken as it is. Peaks of
        // 40 and 42 MB give a spread of 2 MB; a small spread means that memory does not grow with
        // the file.
        lowest = lowest == 0 ? f.peakRss : std::min(lowest, f.peakRss);
        highest = std::max(highest, f.peakRss);
    }
    std::printf("  peak memory spread between the files: %.2f MB\n", double(highest - lowest) / MB);
    return 0;
}
