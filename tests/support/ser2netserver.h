#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <memory>

namespace Tarvelink {

// ser2net in the foreground, serving devices (ptys) on loopback ports that
// nobody else listens on: the far end of socket:// and rfc2217:// ports.
class Ser2netServer {
public:
    enum class Mode { Raw, Rfc2217 };

    // Empty when ser2net is not installed.
    static QString program();

    Ser2netServer() = default;
    ~Ser2netServer();
    Ser2netServer(const Ser2netServer &) = delete;
    Ser2netServer &operator=(const Ser2netServer &) = delete;

    // Serves device on a free loopback port from start() on; 0 when no
    // port is free.
    quint16 add(Mode mode, const QString &device);
    // Writes its configuration and pid file into folder and waits until
    // every port listens; empty on success, else what went wrong.
    QString start(const QString &folder);
    void stop();

private:
    struct Connection {
        Mode mode;
        QString device;
        quint16 port;
    };
    QList<Connection> m_connections;
    std::unique_ptr<QProcess> m_process;
};

} // namespace Tarvelink
