// The Readout window at line rate: the real main window with the Readout
// window open on eight CSV channels, on a private Xvfb when Xvfb is
// installed (offscreen otherwise), fed through a pty with 1000 lines a
// second for the given seconds, shown and then hidden. Prints the main
// thread's share of one core both ways (the difference is the window's), the
// chart's paints a second, then the same window idle: the program's wake-ups
// and the chart's paints a second once the lines stop.
//   build/readout_bench [--seconds N] [--offscreen]
//   build/readout_bench --intake [MEBIBYTES]
// --intake times the reading of a flood alone, without window or event loop:
// the receive bench's CSV lines of four values in blocks of 4 KiB, through
// the header book the main window keeps (and its random-byte flood through
// the book) and through the Readout on the four channels (values, history,
// chart), in nanoseconds a line; 30 MiB unless told (the history is full
// after about 20).

#include "bench/benchprocess.h"
#include "bench/benchsupport.h"
#include "platform/gui/recordingdialogs.h"
#include "readout/channelreader.h"
#include "readout/headerbook.h"
#include "readout/linesplitter.h"
#include "readout/readout.h"
#include "readout/readouthost.h"
#include "readout/readoutwindow.h"
#include "readout/stripchart.h"
#include "shell/form1.h"
#include "shell/windowimages.h"
#include "terminal/terminal.h"
#include "tests/support/ptypair.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;
using namespace Tarvelink::Bench;

namespace {

constexpr int LinesPerSecond = 1000;
constexpr int Channels = 8;

QByteArray Line(int i) {
    QByteArray line;
    for (int c = 0; c < Channels; ++c) {
        if (c)
            line += ',';
        line += QByteArray::number(std::pow(10.0, c) * (1 + std::sin(i / 50.0 + c)), 'f', 2);
    }
    return line + "\r\n";
}

QByteArray Settings(const PtyPair &pty) {
    QByteArray text = "[Setting]\nPort=1\nBordRate=115200,n,8,1\nSendStr=1\nAutoClear=1\n"
                      "ClearLines=1000\nLineBytes=16\n[Ports]\n1=" +
                      pty.slavePath().toLocal8Bit() + "\n[Readout]\nChannels=8\n";
    for (int c = 1; c <= Channels; ++c)
        text += "Name" + QByteArray::number(c) + "=ch" + QByteArray::number(c) + "\nField" +
                QByteArray::number(c) + '=' + QByteArray::number(c) + '\n';
    return text;
}

// Runs the event loop for seconds, counting its wake-ups.
quint64 Run(double seconds) {
    std::atomic<quint64> wakes = 0;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    const auto counting = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher,
                                           [&] { ++wakes; });
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    return wakes;
}

constexpr qsizetype IntakeBlock = 4096;
constexpr int IntakeMebibytes = 30;

// The CSV pattern in blocks as the terminal hands them on.
std::vector<QByteArray> IntakeBlocks(const QByteArray &pattern) {
    std::vector<QByteArray> blocks;
    for (qsizetype at = 0; at < pattern.size(); at += IntakeBlock)
        blocks.push_back(pattern.mid(at, IntakeBlock));
    return blocks;
}

// Nanoseconds a line of taking the mebibyte of blocks rounds times.
template <typename Take>
double IntakeCost(const std::vector<QByteArray> &blocks, int rounds, Take take) {
    qsizetype lines = 0;
    for (const QByteArray &block : blocks)
        lines += block.count('\n');
    const double t0 = ThreadCpu();
    for (int round = 0; round < rounds; ++round)
        for (const QByteArray &block : blocks)
            take(block);
    return (ThreadCpu() - t0) / double(lines * rounds) * 1e9;
}

int PrintIntake(int rounds) {
    const std::vector<QByteArray> blocks = IntakeBlocks(CsvPattern());
    HeaderBook headers;
    const double headerCost =
        IntakeCost(blocks, rounds, [&](const QByteArray &block) { headers.TakeBlock(block); });
    // The receive bench's flood: lines of random bytes, nearly all headers.
    QByteArray noise(1 << 20, Qt::Uninitialized);
    QRandomGenerator(42).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const std::vector<QByteArray> noiseBlocks = IntakeBlocks(noise);
    HeaderBook noiseHeaders;
    const double noiseCost = IntakeCost(
        noiseBlocks, rounds, [&](const QByteArray &block) { noiseHeaders.TakeBlock(block); });
    ChannelList channels(4);
    for (int c = 0; c < 4; ++c)
        channels[std::size_t(c)].Field = c + 1;
    channels[3].High = 4000;
    const ChannelReader reader(channels);
    std::vector<std::optional<double>> values(channels.size());
    LineSplitter lines;
    const double readingCost = IntakeCost(blocks, rounds, [&](const QByteArray &block) {
        lines.Feed(block, [&](QByteArrayView line) { return reader.Read(line, values) || true; });
    });
    Readout readout(channels);
    const double readoutCost =
        IntakeCost(blocks, rounds, [&](const QByteArray &block) { readout.TakeBlock(block); });
    std::printf("readout_bench --intake: %d MiB of lines of four CSV values in blocks of %lld "
                "bytes\n",
                rounds, qlonglong(IntakeBlock));
    std::printf("  header book: %6.1f ns a line; on random bytes %.1f ns a line of about 256\n",
                headerCost, noiseCost);
    std::printf("  reading:     %6.1f ns a line (lines cut, the four numbers read)\n", readingCost);
    std::printf("  Readout:     %6.1f ns a line (the same, and values, history, chart), %lld "
                "rows kept\n",
                readoutCost, qlonglong(readout.history().rows()));
    const double exportStart = ThreadCpu();
    const qsizetype exported = HistoryCsv(readout.history(), {"a", "b", "c", "d"}).size();
    std::printf("  Export CSV:  %6.1f ns a row, %lld bytes\n",
                (ThreadCpu() - exportStart) / double(readout.history().rows()) * 1e9,
                qlonglong(exported));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const qsizetype at = args.indexOf(QStringLiteral("--intake")); at >= 0) {
        const int mebibytes = args.value(at + 1).toInt();
        return PrintIntake(mebibytes > 0 ? mebibytes : IntakeMebibytes);
    }
    int seconds = 10;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QStringLiteral("--seconds"))
            seconds = qMax(1, args[i + 1].toInt());
    XServer x;
    const bool withX = !args.contains(QStringLiteral("--offscreen")) && x.Start();
    if (withX) {
        qputenv("DISPLAY", QByteArray::fromStdString(x.Display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    SendWindowImagesOverTheConnection();
    QApplication app(argc, argv);

    PtyPair pty;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarvelink.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(Settings(pty));
    file.close();
    RecordingDialogs dialogs;
    Form1 form(dialogs, path);
    if (!form.Form_Load() || !form.terminal().Comm().portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    form.show();
    form.ShowReadout();
    ReadoutWindow &window = *form.readout().window();
    Run(0.5);

    std::atomic<bool> feeding = true;
    std::thread writer([&] {
        const double start = Now();
        for (int i = 0; feeding; ++i) {
            const double due = start + double(i) / LinesPerSecond;
            const double wait = due - Now();
            if (wait > 0)
                usleep(useconds_t(wait * 1e6));
            const QByteArray line = Line(i);
            if (::write(pty.masterFd(), line.constData(), size_t(line.size())) < 0)
                return;
        }
    });
    // The same feed with the window shown and hidden: the difference is the
    // window's cost, beside the log's own at this rate.
    const quint64 paints0 = window.chart()->paints();
    const double cpu0 = ThreadCpu();
    const double x0 = x.Cpu();
    const double t0 = Now();
    Run(seconds);
    const double busy = Now() - t0;
    const double cpu = ThreadCpu() - cpu0;
    const double xCpu = x.Cpu() - x0;
    const quint64 paints = window.chart()->paints() - paints0;
    window.hide();
    const double hiddenCpu0 = ThreadCpu();
    const double hiddenX0 = x.Cpu();
    const double hiddenT0 = Now();
    Run(seconds);
    const double hiddenBusy = Now() - hiddenT0;
    const double hiddenCpu = ThreadCpu() - hiddenCpu0;
    const double hiddenX = x.Cpu() - hiddenX0;
    window.show();
    feeding = false;
    writer.join();

    Run(1.0);
    const quint64 idlePaints0 = window.chart()->paints();
    const double idleCpu0 = ProcessCpuSelf();
    const quint64 idleWakes = Run(5.0);
    const double idleCpu = ProcessCpuSelf() - idleCpu0;
    const quint64 idlePaints = window.chart()->paints() - idlePaints0;

    std::printf("readout_bench: %d lines/s of %d CSV channels for %d s into the Readout window "
                "(%s), %lld rows kept\n",
                LinesPerSecond, Channels, seconds, withX ? "on a private Xvfb" : "offscreen",
                qint64(window.readout().history().rows()));
    const double share = cpu / busy - hiddenCpu / hiddenBusy;
    std::printf("  shown: main thread %.1f %% of a core, X server %.1f %%; %.1f chart paints/s\n",
                cpu / busy * 100, xCpu / busy * 100, double(paints) / busy);
    std::printf("  hidden: main thread %.1f %% of a core, X server %.1f %% (the log alone)\n",
                hiddenCpu / hiddenBusy * 100, hiddenX / hiddenBusy * 100);
    std::printf("    the window's share %.1f %% of a core (target at most 10 %%): %s; at most one "
                "paint a frame (62.5/s): %s\n",
                share * 100, share <= 0.10 ? "met" : "MISSED",
                double(paints) / busy <= 62.5 ? "met" : "MISSED");
    std::printf("  idle: %.1f wake-ups/s, %.1f chart paints/s, %.2f %% of a core\n",
                double(idleWakes) / 5.0, double(idlePaints) / 5.0, idleCpu / 5.0 * 100);
    form.Form_Unload();
    return 0;
}
