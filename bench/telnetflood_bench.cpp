// Three hostile RFC 2217 servers, each for a while: after the opening one
// repeats IAC WILL/WONT/DO/DONT 44 and reads nothing, one sends random WILL
// and DO requests and reads nothing, one repeats the four requests and
// reads every reply. A server that reads nothing is cut off by the client;
// the port is then opened again, for the whole run. Prints the resident
// size at the start, its peak and its end, the requests sent and the
// cut-offs.
//
//   telnetflood_bench [SECONDS]      (default: 60 per server)

#include "benchsupport.h"
#include "platform/core/errors.h"
#include "platform/serial/mscomm.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;
using namespace Tarvelink::Bench;

namespace {

// Floods a client MSComm with telnet option requests over loopback and measures how the process's
// memory behaves. Run starts a FloodServer, writes its port into a settings file and spins the
// main thread's event loop for the given seconds, while the server accepts, negotiates and floods
// on a thread of its own. The two sides share only the atomic stop flag and request count. Await
// and SendAll poll in 100 ms steps, so setting stop ends whichever one the server is in.
QByteArray Hex(const char *hex) {
    return QByteArray::fromHex(hex);
}

// Keeps all it reads in heard and searches that before polling, so a sequence that arrived
// together with an earlier one is still found by the next call. False means the peer closed, a
// read failed or stop was set.
bool Await(int fd, QByteArray &heard, const QByteArray &awaited, const std::atomic<bool> &stop) {
    char buffer[4096];
    while (!heard.contains(awaited) && !stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        heard.append(buffer, n);
    }
    return !stop;
}

bool SendAll(int fd, const QByteArray &bytes, const std::atomic<bool> &stop) {
    qsizetype done = 0;
    while (done < bytes.size() && !stop) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        // POLLOUT promises some room, not room for the whole block, so the send must not block or
        // it would miss stop. MSG_NOSIGNAL turns a connection closed by the client into an error
        // return instead of a SIGPIPE that ends the process.
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return !stop;
}

// Serves one connection after another until stopped.
class FloodServer {
public:
    explicit FloodServer(int kind) : m_kind(kind) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        // The port was left zero for bind, so the kernel chose a free one and getsockname wrote it
        // back into address.
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FloodServer() {
        // Must come before the join, since run() loops until it is set; the listener is closed
        // last because the thread still polls it.
        stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    std::atomic<bool> stop = false;
    std::atomic<qint64> requests = 0;

private:
    void run() {
        while (!stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            serve(fd);
            ::close(fd);
        }
    }

    // Answers the client's WILL 44 with DO 44, then waits for its baud rate request, where
    // 0001c200 is 115200, the rate Run sets. The reply repeats the rate under code 0x65, which is
    // the request's 1 plus 100.
    void serve(int fd) {
        QByteArray heard;
        if (!Await(fd, heard, Hex("fffb2c"), stop) || !SendAll(fd, Hex("fffd2c"), stop) ||
            !Await(fd, heard, Hex("fffa2c010001c200fff0"), stop) ||
            !SendAll(fd, Hex("fffa2c650001c200fff0"), stop))
            return;
        std::atomic<bool> done = false;
        std::thread reader;
        if (m_kind == 2) {
            // Drains replies beside the sending loop, so the client's output keeps moving while
            // requests are pushed.
            reader = std::thread([fd, &done] {
                char buffer[65536];
                while (!done) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 100) > 0 && ::read(fd, buffer, sizeof buffer) <= 0)
                        return;
                }
            });
        }
        QRandomGenerator random(44);
        QByteArray block;
        for (;;) {
            block.clear();
            for (int i = 0; i < 4096; ++i) {
                block += char(0xFF);
                // For the fixed cycle, i = 0, 1, 2, 3 gives 251 to 254: WILL, WONT, DO, DONT. 4096
                // is a multiple of four, so the cycle runs on unbroken into the next block.
                block += char(m_kind == 1 ? (random.bounded(2) ? 251 : 253) : 251 + i % 4);
                block += char(m_kind == 1 ? random.bounded(256) : 44);
            }
            if (!SendAll(fd, block, stop))
                break;
            requests += 4096;
        }
        // The reader uses this local flag and the descriptor that run() closes next, so it has to
        // be told and joined before returning.
        done = true;
        if (reader.joinable())
            reader.join();
    }

    int m_kind;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

void Run(int kind, const char *name, double seconds) {
    FloodServer server(kind);
    QTemporaryDir dir;
    const QString ini =
        WriteSettings(dir, QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port()));
    MSComm comm(ini);
    comm.setSettings(QStringLiteral("115200,n,8,1"));
    int cutOffs = 0;
    int failedOpenings = 0;
    std::function<void()> reopen = [&] {
        try {
            comm.setPortOpen(true);
        } catch (const Error &) {
            ++failedOpenings;
            QTimer::singleShot(100, reopen);
        }
    };
    QObject::connect(&comm, &MSComm::DeviceLost, &comm, [&] {
        ++cutOffs;
        // Queued so that the port is reopened from the event loop, after the DeviceLost handlers
        // have returned.
        QTimer::singleShot(0, reopen);
    });
    comm.setPortOpen(true);
    // VmHWM is a high-water mark for the whole process; without a reset a later server would
    // inherit the peak of an earlier one.
    ResetPeakMemory();
    const qint64 start = StatusBytes("VmRSS");
    const double until = Now() + seconds;
    while (Now() < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const qint64 peak = StatusBytes("VmHWM");
    const qint64 end = StatusBytes("VmRSS");
    server.stop = true;
    std::printf("%-48s RSS start %6.1f MB  peak %6.1f MB (+%.1f)  end %6.1f MB  "
                "%8.1f M requests  %d cut-offs  %d failed openings\n",
                name, double(start) / MB, double(peak) / MB, double(peak - start) / MB,
                double(end) / MB, double(server.requests) / 1e6, cutOffs, failedOpenings);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    Run(0, "WILL/WONT/DO/DONT 44, reads nothing", seconds);
    Run(1, "random WILL/DO, reads nothing", seconds);
    Run(2, "WILL/WONT/DO/DONT 44, reads every reply", seconds);
    return 0;
}
