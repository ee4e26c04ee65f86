// Copy and Find on a log of a million lines (Hex, 16 bytes a line), with and
// without timestamps: how long a Copy All takes to build its text, and how a
// Find of the last line splits into slices between which the window runs.
//
//   logtools_bench [LINES]

#include "benchsupport.h"
#include "log/logmodel.h"
#include "log/logsearch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Tarvelink;
using namespace Tarvelink::Bench;

namespace {

void Measure(LogModel &log, bool timestamps) {
    log.setTimestamps(timestamps);
    const int rows = log.count();
    double start = Now();
    const QString all = log.text(0, rows - 1);
    const double copy = Now() - start;
    std::printf("  %-14s copy all : %7.1f ms, %lld characters (%.1f ns a line)\n",
                timestamps ? "timestamps on" : "timestamps off", copy * 1e3,
                static_cast<long long>(all.size()), copy * 1e9 / rows);

    LogSearch search(log);
    QEventLoop loop;
    double last = 0;
    double longest = 0;
    int slices = 0;
    // A timer of the event loop, as a click or a repaint would be: how long
    // it waits while the search runs is what the window feels.
    double longestWait = 0;
    double tick = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const double now = Now();
        if (tick > 0)
            longestWait = std::max(longestWait, now - tick);
        tick = now;
    });
    QObject::connect(&search, &LogSearch::progress, &search, [&](int) {
        const double now = Now();
        longest = std::max(longest, now - last);
        last = now;
        ++slices;
    });
    int found = -2;
    QObject::connect(&search, &LogSearch::finished, &search, [&](int row) {
        const double now = Now();
        longest = std::max(longest, now - last);
        found = row;
        loop.quit();
    });
    start = Now();
    last = start;
    ticker.start();
    search.start(QStringLiteral("needle"), 0, true);
    if (found == -2)
        loop.exec();
    ticker.stop();
    const double total = Now() - start;
    std::printf("  %-14s find last: %7.1f ms in %d slices, longest %.1f ms, event loop "
                "waited at most %.1f ms, found row %d\n",
                "", total * 1e3, slices + 1, longest * 1e3, longestWait * 1e3, found);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(2, atoi(argv[1])) : 1000000;
    LogModel log;
    const QByteArray bytes = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    for (int i = 0; i < lines - 1; ++i)
        log.append(false, DataTypeHex, bytes, i, LogModel::End::Open);
    log.append(false, DataTypeAscii, "needle");
    std::printf("logtools_bench: %d Hex lines of %lld bytes\n", lines,
                static_cast<long long>(log.line(0).size()));
    Measure(log, false);
    Measure(log, true);
    return 0;
}
