/*
 * Opens a pseudo-terminal pair in raw mode and moves bytes through its master end with plain
 * system calls. The constructor sets both descriptors or neither, so a negative m_master means a
 * failed pair or one whose master was closed since. The slave descriptor stays open until the
 * destructor.
 */
#include "ptypair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace Tarvelink {

PtyPair::PtyPair() {
    char name[256] = {};
    termios raw{};
    // Raw from the start, so the line discipline neither echoes nor translates bytes before the
    // program applies its own modes.
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Child processes (a device server under test) must not inherit the
    // test's ends: holding them open, they would never see the device close.
    for (const int fd : {m_master, m_slave})
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PtyPair::write(const QByteArray &data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(m_master, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            // EAGAIN comes up once PtyPeer has made the master non-blocking; the loop then retries
            // at once.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray PtyPair::read(int count, int timeoutMs) {
    QByteArray result;
    char buffer[65536];
    while (result.size() < count) {
        pollfd p{m_master, POLLIN, 0};
        // The timeout starts again for each piece, and the last piece may carry the result past
        // count.
        if (::poll(&p, 1, timeoutMs) <= 0)
            break;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.append(buffer, n);
    }
    return result;
}

void PtyPair::closeMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

} // namespace Tarvelink
