// Pushes bytes through a real pty into the terminal's receive path (Hex,
// 16 bytes a line, no auto-clear) as fast as the pty takes them, and the
// same bytes through a bare read() loop on a pty, the limit.
//
//   receive_bench [MEGABYTES] [--view | --qlistview]
//
// --view shows the log in a UniformListView, --qlistview in a QListView with
// uniform item sizes, each in the log's font.

#include "benchsupport.h"
#include "fakeshellview.h"
#include "ptypair.h"
#include "recordingdialogs.h"
#include "terminal.h"
#include "uniformlistview.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QListView>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;
using namespace Tarvelink::Bench;

namespace {

struct Figures {
    double seconds = 0;
    double cpu = 0;
    qint64 rssGrowth = 0;
    double latencyMedianMs = 0;
    double latencyWorstMs = 0;
    int latencySamples = 0;
    int blocks = 0;
};

QByteArray Pattern() {
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

void WriteAll(int fd, qint64 total, const QByteArray &pattern) {
    qint64 done = 0;
    while (done < total) {
        const qint64 chunk = std::min<qint64>(65536, total - done);
        const char *from = pattern.constData() + (done % pattern.size()) % (pattern.size() - 65536);
        const ssize_t n = ::write(fd, from, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        done += n;
    }
}

// An input event standing in for a key press: posted from outside the main
// thread every 10 ms, its delay until handled is the window's latency.
class ProbeEvent : public QEvent {
public:
    static const QEvent::Type Kind = QEvent::Type(QEvent::User + 1);
    explicit ProbeEvent(double posted) : QEvent(Kind), posted(posted) {}
    double posted;
};

class Probe : public QObject {
public:
    bool event(QEvent *e) override {
        if (e->type() != ProbeEvent::Kind)
            return QObject::event(e);
        delays.push_back(Now() - static_cast<ProbeEvent *>(e)->posted);
        return true;
    }
    std::vector<double> delays;
};

void Summarise(std::vector<double> delays, Figures &f) {
    if (delays.empty())
        return;
    std::sort(delays.begin(), delays.end());
    f.latencyMedianMs = delays[delays.size() / 2] * 1e3;
    f.latencyWorstMs = delays.back() * 1e3;
    f.latencySamples = int(delays.size());
}

enum class View { None, Uniform, QtList };

Figures RunTerminal(qint64 total, View kind, const QByteArray &pattern) {
    PtyPair pty;
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, pty.slavePath());
    FakeShellView shell(false);
    RecordingDialogs dialogs;
    Terminal terminal(shell, dialogs, path);
    if (!terminal.Form_Load() || !terminal.Comm().portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        std::exit(1);
    }
    std::unique_ptr<QAbstractItemView> view;
    if (kind == View::Uniform) {
        view = std::make_unique<UniformListView>();
    } else if (kind == View::QtList) {
        auto list = std::make_unique<QListView>();
        list->setUniformItemSizes(true);
        view = std::move(list);
    }
    if (view) {
        QFont font(QStringLiteral("Courier"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(9.75);
        view->setFont(font);
        view->setModel(&terminal.Log());
        view->resize(523, 264);
        view->show();
    }

    QEventLoop loop;
    qint64 logged = 0;
    int scanned = 0;
    const LogModel &log = terminal.Log();
    shell.onRefreshStatusBar = [&] {
        for (; scanned < log.count(); ++scanned)
            logged += (log.line(scanned).size() - 10 + 1) / 3;
        if (logged >= total)
            loop.quit();
    };

    Probe probe;
    std::atomic<bool> probing = true;
    Figures f;
    const qint64 rssBefore = StatusBytes("VmRSS");
    const double cpu0 = ThreadCpu();
    const double t0 = Now();
    std::thread writer([&] { WriteAll(pty.masterFd(), total, pattern); });
    std::thread poster([&] {
        while (probing) {
            QCoreApplication::postEvent(&probe, new ProbeEvent(Now()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    loop.exec();
    f.seconds = Now() - t0;
    f.cpu = ThreadCpu() - cpu0;
    f.rssGrowth = StatusBytes("VmRSS") - rssBefore;
    f.blocks = shell.refreshStatusBarCount;
    probing = false;
    poster.join();
    writer.join();
    QCoreApplication::removePostedEvents(&probe);
    Summarise(probe.delays, f);
    return f;
}

Figures RunBareLoop(qint64 total, const QByteArray &pattern) {
    PtyPair pty;
    const int fd = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY);
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    Figures f;
    const double cpu0 = ThreadCpu();
    const double t0 = Now();
    std::thread writer([&] { WriteAll(pty.masterFd(), total, pattern); });
    std::vector<char> buffer(65536);
    qint64 received = 0;
    while (received < total) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        received += n;
    }
    f.seconds = Now() - t0;
    f.cpu = ThreadCpu() - cpu0;
    writer.join();
    ::close(fd);
    return f;
}

// Nanoseconds per 4 KiB block appended to a log that already holds `lines`.
double AppendCost(int lines, const QByteArray &pattern) {
    FakeShellView shell(false);
    RecordingDialogs dialogs;
    Terminal terminal(shell, dialogs, QStringLiteral("/nonexistent/tarvelink.ini"));
    terminal.LineBytes = 16;
    const QByteArrayView fill(pattern.constData(), 16 * 65536);
    while (terminal.Log().count() + 65536 <= lines)
        terminal.AddBytesToLog(Terminal::Direction::Received, fill);
    if (terminal.Log().count() < lines)
        terminal.AddBytesToLog(Terminal::Direction::Received,
                               fill.first(16 * (lines - terminal.Log().count())));
    const QByteArrayView block(pattern.constData(), 4096);
    constexpr int Blocks = 400;
    const double t0 = Now();
    for (int i = 0; i < Blocks; ++i)
        terminal.AddBytesToLog(Terminal::Direction::Received, block);
    return (Now() - t0) / Blocks * 1e9;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const View kind = args.contains(QStringLiteral("--view"))        ? View::Uniform
                      : args.contains(QStringLiteral("--qlistview")) ? View::QtList
                                                                     : View::None;
    qint64 megabytes = 200;
    for (const QString &arg : args.mid(1))
        if (arg.toLongLong() > 0)
            megabytes = arg.toLongLong();
    const qint64 total = megabytes * qint64(MB);
    const QByteArray pattern = Pattern();

    const Figures bare = RunBareLoop(total, pattern);
    const Figures term = RunTerminal(total, kind, pattern);
    const double small = AppendCost(10, pattern);
    const double large = AppendCost(5000000, pattern);

    const double mb = double(total) / MB;
    const char *shown = kind == View::Uniform  ? ", shown in a UniformListView"
                        : kind == View::QtList ? ", shown in a QListView"
                                               : ", no view";
    std::printf("receive_bench: %.0f MB through a pty, Hex, 16 bytes a line, no auto-clear%s\n", mb,
                shown);
    std::printf("  terminal  : %8.1f MB/s logged end to end, %.4f CPU s/MB, %.2f bytes of "
                "memory per received byte\n",
                mb / term.seconds, term.cpu / mb, double(term.rssGrowth) / double(total));
    std::printf("  blocks    : %d, %.0f bytes each on average\n", term.blocks,
                double(total) / qMax(1, term.blocks));
    std::printf("  bare read : %8.1f MB/s, %.4f CPU s/MB\n", mb / bare.seconds, bare.cpu / mb);
    std::printf("  ratio     : %8.2f of the bare loop's speed, %.1f x its CPU per MB\n",
                bare.seconds / term.seconds, term.cpu / bare.cpu);
    std::printf("  input-event latency during the flood: median %.2f ms, worst %.2f ms (%d "
                "samples)\n",
                term.latencyMedianMs, term.latencyWorstMs, term.latencySamples);
    std::printf("  append of a 4 KiB block: %.0f ns with 10 lines, %.0f ns with 5 million lines "
                "(ratio %.2f)\n",
                small, large, large / small);
    return 0;
}
