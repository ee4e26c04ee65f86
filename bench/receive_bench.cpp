// Pushes bytes through a real pty into the main window's receive path (Hex,
// 16 bytes a line, no auto-clear) as fast as the pty takes them, and the
// same bytes through a bare read() loop on a pty, the limit.
//
//   receive_bench [MEGABYTES] [--terminal | --view | --qlistview]
//
// By default the whole window runs offscreen: Form1 with its log view and
// status bar, key presses posted to it during the flood. --terminal runs the
// terminal alone over a stand-in shell; --view adds a UniformListView,
// --qlistview a QListView with uniform item sizes, each in the log's font.

#include "benchsupport.h"
#include "fakeshellview.h"
#include "form1.h"
#include "logview.h"
#include "ptypair.h"
#include "recordingdialogs.h"
#include "terminal.h"
#include "uniformlistview.h"

#include <QApplication>
#include <QComboBox>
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
    int lines = 0;
    double scrollMs = 0;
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

// Bytes logged so far: each Hex line is "Received: " and three characters a
// byte but the last.
qint64 LoggedBytes(const LogModel &log, int &scanned) {
    qint64 logged = 0;
    for (; scanned < log.count(); ++scanned)
        logged += (log.line(scanned).size() - 10 + 1) / 3;
    return logged;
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

Figures RunForm(qint64 total, const QByteArray &pattern) {
    PtyPair pty;
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, pty.slavePath());
    RecordingDialogs dialogs;
    Form1 form(dialogs, path);
    if (!form.Form_Load() || !form.terminal().Comm().portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        std::exit(1);
    }
    form.cmbDataType->setCurrentIndex(2);
    form.show();
    QCoreApplication::processEvents();
    QWindow *window = form.windowHandle();

    QEventLoop loop;
    qint64 logged = 0;
    int scanned = 0;
    int blocks = 0;
    const LogModel &log = form.terminal().Log();
    QObject::connect(&log, &QAbstractItemModel::rowsInserted, &loop, [&] {
        ++blocks;
        logged += LoggedBytes(log, scanned);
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
    const double cpu0 = ThreadCpu();
    const double t0 = Now();
    std::thread writer([&] { WriteAll(pty.masterFd(), total, pattern); });
    std::thread poster([&] {
        while (probing) {
            probe.post(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    loop.exec();
    f.seconds = Now() - t0;
    f.cpu = ThreadCpu() - cpu0;
    f.rssGrowth = StatusBytes("VmRSS") - rssBefore;
    f.blocks = blocks;
    f.lines = log.count();
    probing = false;
    poster.join();
    writer.join();
    QCoreApplication::processEvents();
    window->removeEventFilter(&probe);
    Summarise(probe.delays, f);
    f.scrollMs = ScrollCost(form);
    form.Form_Unload();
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

// Lines of four CSV values, as a sensor board would send them.
QByteArray CsvPattern() {
    QByteArray bytes;
    QRandomGenerator generator(7);
    while (bytes.size() < (1 << 20))
        bytes += QByteArray::number(generator.bounded(4000) / 100.0, 'f', 2) + ',' +
                 QByteArray::number(generator.bounded(100)) + ',' +
                 QByteArray::number(900 + generator.bounded(2000) / 10.0, 'f', 1) + ',' +
                 QByteArray::number(generator.bounded(5000)) + "\r\n";
    return bytes;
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
    return {double(total) / MB / seconds, cpu / (double(total) / MB)};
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
    std::printf("  readout   : %8.1f MB/s with the Readout window on four CSV channels, %.1f MB/s "
                "without (%.1f %% slower; %.4f and %.4f CPU s/MB), shipped settings\n",
                shown.first, plain.first, (1 - shown.first / plain.first) * 100, shown.second,
                plain.second);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool alone = args.contains(QStringLiteral("--terminal")) ||
                       args.contains(QStringLiteral("--view")) ||
                       args.contains(QStringLiteral("--qlistview"));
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
    const Figures run = alone ? RunTerminal(total, kind, pattern) : RunForm(total, pattern);
    const double small = AppendCost(10, !alone, pattern);
    const double large = AppendCost(5000000, !alone, pattern);

    const double mb = double(total) / MB;
    const char *shown = !alone                  ? ", the main window offscreen"
                        : kind == View::Uniform ? ", terminal alone, shown in a UniformListView"
                        : kind == View::QtList  ? ", terminal alone, shown in a QListView"
                                                : ", terminal alone, no view";
    std::printf("receive_bench: %.0f MB through a pty, Hex, 16 bytes a line, no auto-clear%s\n", mb,
                shown);
    std::printf("  logged    : %8.1f MB/s end to end, %.4f CPU s/MB, %.2f bytes of "
                "memory per received byte\n",
                mb / run.seconds, run.cpu / mb, double(run.rssGrowth) / double(total));
    std::printf("  blocks    : %d, %.0f bytes each on average\n", run.blocks,
                double(total) / qMax(1, run.blocks));
    std::printf("  bare read : %8.1f MB/s, %.4f CPU s/MB\n", mb / bare.seconds, bare.cpu / mb);
    std::printf("  ratio     : %8.2f of the bare loop's speed, %.1f x its CPU per MB\n",
                bare.seconds / run.seconds, run.cpu / bare.cpu);
    std::printf("  input-event latency during the flood: median %.2f ms, worst %.2f ms (%d "
                "samples)\n",
                run.latencyMedianMs, run.latencyWorstMs, run.latencySamples);
    std::printf("  append of a 4 KiB block: %.0f ns with 10 lines, %.0f ns with 5 million lines "
                "(ratio %.2f)\n",
                small, large, large / small);
    if (!alone)
        std::printf("  scrolling the log of %d lines: %.3f ms a page, painted\n", run.lines,
                    run.scrollMs);
    if (!alone)
        PrintReadoutRow(std::min<qint64>(total, 30 * qint64(MB)));
    return 0;
}
