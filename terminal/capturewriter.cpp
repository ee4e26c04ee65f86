#include "capturewriter.h"

#include "platform/core/errors.h"
#include "platform/core/regularfile.h"

#include <QMetaObject>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Tarvelink {

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A FIFO that nobody reads would hold a blocking open, and the window with
// it, until a reader comes; opened without blocking it is refused at once.
// O_APPEND puts every write at the end, which a pipe takes as well.
int OpenForAppending(const QString &path) {
    const int fd = OpenWithoutBlocking(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
        const int error = errno;
        throw Error(error == ENXIO ? QStringLiteral("no program reads from it")
                                   : SystemError(error));
    }
    return fd;
}

sigset_t BrokenPipeSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

// A write into a pipe whose reader has left raises SIGPIPE, which would end
// the whole program; held back on the writer's thread, the write fails with
// EPIPE instead, and the signal it left waiting is taken here.
void HoldBackBrokenPipe() {
    const sigset_t set = BrokenPipeSignal();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TakeBrokenPipe() {
    const sigset_t set = BrokenPipeSignal();
    const timespec none{};
    while (sigtimedwait(&set, nullptr, &none) == SIGPIPE) {
    }
}

} // namespace

CaptureWriter::CaptureWriter() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CaptureWriter::~CaptureWriter() {
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void CaptureWriter::start(const QString &bytesPath, const QString &logPath) {
    stop();
    const int bytesFd = OpenForAppending(bytesPath);
    try {
        m_logFd = OpenForAppending(logPath);
    } catch (const Error &) {
        ::close(bytesFd);
        throw;
    }
    m_bytesFd = bytesFd;
    begin();
}

void CaptureWriter::start(const QString &path) {
    stop();
    m_bytesFd = OpenForAppending(path);
    begin();
}

void CaptureWriter::begin() {
    m_queue.clear();
    m_queuedBytes = 0;
    m_stopping = false;
    m_failed = false;
    ++m_generation;
    m_thread = std::thread([this, generation = m_generation] { run(generation); });
}

void CaptureWriter::stop() {
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_giveUpAt = std::chrono::steady_clock::now() + StopGrace;
    }
    m_wakeUp.notify_one();
    wake();
    m_thread.join();
    closeFiles();
}

void CaptureWriter::closeFiles() {
    for (int *fd : {&m_bytesFd, &m_logFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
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
    if (overflow) {
        // The writer may be waiting on a reader that takes nothing.
        wake();
        m_wakeUp.notify_one();
        fail(m_generation, QStringLiteral("The disk does not keep up with the capture."));
    } else {
        m_wakeUp.notify_one();
    }
}

void CaptureWriter::run(quint64 generation) {
    HoldBackBrokenPipe();
    std::vector<Chunk> batch;
    for (;;) {
        bool last = false;
        {
            std::unique_lock lock(m_mutex);
            m_wakeUp.wait(lock, [this] { return m_stopping || m_failed || !m_queue.empty(); });
            if (m_failed)
                return;
            batch.swap(m_queue);
            m_queuedBytes = 0;
            last = m_stopping;
        }
        QString error;
        if (!batch.empty() && !writeBatch(batch, error)) {
            bool told = false;
            {
                const std::lock_guard lock(m_mutex);
                told = m_failed;
                m_failed = true;
                m_queue.clear();
            }
            if (!told)
                fail(generation, error);
            return;
        }
        batch.clear();
        if (last)
            return;
    }
}

bool CaptureWriter::writeBatch(const std::vector<Chunk> &batch, QString &error) {
    for (const Chunk &chunk : batch) {
        if (!writeAll(chunk.stream == Stream::Bytes ? m_bytesFd : m_logFd, chunk.bytes, error))
            return false;
    }
    return true;
}

bool CaptureWriter::writeAll(int fd, const QByteArray &bytes, QString &error) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        const int reason = n < 0 ? errno : EIO;
        if (reason == EINTR)
            continue;
        if (reason == EAGAIN) {
            if (!awaitRoom(fd, error))
                return false;
            continue;
        }
        if (reason == EPIPE)
            TakeBrokenPipe();
        error = SystemError(reason);
        return false;
    }
    return true;
}

// A pipe or device that is full takes more once its reader reads. The wait
// ends early when the capture failed meanwhile, and at StopGrace after a
// stop.
bool CaptureWriter::awaitRoom(int fd, QString &error) {
    using namespace std::chrono;
    for (;;) {
        int timeout = -1;
        {
            const std::lock_guard lock(m_mutex);
            if (m_failed)
                return false;
            if (m_stopping) {
                const auto left = ceil<milliseconds>(m_giveUpAt - steady_clock::now());
                if (left.count() <= 0) {
                    error = QStringLiteral("its reader took nothing for %1 s; what was left "
                                           "to write is lost")
                                .arg(double(StopGrace.count()) / 1000.0);
                    return false;
                }
                timeout = int(left.count());
            }
        }
        pollfd waits[2] = {{fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(waits, 2, timeout) < 0 && errno != EINTR) {
            error = SystemError(errno);
            return false;
        }
        if (waits[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t taken = ::read(m_wakeFd, &count, sizeof count);
        }
        if (waits[0].revents != 0)
            return true;
    }
}

void CaptureWriter::wake() {
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the writer wakes anyway.
    [[maybe_unused]] const ssize_t added = ::write(m_wakeFd, &one, sizeof one);
}

// Called from either thread; the signal is raised in the event loop, and
// only while the capture it belongs to is the last one started.
void CaptureWriter::fail(quint64 generation, const QString &description) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, description] {
            if (generation == m_generation)
                emit failed(description);
        },
        Qt::QueuedConnection);
}

} // namespace Tarvelink
