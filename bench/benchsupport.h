#pragma once

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

namespace Tarvelink::Bench {

inline double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds of the calling thread, user and system.
inline double ThreadCpu() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline qint64 StatusBytes(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Starts the peak resident size afresh.
inline void ResetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A settings file mapping port 1 to device, 16 bytes a line.
inline QString WriteSettings(const QTemporaryDir &dir, const QString &device, int autoClear = 0,
                             int clearLines = 1) {
    const QString path = dir.filePath(QStringLiteral("tarvelink.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[Setting]\nPort=1\nBordRate=115200,n,8,1\nSendStr=1\nAutoClear=" +
               QByteArray::number(autoClear) + "\nClearLines=" + QByteArray::number(clearLines) +
               "\nLineBytes=16\n[Ports]\n1=" + device.toLocal8Bit() + "\n");
    return path;
}

// A mebibyte of lines of four CSV values, as a sensor board would send them.
inline QByteArray CsvPattern() {
    QByteArray bytes;
    QRandomGenerator generator(7);
    while (bytes.size() < (1 << 20))
        bytes += QByteArray::number(generator.bounded(4000) / 100.0, 'f', 2) + ',' +
                 QByteArray::number(generator.bounded(100)) + ',' +
                 QByteArray::number(900 + generator.bounded(2000) / 10.0, 'f', 1) + ',' +
                 QByteArray::number(generator.bounded(5000)) + "\r\n";
    return bytes;
}

// CPU seconds of the whole process, all threads, user and system.
inline double ProcessCpuSelf() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

constexpr double MB = 1e6;
constexpr double MiB = 1 << 20;

} // namespace Tarvelink::Bench
