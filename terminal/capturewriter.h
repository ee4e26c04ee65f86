#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Tarvelink {

// Appends to a capture's two files from a thread of its own, so a slow or
// full disk never holds up the receive path. What is queued between two
// wake-ups of the thread goes out in one write per file. A file may be a
// FIFO into another program: a reader that leaves ends the capture with
// "Broken pipe", and one that stops reading holds nothing up for long.
class CaptureWriter : public QObject {
    Q_OBJECT
public:
    enum class Stream { Bytes, Log };
    // More than this waiting means the disk has fallen far behind the line;
    // the capture then fails rather than grow without bound.
    static constexpr qsizetype MaxQueuedBytes = qsizetype(16) << 20;
    // How long stop() lets a target that takes nothing more hold it before
    // what is still queued is given up.
    static constexpr std::chrono::milliseconds StopGrace{2000};

    CaptureWriter();
    ~CaptureWriter() override;
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    // Opens both files for appending (creating them); raises Error.
    void start(const QString &bytesPath, const QString &logPath);
    // The same for one file, the Bytes stream.
    void start(const QString &path);
    // Writes what is queued, closes the files and ends the thread, within
    // StopGrace of a target that takes nothing: what is left then is
    // dropped, and failed says so.
    void stop();
    bool active() const { return m_thread.joinable(); }

    // Queued without waiting. After a failure nothing more is kept.
    void append(Stream stream, QByteArray bytes);

signals:
    // A write failed, the queue overflowed or stop() dropped bytes; told
    // once a capture, from the event loop, even after stop().
    void failed(const QString &description);

private:
    struct Chunk {
        Stream stream;
        QByteArray bytes;
    };
    void begin();
    void run(quint64 generation);
    bool writeBatch(const std::vector<Chunk> &batch, QString &error);
    bool writeAll(int fd, const QByteArray &bytes, QString &error);
    bool awaitRoom(int fd, QString &error);
    void wake();
    void fail(quint64 generation, const QString &description);
    void closeFiles();

    int m_bytesFd = -1;
    int m_logFd = -1;
    // Readable when the writer is to look at m_stopping or m_failed again,
    // however it waits.
    int m_wakeFd = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::vector<Chunk> m_queue;
    qsizetype m_queuedBytes = 0;
    bool m_stopping = false;
    bool m_failed = false;
    std::chrono::steady_clock::time_point m_giveUpAt;
    // Counts the captures, so a failure told late never ends a newer one.
    quint64 m_generation = 0;
};

} // namespace Tarvelink
