/*
 * Runs ser2net as a child process with a configuration built from the connections collected so
 * far. add() only picks a port and records it, so every call belongs before start(), which writes
 * the YAML file, launches the program and waits for the ports. stop() ends the process but keeps
 * the connections, so a later start() serves the same ports.
 */
#include "ser2netserver.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

namespace Tarvelink {

namespace {

// Listening without a port number makes the kernel choose a free one. The probe closes on return,
// which leaves the port for ser2net to bind; 0 means that listening failed.
quint16 FreeTcpPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

// Read from the kernel's socket table rather than by connecting: a probe
// connection would make ser2net open and close the device under the test.
bool Listening(quint16 port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        // Field 1 is the local address and field 3 the socket state, where 0A means listening.
        // simplified() removes the padding that would otherwise shift the fields.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

} // namespace

QString Ser2netServer::program() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    // The sbin folders are often not in an ordinary user's PATH.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

Ser2netServer::~Ser2netServer() {
    stop();
}

quint16 Ser2netServer::add(Mode mode, const QString &device) {
    // Nothing holds a port between add() and start(), so the kernel may offer one that an earlier
    // connection already has.
    const auto taken = [&](quint16 port) {
        for (const Connection &c : m_connections) {
            if (c.port == port)
                return true;
        }
        return false;
    };
    for (int attempt = 0; attempt < 10; ++attempt) {
        const quint16 port = FreeTcpPort();
        if (port != 0 && !taken(port)) {
            m_connections.append({mode, device, port});
            return port;
        }
    }
    return 0;
}

QString Ser2netServer::start(const QString &folder) {
    const QString config = folder + QStringLiteral("/ser2net.yaml");
    QFile yaml(config);
    if (!yaml.open(QIODevice::WriteOnly))
        return yaml.errorString();
    for (const Connection &c : m_connections) {
        const QString accepter =
            c.mode == Mode::Rfc2217 ? QStringLiteral("telnet(rfc2217),tcp") : QStringLiteral("tcp");
        yaml.write(QStringLiteral("connection: &c%1\n"
                                  "  accepter: %2,127.0.0.1,%1\n"
                                  "  connector: serialdev,%3,9600n81,local\n")
                       .arg(c.port)
                       .arg(accepter, c.device)
                       .toUtf8());
    }
    yaml.close();

    // In the foreground, without UUCP locks, with its pid file in the
    // caller's folder.
    m_process = std::make_unique<QProcess>();
    // Merged, so the error text below also holds what ser2net wrote to standard error.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program(), {"-n", "-u", "-P", folder + "/ser2net.pid", "-c", config});
    if (!m_process->waitForStarted())
        return m_process->errorString();
    const auto allListening = [&] {
        for (const Connection &c : m_connections) {
            if (!Listening(c.port))
                return false;
        }
        return true;
    };
    // The wait also ends when the process dies, so a bad configuration fails at once instead of
    // after ten seconds; the state is therefore checked again below.
    const bool ready = QTest::qWaitFor(
        [&] { return m_process->state() != QProcess::Running || allListening(); }, 10000);
    if (!ready || m_process->state() != QProcess::Running)
        return QStringLiteral("ser2net did not start listening: ") +
               QString::fromLocal8Bit(m_process->readAll());
    return QString();
}

void Ser2netServer::stop() {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }
    m_process.reset();
}

} // namespace Tarvelink
