// The receive path of the main window, measured the way users run it: bytes
// pushed through a real pty as fast as it takes them (Hex, 16 bytes a line)
// with the shipped settings (AutoClear=1, ClearLines=1000) and with
// AutoClear=0, and a paced row at line rate (100 blocks a second of 10-110
// bytes of text) with the CPU used per second of wall time. Every row
// prints the main thread's CPU, the whole process's (the bench's own writer
// and probe threads left out) and the X server's. The window runs on a
// private Xvfb when Xvfb is installed (offscreen otherwise, without X server
// figures). When GTKTerm is installed, the paced row runs it on the same pty
// recipe and the same X server and prints the ratios; it is a peer to measure
// against, not a dependency. A bare read() loop on a pty is the limit.
//
//   receive_bench [MEBIBYTES] [--seconds N] [--rounds N] [--offscreen]
//   receive_bench [MEBIBYTES] --terminal | --view | --qlistview
//   receive_bench [MEBIBYTES] --readout-only [--offscreen]
//   receive_bench [MEBIBYTES] --flood-only [--rounds N] [--offscreen]
//   receive_bench [MEBIBYTES] --filter-only [--offscreen]
//
// --flood-only runs the bare readers and the shipped-settings flood alone,
// and is the row to profile. --rounds runs `cat` and the shipped-settings
// flood in turn that many times and prints the medians.
// --readout-only runs the readout row alone: CSV lines at full speed with and
// without the Readout window open. --filter-only runs the filtered row
// alone: the shipped settings with a filter and two highlight rules on,
// against the same without.
// --terminal runs the terminal alone over a stand-in shell; --view adds a
// UniformListView, --qlistview a QListView with uniform item sizes, each in
// the log's font, offscreen, no auto-clear.

#include "benchprocess.h"
#include "benchsupport.h"
#include "log/uniformlistview.h"
#include "platform/gui/recordingdialogs.h"
#include "shell/form1.h"
#include "shell/logmenu.h"
#include "shell/logview.h"
#include "shell/windowimages.h"
#include "terminal/terminal.h"
#include "tests/support/ptypair.h"
#include "tests/terminal/fakeshellview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QInputDevice>
#include <QKeyEvent>
#include <QListView>
#include <QMutex>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;
using namespace Tarvelink::Bench;

namespace {

struct Figures {
    double seconds = 0;
    double cpu = 0;        // the main thread
    double processCpu = 0; // all threads but the bench's own
    double xCpu = 0;       // the X server
    int paints = 0;        // of the log view
    qint64 dropped = 0;    // paced bytes the reader left in a full pty
    qint64 rssGrowth = 0;
    double latencyMedianMs = 0;
    double latencyWorstMs = 0;
    int latencySamples = 0;
    int blocks = 0;
    int lines = 0;
    double scrollMs = 0;
};

QByteArray Pattern() {
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// Bench threads report their own CPU so that the process figure leaves it out.
std::atomic<double> BenchThreadsCpu = 0;

void AddBenchThreadCpu() {
    double seen = BenchThreadsCpu.load();
    while (!BenchThreadsCpu.compare_exchange_weak(seen, seen + ThreadCpu())) {
    }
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

// Key presses posted to the window from outside the main thread every 10 ms;
// the window's event filter takes each one's posting time off the queue when
// the window handles it. The key is one no shortcut or control uses.
class KeyProbe : public QObject {
public:
    void post(QWindow *window) {
        QMutexLocker lock(&m_mutex);
        m_posted.push_back(Now());
        QCoreApplication::postEvent(window,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_F13, Qt::NoModifier));
    }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F13) {
            QMutexLocker lock(&m_mutex);
            if (!m_posted.empty()) {
                delays.push_back(Now() - m_posted.front());
                m_posted.pop_front();
            }
        }
        return false;
    }
    std::vector<double> delays;

private:
    QMutex m_mutex;
    std::deque<double> m_posted;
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
            logged += log.payload(scanned).size();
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

// Milliseconds to scroll the log by a page and paint it, averaged.
double ScrollCost(Form1 &form) {
    QScrollBar *bar = form.List1->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    constexpr int Pages = 200;
    const double t0 = Now();
    for (int i = 0; i < Pages; ++i) {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        form.List1->viewport()->repaint();
    }
    return (Now() - t0) / Pages * 1e3;
}

// The filter and highlight rules of the filtered row: a byte in about one
// line of sixteen, and two rules for the lines in sight.
constexpr const char *FilterPattern = "A5";

void FilterAndHighlight(Form1 &form) {
    HighlightSet rules;
    rules[0] = {QStringLiteral("FF"), RGBColor(255, 0, 0)};
    rules[1] = {QStringLiteral("/^Received: 0[0-9]/"), RGBColor(0, 128, 0)};
    form.logMenu()->SetHighlights(rules);
    form.logMenu()->SetFilter(QString::fromLatin1(FilterPattern));
}

Figures RunForm(qint64 total, const QByteArray &pattern, int autoClear, const XServer *x,
                bool filtered = false) {
    PtyPair pty;
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, pty.slavePath(), autoClear, 1000);
    RecordingDialogs dialogs;
    Form1 form(dialogs, path);
    if (!form.Form_Load() || !form.terminal().Comm().portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        std::exit(1);
    }
    form.cmbDataType->setCurrentIndex(2);
    if (filtered)
        FilterAndHighlight(form);
    form.show();
    QCoreApplication::processEvents();
    QWindow *window = form.windowHandle();

    // A received block is logged in the same call that announces it, before
    // the loop can end: counting the blocks' bytes costs the window's
    // figures nothing, where reading the lines back did.
    QEventLoop loop;
    qint64 logged = 0;
    int blocks = 0;
    const LogModel &log = form.terminal().Log();
    QObject::connect(&form.terminal(), &Terminal::BlockReceived, &loop,
                     [&](const QByteArray &block) {
                         ++blocks;
                         logged += block.size();
                         if (logged >= total)
                             loop.quit();
                     });

    // The first key event makes the keyboard device, a QObject of the main
    // thread; the probe's events are made in another.
    QInputDevice::primaryKeyboard();
    KeyProbe probe;
    window->installEventFilter(&probe);
    std::atomic<bool> probing = true;
    Figures f;
    const qint64 rssBefore = StatusBytes("VmRSS");
    BenchThreadsCpu = 0;
    const double cpu0 = ThreadCpu();
    const double process0 = ProcessCpuSelf();
    const double x0 = x ? x->Cpu() : 0;
    const int paints0 = form.List1->paintCount();
    const double t0 = Now();
    std::thread writer([&] {
        WriteAll(pty.masterFd(), total, pattern);
        AddBenchThreadCpu();
    });
    std::thread poster([&] {
        while (probing) {
            probe.post(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        AddBenchThreadCpu();
    });
    loop.exec();
    f.seconds = Now() - t0;
    f.cpu = ThreadCpu() - cpu0;
    f.rssGrowth = StatusBytes("VmRSS") - rssBefore;
    f.blocks = blocks;
    f.lines = log.count();
    f.paints = form.List1->paintCount() - paints0;
    probing = false;
    poster.join();
    writer.join();
    f.processCpu = ProcessCpuSelf() - process0 - BenchThreadsCpu;
    f.xCpu = x ? x->Cpu() - x0 : 0;
    QCoreApplication::processEvents();
    window->removeEventFilter(&probe);
    Summarise(probe.delays, f);
    f.scrollMs = ScrollCost(form);
    form.Form_Unload();
    return f;
}

// Line rate: 100 blocks a second of 10-110 bytes of text ending in CR LF,
// the same blocks for every program.
constexpr int PacedBlocksPerSecond = 100;

std::vector<QByteArray> PacedBlocks(int count) {
    static const char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ,.:=";
    QRandomGenerator generator(7);
    std::vector<QByteArray> blocks;
    for (int i = 0; i < count; ++i) {
        QByteArray block(10 + int(generator.bounded(101)), Qt::Uninitialized);
        for (qsizetype k = 0; k + 2 < block.size(); ++k)
            block[k] = Letters[generator.bounded(int(sizeof Letters - 1))];
        block[block.size() - 2] = '\r';
        block[block.size() - 1] = '\n';
        blocks.push_back(block);
    }
    return blocks;
}

// Writes the blocks on their schedule; a reader that falls behind so far that
// the pty is full does not hold the writer: what did not fit is counted and
// returned.
qint64 WritePaced(int fd, const std::vector<QByteArray> &blocks) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    qint64 dropped = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(qint64(i) * 1000000 / PacedBlocksPerSecond));
        for (qsizetype done = 0; done < blocks[i].size();) {
            const ssize_t n =
                ::write(fd, blocks[i].constData() + done, size_t(blocks[i].size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                dropped += blocks[i].size() - done;
                break;
            }
            done += n;
        }
    }
    return dropped;
}

// Runs the event loop for a while.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Figures RunPacedForm(int seconds, const XServer *x) {
    PtyPair pty;
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, pty.slavePath(), 1, 1000);
    RecordingDialogs dialogs;
    Form1 form(dialogs, path);
    if (!form.Form_Load() || !form.terminal().Comm().portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        std::exit(1);
    }
    form.show();
    Settle(1000);
    const std::vector<QByteArray> blocks = PacedBlocks(seconds * PacedBlocksPerSecond);
    QEventLoop loop;
    Figures f;
    BenchThreadsCpu = 0;
    const double cpu0 = ThreadCpu();
    const double process0 = ProcessCpuSelf();
    const double x0 = x ? x->Cpu() : 0;
    const int paints0 = form.List1->paintCount();
    const double t0 = Now();
    std::thread writer([&] {
        f.dropped = WritePaced(pty.masterFd(), blocks);
        AddBenchThreadCpu();
        QMetaObject::invokeMethod(&loop,
                                  [&loop] { QTimer::singleShot(100, &loop, &QEventLoop::quit); });
    });
    loop.exec();
    f.seconds = Now() - t0;
    f.cpu = ThreadCpu() - cpu0;
    writer.join();
    f.processCpu = ProcessCpuSelf() - process0 - BenchThreadsCpu;
    f.xCpu = x ? x->Cpu() - x0 : 0;
    f.paints = form.List1->paintCount() - paints0;
    form.Form_Unload();
    return f;
}

bool Installed(const char *program) {
    for (const QString &dir : qEnvironmentVariable("PATH").split(QLatin1Char(':')))
        if (!dir.isEmpty() &&
            ::access((dir + QLatin1Char('/') + QLatin1String(program)).toLocal8Bit().constData(),
                     X_OK) == 0)
            return true;
    return false;
}

// GTKTerm on its own pty and the same X server, fed the same paced blocks; it
// starts with a configuration of its own in a fresh home folder.
Figures RunPacedGtkTerm(int seconds, const XServer &x) {
    PtyPair pty;
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QFile config(home.filePath(QStringLiteral(".config/.gtktermrc")));
    if (config.open(QIODevice::WriteOnly))
        config.write("[default]\nport\t= " + pty.slavePath().toLocal8Bit() +
                     "\nspeed\t= 115200\nbits\t= 8\nstopbits\t= 1\nparity\t= none\n"
                     "flow\t= none\nwait_delay\t= 0\nwait_char\t= -1\n"
                     "rs485_rts_time_before_tx\t= 30\nrs485_rts_time_after_tx\t= 30\n"
                     "echo\t= False\ncrlfauto\t= False\ntimestamp\t= False\n"
                     "font\t= \"Monospace 12\"\nterm_block_cursor\t= True\nterm_rows\t= 80\n"
                     "term_columns\t= 25\nterm_scrollback\t= 10000\nterm_visual_bell\t= True\n");
    config.close();
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const pid_t pid = Spawn(
        {"gtkterm", "--port", pty.slavePath().toStdString(), "--speed", "115200"}, x.Display(), -1);
    qputenv("HOME", oldHome);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<QByteArray> blocks = PacedBlocks(seconds * PacedBlocksPerSecond);
    Figures f;
    const double cpu0 = ProcessCpu(pid);
    const double x0 = x.Cpu();
    const double t0 = Now();
    f.dropped = WritePaced(pty.masterFd(), blocks);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    f.seconds = Now() - t0;
    f.cpu = f.processCpu = ProcessCpu(pid) - cpu0;
    f.xCpu = x.Cpu() - x0;
    Stop(pid, SIGTERM);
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

// The bare reader as a user would run one, `cat DEVICE > /dev/null`, on the
// same pty recipe: the rate and CPU any program reading the pty has to beat.
// The bench keeps the slave open too, to set it raw and to see when the
// last bytes have been taken.
Figures RunBareCat(qint64 total, const QByteArray &pattern) {
    PtyPair pty;
    const int fd = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY);
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    const pid_t pid = Spawn({"cat", pty.slavePath().toStdString()}, std::string(), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Figures f;
    const double cpu0 = ProcessCpu(pid);
    const double t0 = Now();
    WriteAll(pty.masterFd(), total, pattern);
    for (int waiting = 1; waiting > 0;) {
        if (::ioctl(fd, FIONREAD, &waiting) != 0)
            break;
        if (waiting > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    f.seconds = Now() - t0;
    f.cpu = f.processCpu = ProcessCpu(pid) - cpu0;
    Stop(pid);
    ::close(fd);
    return f;
}

// Nanoseconds per 4 KiB block appended to a log that already holds `lines`,
// in the shown window (status bar and log view) or the terminal alone.
double AppendCost(int lines, bool inForm, const QByteArray &pattern) {
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    std::unique_ptr<Form1> form;
    FakeShellView shell(false);
    std::unique_ptr<Terminal> alone;
    if (inForm) {
        form = std::make_unique<Form1>(dialogs, WriteSettings(dir, QStringLiteral("loop://")));
        form->Form_Load();
        form->show();
        QCoreApplication::processEvents();
    } else {
        alone = std::make_unique<Terminal>(shell, dialogs,
                                           QStringLiteral("/nonexistent/tarvelink.ini"));
    }
    Terminal &terminal = form ? form->terminal() : *alone;
    terminal.UseSettings({.LineBytes = 16});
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
    const double cost = (Now() - t0) / Blocks * 1e9;
    if (form)
        form->Form_Unload();
    return cost;
}

// MB/s and CPU s/MB of the main window at the shipped settings (Hex, 16
// bytes a line, clearing past 1000 lines) taking CSV lines at full speed,
// with or without the Readout window open on their four channels.
std::pair<double, double> RunReadout(qint64 total, const QByteArray &pattern, bool withWindow) {
    PtyPair pty;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarvelink.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[Setting]\nPort=1\nBordRate=9600,n,8,1\nSendStr=48\nAutoClear=1\n"
               "ClearLines=1000\nLineBytes=16\n[Ports]\n1=" +
               pty.slavePath().toLocal8Bit() +
               "\n[Readout]\nChannels=4\nField1=1\nField2=2\nField3=3\nField4=4\nHigh4=4000\n");
    file.close();
    RecordingDialogs dialogs;
    Form1 form(dialogs, path);
    if (!form.Form_Load() || !form.terminal().Comm().portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        std::exit(1);
    }
    form.show();
    if (withWindow)
        form.ShowReadout();
    QCoreApplication::processEvents();
    QEventLoop loop;
    qint64 received = 0;
    QObject::connect(&form.terminal(), &Terminal::BlockReceived, &loop,
                     [&](const QByteArray &block) {
                         received += block.size();
                         if (received >= total)
                             QTimer::singleShot(0, &loop, &QEventLoop::quit);
                     });
    const double cpu0 = ThreadCpu();
    const double t0 = Now();
    std::thread writer([&] {
        for (qint64 done = 0; done < total;) {
            const qint64 at = done % pattern.size();
            const qint64 chunk = std::min<qint64>({65536, pattern.size() - at, total - done});
            const ssize_t n = ::write(pty.masterFd(), pattern.constData() + at, size_t(chunk));
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                return;
            done += std::max<ssize_t>(n, 0);
        }
    });
    loop.exec();
    const double seconds = Now() - t0;
    const double cpu = ThreadCpu() - cpu0;
    writer.join();
    form.Form_Unload();
    return {double(total) / MiB / seconds, cpu / (double(total) / MiB)};
}

// The machine's other load moves single runs by more than the difference,
// so the runs alternate and the best of three counts for each.
void PrintReadoutRow(qint64 total) {
    const QByteArray pattern = CsvPattern();
    std::pair<double, double> plain{0, 0}, shown{0, 0};
    for (int i = 0; i < 3; ++i) {
        for (bool withWindow : {false, true}) {
            const auto run = RunReadout(total, pattern, withWindow);
            auto &best = withWindow ? shown : plain;
            if (run.first > best.first)
                best = run;
        }
    }
    std::printf("  readout:               %7.1f MiB/s with the Readout window on four CSV "
                "channels, %.1f MiB/s "
                "without (%.1f %% slower; %.4f and %.4f CPU s/MiB), shipped settings\n",
                shown.first, plain.first, (1 - shown.first / plain.first) * 100, shown.second,
                plain.second);
}

void PrintFlood(const char *label, const Figures &f, double mib, bool withX) {
    std::printf("  %-22s %7.1f MiB/s, CPU s/MiB: main thread %.4f, process %.4f", label,
                mib / f.seconds, f.cpu / mib, f.processCpu / mib);
    if (withX)
        std::printf(", X server %.4f", f.xCpu / mib);
    std::printf("; %.0f log paints/s\n", f.paints / f.seconds);
}

void PrintPaced(const char *label, const Figures &f, bool withX) {
    std::printf("  %-22s CPU s per s: main thread %.4f, process %.4f", label, f.cpu / f.seconds,
                f.processCpu / f.seconds);
    if (withX)
        std::printf(", X server %.4f", f.xCpu / f.seconds);
    if (f.paints > 0)
        std::printf("; %.0f log paints/s", f.paints / f.seconds);
    if (f.dropped > 0)
        std::printf("; %lld bytes not taken", f.dropped);
    std::printf("\n");
}

const char *Verdict(bool met) {
    return met ? "met" : "MISSED";
}

// The middle of values, the lower one of an even count.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

// The run whose process CPU is the median one.
const Figures &MedianRun(const std::vector<Figures> &runs) {
    const double cpu = Median([&] {
        std::vector<double> all;
        for (const Figures &f : runs)
            all.push_back(f.processCpu);
        return all;
    }());
    for (const Figures &f : runs)
        if (f.processCpu == cpu)
            return f;
    return runs.front();
}

// The machine's load moves both rows of a round together, so each round's
// ratios are taken before their median.
void PrintAgainstCat(const Figures &bare, const std::vector<Figures> &cats,
                     const std::vector<Figures> &shipped, double mib) {
    std::printf("  %-22s %7.1f MiB/s, %.4f CPU s/MiB\n", "bare read():", mib / bare.seconds,
                bare.cpu / mib);
    const Figures &cat = MedianRun(cats);
    std::printf("  %-22s %7.1f MiB/s, %.4f CPU s/MiB (process)\n",
                "bare reader (cat):", mib / cat.seconds, cat.processCpu / mib);
    std::vector<double> rates, cpus;
    for (std::size_t r = 0; r < cats.size(); ++r) {
        rates.push_back(cats[r].seconds / shipped[r].seconds);
        cpus.push_back(shipped[r].processCpu / qMax(1e-9, cats[r].processCpu));
    }
    const double rateRatio = Median(rates);
    const double cpuRatio = Median(cpus);
    std::printf("    shipped settings / cat: rate %.2f (target at least 0.95: %s), process CPU "
                "per MiB %.2f (target at most 1.5: %s)",
                rateRatio, Verdict(rateRatio >= 0.95), cpuRatio, Verdict(cpuRatio <= 1.5));
    if (cats.size() > 1)
        std::printf("; medians of %zu rounds, rate %.2f-%.2f, CPU %.2f-%.2f", cats.size(),
                    *std::min_element(rates.begin(), rates.end()),
                    *std::max_element(rates.begin(), rates.end()),
                    *std::min_element(cpus.begin(), cpus.end()),
                    *std::max_element(cpus.begin(), cpus.end()));
    std::printf("\n");
}

// The shipped settings with a filter and two highlight rules on against
// the same without; the runs alternate and the best of three counts.
void PrintFilterRow(qint64 total, const QByteArray &pattern, const XServer *x) {
    double plain = 1e9, filtered = 1e9;
    Figures best;
    for (int i = 0; i < 3; ++i) {
        plain = std::min(plain, RunForm(total, pattern, 1, x).seconds);
        const Figures run = RunForm(total, pattern, 1, x, true);
        if (run.seconds < filtered) {
            filtered = run.seconds;
            best = run;
        }
    }
    const double mib = double(total) / MiB;
    PrintFlood("filter + 2 highlights:", best, mib, x != nullptr);
    const double ratio = plain / filtered;
    std::printf("    (filter \"%s\", shipped settings) rate %.2f of the same without, %.1f "
                "MiB/s (target at least 0.8: %s)\n",
                FilterPattern, ratio, mib / plain, Verdict(ratio >= 0.8));
}

} // namespace

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool alone = args.contains(QStringLiteral("--terminal")) ||
                       args.contains(QStringLiteral("--view")) ||
                       args.contains(QStringLiteral("--qlistview"));
    const View kind = args.contains(QStringLiteral("--view"))        ? View::Uniform
                      : args.contains(QStringLiteral("--qlistview")) ? View::QtList
                                                                     : View::None;
    qint64 mebibytes = 50;
    int seconds = 10;
    int rounds = 1;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--seconds") && i + 1 < args.size())
            seconds = qMax(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--rounds") && i + 1 < args.size())
            rounds = qMax(1, args[++i].toInt());
        else if (args[i].toLongLong() > 0)
            mebibytes = args[i].toLongLong();
    }
    XServer x;
    bool withX = false;
    if (!alone && !args.contains(QStringLiteral("--offscreen")) && Installed("Xvfb") && x.Start()) {
        qputenv("DISPLAY", QByteArray::fromStdString(x.Display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        withX = true;
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    SendWindowImagesOverTheConnection();
    QApplication app(argc, argv);
    const qint64 total = mebibytes * qint64(MiB);
    const double mib = double(mebibytes);
    const QByteArray pattern = Pattern();

    if (args.contains(QStringLiteral("--paced-only"))) {
        const Figures paced = RunPacedForm(seconds, withX ? &x : nullptr);
        PrintPaced("tarvelink:", paced, withX);
        return 0;
    }
    if (args.contains(QStringLiteral("--filter-only"))) {
        PrintFilterRow(total, pattern, withX ? &x : nullptr);
        return 0;
    }
    if (args.contains(QStringLiteral("--readout-only"))) {
        PrintReadoutRow(std::min<qint64>(total, 30 * qint64(MiB)));
        return 0;
    }
    const Figures bare = RunBareLoop(total, pattern);
    if (alone) {
        const Figures run = RunTerminal(total, kind, pattern);
        const double small = AppendCost(10, false, pattern);
        const double large = AppendCost(5000000, false, pattern);
        const char *shown = kind == View::Uniform  ? "shown in a UniformListView"
                            : kind == View::QtList ? "shown in a QListView"
                                                   : "no view";
        std::printf("receive_bench: %.0f MiB through a pty, Hex, 16 bytes a line, no auto-clear, "
                    "terminal alone, %s\n",
                    mib, shown);
        std::printf("  logged    : %8.1f MiB/s end to end, %.4f CPU s/MiB (main thread)\n",
                    mib / run.seconds, run.cpu / mib);
        std::printf("  bare read : %8.1f MiB/s, %.4f CPU s/MiB\n", mib / bare.seconds,
                    bare.cpu / mib);
        std::printf("  append of a 4 KiB block: %.0f ns with 10 lines, %.0f ns with 5 million "
                    "lines (ratio %.2f)\n",
                    small, large, large / small);
        return 0;
    }

    // The bare reader and the shipped settings take turns, one pair a round.
    std::vector<Figures> cats, shippedRuns;
    for (int r = 0; r < rounds; ++r) {
        cats.push_back(RunBareCat(total, pattern));
        shippedRuns.push_back(RunForm(total, pattern, 1, withX ? &x : nullptr));
    }
    const Figures &shipped = MedianRun(shippedRuns);
    if (args.contains(QStringLiteral("--flood-only"))) {
        PrintFlood("shipped settings:", shipped, mib, withX);
        PrintAgainstCat(bare, cats, shippedRuns, mib);
        return 0;
    }
    const Figures noClear = RunForm(total, pattern, 0, withX ? &x : nullptr);
    const Figures paced = RunPacedForm(seconds, withX ? &x : nullptr);
    const bool peer = withX && Installed("gtkterm");
    const Figures gtk = peer ? RunPacedGtkTerm(seconds, x) : Figures{};
    const double small = AppendCost(10, true, pattern);
    const double large = AppendCost(5000000, true, pattern);

    std::printf("receive_bench: %.0f MiB through a pty into the main window (%s), Hex, 16 bytes "
                "a line\n",
                mib, withX ? "on a private Xvfb" : "offscreen");
    PrintFlood("shipped settings:", shipped, mib, withX);
    std::printf("    (AutoClear=1, ClearLines=1000) target at least 20 MiB/s: %s; at most 0.05 "
                "CPU s/MiB (process): %s\n",
                Verdict(mib / shipped.seconds >= 20), Verdict(shipped.processCpu / mib <= 0.05));
    PrintFlood("AutoClear=0:", noClear, mib, withX);
    const double perByte = double(noClear.rssGrowth) / double(total);
    std::printf("    %.2f bytes of memory per received byte (target at most 1.6: %s)\n", perByte,
                Verdict(perByte <= 1.6));
    PrintAgainstCat(bare, cats, shippedRuns, mib);
    std::printf("  input-event latency during the shipped-settings flood: median %.2f ms, worst "
                "%.2f ms (%d samples)\n",
                shipped.latencyMedianMs, shipped.latencyWorstMs, shipped.latencySamples);
    std::printf("  paced, %d blocks/s of 10-110 bytes for %d s, shipped settings:\n",
                PacedBlocksPerSecond, seconds);
    PrintPaced("tarvelink:", paced, withX);
    if (peer && gtk.dropped > 0) {
        std::printf(
            "    (gtkterm row skipped: it left %lld bytes unread; GTKTerm 1.2 closes a port "
            "that udev does not list, which no pty is)\n",
            qlonglong(gtk.dropped));
    } else if (peer) {
        PrintPaced("gtkterm:", gtk, withX);
        const double cpuRatio = paced.processCpu / qMax(1e-9, gtk.processCpu);
        const double xRatio = paced.xCpu / qMax(1e-9, gtk.xCpu);
        std::printf("    tarvelink / gtkterm: process CPU %.2f (target at most 0.5: %s), X server "
                    "%.2f (target at most 1: %s)\n",
                    cpuRatio, Verdict(cpuRatio <= 0.5), xRatio, Verdict(xRatio <= 1));
    } else {
        std::printf("    (gtkterm row skipped: %s)\n",
                    withX ? "gtkterm is not installed" : "no X server");
    }
    std::printf("  append of a 4 KiB block: %.0f ns with 10 lines, %.0f ns with 5 million lines "
                "(ratio %.2f)\n",
                small, large, large / small);
    std::printf("  scrolling the log of %d lines: %.3f ms a page, painted\n", noClear.lines,
                noClear.scrollMs);
    PrintFilterRow(total, pattern, withX ? &x : nullptr);
    PrintReadoutRow(std::min<qint64>(total, 30 * qint64(MiB)));
    return 0;
}
