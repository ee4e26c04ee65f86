/*
 * Joins a child process's standard input and output to the master end of a pty, driven by socket
 * notifiers and QProcess signals. What the program prints passes the toPty hook into m_pending and
 * leaves as fast as the pty takes it. What arrives on the pty passes the toProgram hook and goes
 * to the program's input. Nothing moves unless the event loop runs.
 */
#include "ptypeer.h"

#include "ptypair.h"

#include <QSignalSpy>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Tarvelink {

PtyPeer::PtyPeer(PtyPair &pty, QObject *parent) : QObject(parent), m_pty(pty) {
    const int fd = m_pty.masterFd();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    m_writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // A write notifier fires for as long as the pty has room, so it stays off until bytes are left
    // waiting.
    m_writable->setEnabled(false);
    connect(m_readable.get(), &QSocketNotifier::activated, this, &PtyPeer::Master_Readable);
    connect(m_writable.get(), &QSocketNotifier::activated, this, &PtyPeer::Master_Writable);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &PtyPeer::Process_ReadyRead);
}

PtyPeer::~PtyPeer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void PtyPeer::start(const QString &program, const QStringList &arguments,
                    const QString &workingFolder) {
    if (!workingFolder.isEmpty())
        m_process.setWorkingDirectory(workingFolder);
    m_process.start(program, arguments);
}

bool PtyPeer::waitForFinished(int timeoutMs) {
    // A process that has already ended sends no further finished signal, and the spy would wait
    // out the whole timeout.
    if (m_process.state() == QProcess::NotRunning)
        return true;
    QSignalSpy finished(&m_process, &QProcess::finished);
    return finished.wait(timeoutMs);
}

void PtyPeer::Process_ReadyRead() {
    QByteArray bytes = m_process.readAllStandardOutput();
    // Counted before the hook, so bytes the hook drops or adds do not change the count.
    m_fromProgram += bytes.size();
    if (toPty)
        toPty(bytes);
    WriteToPty(bytes);
}

void PtyPeer::WriteToPty(const QByteArray &bytes) {
    m_pending += bytes;
    Master_Writable();
}

void PtyPeer::Master_Writable() {
    while (!m_pending.isEmpty()) {
        const ssize_t n =
            ::write(m_pty.masterFd(), m_pending.constData(), size_t(m_pending.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Mostly a full pty: the rest stays in m_pending and the write notifier brings control
            // back here.
            break;
        }
        m_pending.remove(0, n);
    }
    m_writable->setEnabled(!m_pending.isEmpty());
}

void PtyPeer::Master_Readable() {
    char buffer[65536];
    const ssize_t n = ::read(m_pty.masterFd(), buffer, sizeof buffer);
    if (n <= 0) {
        // EIO once nobody holds the program's side open: the line is gone.
        if (n < 0 && errno == EIO)
            m_readable->setEnabled(false);
        // A notifier left on after EIO would keep firing on the dead line.
        return;
    }
    QByteArray bytes(buffer, n);
    if (toProgram)
        toProgram(bytes);
    if (m_process.state() == QProcess::Running)
        m_process.write(bytes);
}

} // namespace Tarvelink
