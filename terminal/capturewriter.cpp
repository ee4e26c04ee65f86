#include "capturewriter.h"

#include "errors.h"

#include <QMetaObject>
#include <QPointer>

namespace Tarvelink {

CaptureWriter::CaptureWriter() = default;

CaptureWriter::~CaptureWriter() {
    stop();
}

void CaptureWriter::start(const QString &bytesPath, const QString &logPath) {
    stop();
    m_bytesFile.setFileName(bytesPath);
    m_logFile.setFileName(logPath);
    if (!m_bytesFile.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Error(m_bytesFile.errorString());
    if (!m_logFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString description = m_logFile.errorString();
        m_bytesFile.close();
        throw Error(description);
    }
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
        if (!file->flush()) {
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
