// Runs the three kinds of traffic together through one pty for a while: a
// device thread pushing pseudo-random bytes at full speed, Timer1 at 1 ms
// sending a Dec list, and a 20 MB file sent over and over. The log clears
// itself past 10000 lines. Every received byte is checked, in order, against
// the device's stream as its lines are appended (before the clear drops
// them); bytes out are what the device side read.
//
//   soak_bench [SECONDS]      (default: 120)

#include "benchsupport.h"
#include "log/lineformat.h"
#include "platform/gui/recordingdialogs.h"
#include "terminal/terminal.h"
#include "tests/support/ptypair.h"
#include "tests/terminal/fakeshellview.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;
using namespace Tarvelink::Bench;

namespace {

constexpr qint64 FileSize = 20 * 1000 * 1000;
const QString SendList = QStringLiteral("1,2,3,4,5,6,7,8,9,10,100,200,255");

// The device's byte stream; the checker runs a second copy in step.
class ByteStream {
public:
    quint8 next() {
        if (m_left == 0) {
            m_state ^= m_state << 13;
            m_state ^= m_state >> 7;
            m_state ^= m_state << 17;
            m_bits = m_state;
            m_left = 8;
        }
        --m_left;
        const auto byte = quint8(m_bits);
        m_bits >>= 8;
        return byte;
    }

private:
    quint64 m_state = 0x9E3779B97F4A7C15ull;
    quint64 m_bits = 0;
    int m_left = 0;
};

// Reads the numbers of a Dec log line after its prefix.
template <typename Each> void ForEachDecByte(QByteArrayView text, Each each) {
    int value = -1;
    for (const char c : text) {
        if (c == ' ') {
            if (value >= 0)
                each(quint8(value));
            value = -1;
        } else {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        }
    }
    if (value >= 0)
        each(quint8(value));
}

struct Check {
    ByteStream expected;
    qint64 in = 0;
    qint64 wrong = 0;
    quint32 checksum = 0; // Adler-like running sum over the bytes in order
    qint64 sentLogged = 0;
};

QString MakeFile(const QTemporaryDir &dir) {
    const QString path = dir.filePath(QStringLiteral("soak.bin"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    ByteStream stream;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < FileSize; done += chunk.size()) {
        for (char &c : chunk)
            c = char(stream.next());
        file.write(chunk.constData(), std::min<qint64>(chunk.size(), FileSize - done));
    }
    return path;
}

QString WriteSoakSettings(const QTemporaryDir &dir, const QString &device) {
    const QString path = dir.filePath(QStringLiteral("tarvelink.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[Setting]\nPort=1\nBordRate=115200,n,8,1\nSendStr=" + SendList.toLatin1() +
               "\nAutoClear=1\nClearLines=10000\nLineBytes=16\n[Ports]\n1=" + device.toLocal8Bit() +
               "\n");
    return path;
}

qint64 PrintMemory(const char *when, double elapsed) {
    const qint64 resident = StatusBytes("VmRSS");
    std::printf("  resident memory %-9s (%6.1f s): %7.1f MB\n", when, elapsed,
                double(resident) / MB);
    std::fflush(stdout);
    return resident;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds =
        argc > 1 && QString(argv[1]).toDouble() > 0 ? QString(argv[1]).toDouble() : 120.0;

    QTemporaryDir dir;
    const QString file = MakeFile(dir);
    PtyPair pty;
    FakeShellView shell(false);
    shell.dataType = DataTypeDec;
    RecordingDialogs dialogs;
    Terminal terminal(shell, dialogs, WriteSoakSettings(dir, pty.slavePath()));
    if (!terminal.Form_Load() || !terminal.Comm().portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }

    Check check;
    LogModel &log = terminal.Log();
    QObject::connect(
        &log, &LogModel::rowsInserted, &log, [&](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row) {
                const QByteArray line = log.line(row);
                if (line.startsWith("Received: ")) {
                    ForEachDecByte(line.sliced(10), [&](quint8 byte) {
                        check.wrong += byte != check.expected.next();
                        check.checksum = check.checksum * 31 + byte;
                        ++check.in;
                    });
                } else if (line.startsWith("Sending: ")) {
                    ForEachDecByte(line.sliced(9), [&](quint8) { ++check.sentLogged; });
                }
            }
        });

    // The device never blocks in write(): POLLOUT promises room for a byte,
    // not for a chunk, and once the main loop stops reading at the end a
    // blocked write would keep the device thread, and the join, waiting for
    // ever. A write takes what fits and the rest waits for the next poll.
    ::fcntl(pty.masterFd(), F_SETFL, ::fcntl(pty.masterFd(), F_GETFL) | O_NONBLOCK);
    std::atomic<bool> stopWriting = false;
    std::atomic<bool> stopReading = false;
    std::atomic<qint64> written = 0;
    std::atomic<qint64> readBack = 0;
    std::atomic<quint32> writtenChecksum = 0;
    std::thread device([&] {
        ByteStream stream;
        QByteArray chunk(4096, Qt::Uninitialized);
        quint32 sum = 0;
        while (!stopWriting) {
            for (char &c : chunk)
                c = char(stream.next());
            qsizetype at = 0;
            while (at < chunk.size() && !stopWriting) {
                pollfd p{pty.masterFd(), POLLOUT, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const ssize_t n =
                    ::write(pty.masterFd(), chunk.constData() + at, size_t(chunk.size() - at));
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    return;
                for (ssize_t k = 0; k < n; ++k)
                    sum = sum * 31 + quint8(chunk[at + k]);
                if (n > 0) {
                    at += n;
                    written += n;
                    writtenChecksum = sum;
                }
            }
        }
    });
    std::thread reader([&] {
        std::vector<char> buffer(65536);
        while (!stopReading) {
            pollfd p{pty.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(pty.masterFd(), buffer.data(), buffer.size());
            if (n > 0)
                readBack += n;
        }
    });

    std::printf("soak_bench: %.0f s of receive at full speed, a %d-byte Dec list every 1 ms and "
                "a %.0f MB file sent over and over; AutoClear 1, ClearLines 10000\n",
                seconds, int(SendList.count(',') + 1), double(FileSize) / MB);
    const double t0 = Now();
    PrintMemory("at start", 0);
    QTimer tenSeconds;
    tenSeconds.setSingleShot(true);
    qint64 residentAfterTen = 0;
    QObject::connect(&tenSeconds, &QTimer::timeout, &tenSeconds,
                     [&] { residentAfterTen = PrintMemory("after 10s", Now() - t0); });
    tenSeconds.start(10000);

    terminal.Timer1().setInterval(1);
    terminal.mnuSend_Click();
    qint64 fileBytes = 0;
    int files = 0;
    while (Now() - t0 < seconds) {
        terminal.SendFile(file);
        fileBytes += FileSize;
        ++files;
    }
    terminal.mnuSend_Click();
    stopWriting = true;
    device.join();

    // What is still on its way in and out.
    const qint64 expectedOut = check.sentLogged + fileBytes;
    const double drainStart = Now();
    while ((check.in < written || readBack < expectedOut) && Now() - drainStart < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    stopReading = true;
    reader.join();
    const double elapsed = Now() - t0;
    const qint64 residentAtEnd = PrintMemory("at end", elapsed);
    if (residentAfterTen > 0)
        std::printf("  resident growth from 10 s to the end: %+.1f MB\n",
                    double(residentAtEnd - residentAfterTen) / MB);

    std::printf("  bytes in:   %lld (%.2f MB/s), written by the device %lld\n", qlonglong(check.in),
                double(check.in) / elapsed / MB, qlonglong(written.load()));
    std::printf("  bytes out:  %lld (%.2f MB/s) read by the device, %lld expected (%lld from %d "
                "files, %lld from the send timer)\n",
                qlonglong(readBack.load()), double(readBack) / elapsed / MB, qlonglong(expectedOut),
                qlonglong(fileBytes), files, qlonglong(check.sentLogged));
    std::printf("  bytes lost: %lld in, %lld out; bytes out of order or wrong: %lld; checksum "
                "%s\n",
                qlonglong(written - check.in), qlonglong(expectedOut - readBack),
                qlonglong(check.wrong), check.checksum == writtenChecksum ? "matches" : "DIFFERS");
    std::printf("  log lines now %d, boxes shown %d\n", log.count(), int(dialogs.boxes.size()));
    terminal.Form_Unload();
    const bool sound = written == check.in && expectedOut == readBack && check.wrong == 0 &&
                       check.checksum == writtenChecksum && dialogs.boxes.empty();
    return sound ? 0 : 1;
}
