#include "capturewriter.h"

#include "platform/core/errors.h"

#include <QMetaObject>
#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Tarvelink {

namespace {

// A FIFO that nobody reads would hold a blocking open, and the window with
// it, until a reader comes; opened without blocking it is refused at once.
// Writes then block as for any file: they run on the writer's thread.
void OpenForAppending(QFile &file, const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        throw Error(error == ENXIO ? QStringLiteral("no program reads from it")
                                   : qt_error_string(error));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const QString description = qt_error_string(errno);
        ::close(fd);
        throw Error(description);
    }
    // O_APPEND already puts every write at the end; QFile's Append would
    // seek there first, which a pipe refuses.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const QString description = file.errorString();
        ::close(fd);
        throw Error(description);
    }
}

} // namespace

CaptureWriter::CaptureWriter() = default;

CaptureWriter::~CaptureWriter() {
    stop();
}

void CaptureWriter::start(const QString &bytesPath, const QString &logPath) {
    stop();
    OpenForAppending(m_bytesFile, bytesPath);
    try {
        OpenForAppending(m_logFile, logPath);
    } catch (const Error &) {
        m_bytesFile.close();
        throw;
    }
    begin();
}

void CaptureWriter::start(const QString &path) {
    stop();
    OpenForAppending(m_bytesFile, path);
    begin();
}

void CaptureWriter::begin() {
    m_queue.clear();
    m_queuedBytes = 0;
    m_stopping = false;
    m_failed = false;
    m_thread = std::thread([this] { run(); });
}

void CaptureWriter::stop() {
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    m_bytesFile.close();
    m_logFile.close();
}

void CaptureWriter::append(Stream stream, QByteArray bytes) {
    if (bytes.isEmpty() || !m_thread.joinable())
        return;
    bool overflow = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_failed)
            return;
        overflow = m_queuedBytes + bytes.size() > MaxQueuedBytes;
        if (overflow) {
            m_failed = true;
            m_queue.clear();
        } else {
            m_queuedBytes += bytes.size();
            m_queue.push_back({stream, std::move(bytes)});
        }
    }
    if (overflow)
        fail(QStringLiteral("The disk does not keep up with the capture."));
    else
        m_wake.notify_one();
}

void CaptureWriter::run() {
    std::vector<Chunk> batch;
    for (;;) {
        bool last = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            batch.swap(m_queue);
            m_queuedBytes = 0;
            last = m_stopping;
        }
        QString error;
        if (!batch.empty() && !writeBatch(batch, error)) {
            {
                const std::lock_guard lock(m_mutex);
                m_failed = true;
                m_queue.clear();
            }
            fail(error);
        }
        batch.clear();
        if (last)
            return;
    }
}

bool CaptureWriter::writeBatch(std::vector<Chunk> &batch, QString &error) {
    for (const Chunk &chunk : batch) {
        QFile &file = chunk.stream == Stream::Bytes ? m_bytesFile : m_logFile;
        if (file.write(chunk.bytes) != chunk.bytes.size()) {
            error = file.errorString();
            return false;
        }
    }
    for (QFile *file : {&m_bytesFile, &m_logFile}) {
        if (file->isOpen() && !file->flush()) {
            error = file->errorString();
            return false;
        }
    }
    return true;
}

// Called from either thread; the signal is raised on the writer's own.
void CaptureWriter::fail(const QString &description) {
    QMetaObject::invokeMethod(
        this, [this, description] { emit failed(description); }, Qt::QueuedConnection);
}

} // namespace Tarvelink
