#include "loopbackserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tarvelink {

LoopbackServer::LoopbackServer(Session session) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(m_listener, 1) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    // Port 0 was bound, so the system chose one; getsockname has put it in address.
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, session = std::move(session)] {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return;
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        session(peer);
        ::close(peer);
    });
}

// The thread polls the listener, so it is joined before the socket closes; without a client that
// takes up to 10 s.
LoopbackServer::~LoopbackServer() {
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

bool SendAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from done.
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace Tarvelink
