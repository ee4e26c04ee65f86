#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <thread>

namespace Tarvelink {

// A loopback TCP server on a thread of its own, for peers scripted in
// tests: the serial control reads the answers to an opening without running
// the event loop, so the peer cannot live on the test's thread. The session
// runs with the one accepted connection, which is closed when it returns.
class LoopbackServer {
public:
    using Session = std::function<void(int peer)>;

    explicit LoopbackServer(Session session);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // 0 when no port could be had.
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// Sends all of bytes; false once the connection refuses (never SIGPIPE).
bool SendAll(int fd, const QByteArray &bytes);

} // namespace Tarvelink
