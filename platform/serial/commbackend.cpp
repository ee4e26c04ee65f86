#include "commbackend.h"

#include "platform/core/errors.h"

#include <QMetaObject>

#include <poll.h>
#include <sys/ioctl.h>

namespace Tarvelink {

namespace {

constexpr int ConnectTimeoutMs = 3000;
constexpr int ModemPollMs = 40;

QSerialPort::Parity ToParity(char parity) {
    switch (parity) {
    case 'e':
        return QSerialPort::EvenParity;
    case 'o':
        return QSerialPort::OddParity;
    case 'm':
        return QSerialPort::MarkParity;
    case 's':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

// termios has no 1.5 stop bits; a UART set to two stop bits sends 1.5 of
// them with 5 data bits, the one width where 1.5 is used.
QSerialPort::StopBits ToStopBits(int timesTwo) {
    return timesTwo >= 3 ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

QSerialPort::FlowControl ToFlowControl(FlowControl flow) {
    switch (flow) {
    case FlowControl::RtsCts:
        return QSerialPort::HardwareControl;
    case FlowControl::XonXoff:
        return QSerialPort::SoftwareControl;
    case FlowControl::None:
        break;
    }
    return QSerialPort::NoFlowControl;
}

bool HungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

SerialBackend::SerialBackend(const QString &path) : m_path(path) {
    m_port.setPortName(path);
    connect(&m_port, &QSerialPort::readyRead, this, &CommBackend::received);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialBackend::handleError);
    connect(&m_port, &QSerialPort::readChannelFinished, this, [this] {
        reportLost(QStringLiteral("The device %1 is no longer available").arg(m_path));
    });
    m_modemPoll.setInterval(ModemPollMs);
    connect(&m_modemPoll, &QTimer::timeout, this, &SerialBackend::readModemLines);
}

void SerialBackend::open(const LineSettings &settings) {
    if (!m_port.open(QIODevice::ReadWrite))
        throw Error(m_port.errorString());
    try {
        configure(settings);
    } catch (...) {
        m_port.close();
        throw;
    }
    const std::optional<int> bits = CurrentModemLineDriver().get(int(m_port.handle()));
    if (bits)
        m_modemLines = ModemLinesFromBits(*bits);
    else
        m_linesMissing = QStringLiteral("The device %1 has no modem control lines.").arg(m_path);
}

void SerialBackend::close() {
    m_lost = true;
    m_modemPoll.stop();
    if (m_port.isOpen()) {
        m_port.flush();
        m_port.close();
    }
}

void SerialBackend::apply(const LineSettings &settings) {
    configure(settings);
}

void SerialBackend::configure(const LineSettings &settings) {
    const bool ok = m_port.setBaudRate(settings.baudRate) &&
                    m_port.setParity(ToParity(settings.parity)) &&
                    m_port.setDataBits(QSerialPort::DataBits(settings.dataBits)) &&
                    m_port.setStopBits(ToStopBits(settings.stopBitsTimesTwo)) &&
                    m_port.setFlowControl(ToFlowControl(m_flow));
    if (!ok)
        throw Error(m_port.errorString());
}

// Qt only writes from the event loop. The first write of a burst is handed to
// the device at once; writes that follow it within half a millisecond (a file
// sent byte by byte) wait for the next event pass, so they go out together in
// one system call instead of one call per byte.
void SerialBackend::write(const QByteArray &bytes) {
    if (m_port.write(bytes) != bytes.size())
        throw Error(m_port.errorString());
    constexpr qint64 BurstNanoseconds = 500'000;
    if (!m_sinceFlush.isValid() || m_sinceFlush.nsecsElapsed() >= BurstNanoseconds) {
        m_port.flush();
        m_sinceFlush.start();
    }
}

void SerialBackend::setFlowControl(FlowControl flow) {
    m_flow = flow;
    if (m_port.isOpen() && !m_port.setFlowControl(ToFlowControl(flow)))
        throw Error(m_port.errorString());
}

void SerialBackend::setDtr(bool on) {
    setLine(TIOCM_DTR, on);
}

void SerialBackend::setRts(bool on) {
    setLine(TIOCM_RTS, on);
}

void SerialBackend::setLine(int bit, bool on) {
    if (m_linesMissing.isEmpty() && m_port.isOpen() &&
        !CurrentModemLineDriver().set(int(m_port.handle()), bit, on))
        throw Error(QStringLiteral("The device %1 refuses to set a control line").arg(m_path));
}

void SerialBackend::setBreak(bool on) {
    if (m_linesMissing.isEmpty() && m_port.isOpen())
        CurrentModemLineDriver().setBreak(int(m_port.handle()), on);
}

void SerialBackend::watchModemLines(bool on) {
    if (on && m_linesMissing.isEmpty() && m_port.isOpen())
        m_modemPoll.start();
    else
        m_modemPoll.stop();
}

void SerialBackend::readModemLines() {
    const std::optional<int> bits = CurrentModemLineDriver().get(int(m_port.handle()));
    if (!bits)
        return;
    const ModemLines lines = ModemLinesFromBits(*bits);
    if (lines == m_modemLines)
        return;
    m_modemLines = lines;
    emit modemLinesChanged();
}

void SerialBackend::handleError(QSerialPort::SerialPortError error) {
    // A hung-up tty gives a read that finds nothing (a ReadError whose
    // notifier would stay armed and spin) or EIO (a ResourceError); both end
    // the opening. The same two errors also come from a wake-up whose bytes
    // an earlier read already took, and from a write the full device could
    // not take yet (EAGAIN): Qt retries those, so they are no loss.
    // After a hang-up errno is often stale, so the text names the device.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    if (!HungUp(int(m_port.handle()))) {
        m_port.clearError();
        return;
    }
    reportLost(QStringLiteral("The device %1 is no longer available").arg(m_path));
}

void SerialBackend::reportLost(const QString &description) {
    if (m_lost)
        return;
    m_lost = true;
    emit lost(description);
}

void LoopBackend::write(const QByteArray &bytes) {
    m_buffer.append(bytes);
    if (m_announcing || bytes.isEmpty())
        return;
    m_announcing = true;
    QMetaObject::invokeMethod(this, &LoopBackend::announce, Qt::QueuedConnection);
}

void LoopBackend::announce() {
    m_announcing = false;
    if (!m_buffer.isEmpty())
        emit received();
}

SocketBackend::SocketBackend(const QString &host, quint16 port) : m_host(host), m_tcpPort(port) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &CommBackend::received);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        reportLost(QStringLiteral("The connection to %1:%2 was closed").arg(m_host).arg(m_tcpPort));
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            reportLost(m_socket.errorString());
    });
}

void SocketBackend::open(const LineSettings &) {
    m_socket.connectToHost(m_host, m_tcpPort);
    if (!m_socket.waitForConnected(ConnectTimeoutMs)) {
        const QString description = m_socket.errorString();
        m_socket.abort();
        throw Error(description);
    }
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void SocketBackend::close() {
    m_lost = true;
    m_socket.abort();
}

void SocketBackend::write(const QByteArray &bytes) {
    if (m_socket.write(bytes) != bytes.size())
        throw Error(m_socket.errorString());
}

void SocketBackend::reportLost(const QString &description) {
    if (m_lost)
        return;
    m_lost = true;
    emit lost(description);
}

} // namespace Tarvelink
