#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Tarvelink {

// Appends to a capture's two files from a thread of its own, so a slow or
// full disk never holds up the receive path. What is queued between two
// wake-ups of the thread goes out in one write per file.
class CaptureWriter : public QObject {
    Q_OBJECT
public:
    enum class Stream { Bytes, Log };
    // More than this waiting means the disk has fallen far behind the line;
    // the capture then fails rather than grow without bound.
    static constexpr qsizetype MaxQueuedBytes = qsizetype(16) << 20;

    CaptureWriter();
    ~CaptureWriter() override;
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    // Opens both files for appending (creating them); raises Error.
    void start(const QString &bytesPath, const QString &logPath);
    // The same for one file, the Bytes stream.
    void start(const QString &path);
    // Writes what is queued, closes the files and ends the thread.
    void stop();
    bool active() const { return m_thread.joinable(); }

    // Queued without waiting. After a failure nothing more is kept.
    void append(Stream stream, QByteArray bytes);

signals:
    // A write failed or the queue overflowed; told once, from the event loop.
    void failed(const QString &description);

private:
    struct Chunk {
        Stream stream;
        QByteArray bytes;
    };
    void begin();
    void run();
    bool writeBatch(std::vector<Chunk> &batch, QString &error);
    void fail(const QString &description);

    QFile m_bytesFile;
    QFile m_logFile;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Chunk> m_queue;
    qsizetype m_queuedBytes = 0;
    bool m_stopping = false;
    bool m_failed = false;
};

} // namespace Tarvelink
