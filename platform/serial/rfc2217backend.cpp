#include "rfc2217backend.h"

#include "platform/core/errors.h"
#include "platform/core/logging.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QScopeGuard>
#include <QtEndian>

namespace Tarvelink {

namespace {

constexpr int ConnectTimeoutMs = 3000;
constexpr int AnswerTimeoutMs = 3000;
// Bytes the socket takes from the network ahead of decoding.
constexpr qint64 SocketReadBuffer = 64 * 1024;
// Replies and device bytes queued for the server before reading stops.
constexpr qint64 MaxQueuedOutput = 64 * 1024;
// How long the queue may stay over its bound before the port is closed.
constexpr int StalledMs = 3000;

quint8 ParityCode(char parity) {
    switch (parity) {
    case 'o':
        return 2;
    case 'e':
        return 3;
    case 'm':
        return 4;
    case 's':
        return 5;
    default:
        return 1;
    }
}

quint8 StopSizeCode(int stopBitsTimesTwo) {
    switch (stopBitsTimesTwo) {
    case 3:
        return 3;
    case 4:
        return 2;
    default:
        return 1;
    }
}

} // namespace

Rfc2217Backend::Rfc2217Backend(const QString &host, quint16 port) : m_host(host), m_tcpPort(port) {
    m_socket.setReadBufferSize(SocketReadBuffer);
    m_stalled.setSingleShot(true);
    m_stalled.setInterval(StalledMs);
    connect(&m_stalled, &QTimer::timeout, this, [this] {
        hangUp(QStringLiteral("The server %1 does not read what is sent to it").arg(peer()));
    });
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &Rfc2217Backend::handleWritten);
    connect(&m_socket, &QTcpSocket::readyRead, this, &Rfc2217Backend::readSocket);
    connect(&m_socket, &QTcpSocket::disconnected, this,
            [this] { hangUp(QStringLiteral("The connection to %1 was closed").arg(peer())); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            hangUp(m_socket.errorString());
    });
}

void Rfc2217Backend::open(const LineSettings &settings) {
    try {
        m_socket.connectToHost(m_host, m_tcpPort);
        if (!m_socket.waitForConnected(ConnectTimeoutMs))
            throw Error(m_socket.errorString());
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        qCDebug(lcRfc2217) << peer() << "connected, offering serial port control";
        m_socket.write(m_options.offer());
        waitUntil(
            [this] {
                return m_options.local(Telnet::ComPortOption) != TelnetOptions::State::WantYes;
            },
            QStringLiteral("The server %1 does not answer the offer of serial port control")
                .arg(peer()));
        if (m_options.local(Telnet::ComPortOption) != TelnetOptions::State::Yes)
            throw Error(QStringLiteral("The server %1 refuses serial port control").arg(peer()));
        sendSettings(settings);
    } catch (const Error &error) {
        qCDebug(lcRfc2217) << peer() << "opening failed:" << error.description();
        m_lost = true;
        m_socket.abort();
        throw;
    }
}

void Rfc2217Backend::close() {
    m_lost = true;
    m_stalled.stop();
    m_socket.abort();
    m_received.clear();
}

QByteArray Rfc2217Backend::takeAll() {
    readLater();
    return std::exchange(m_received, QByteArray());
}

void Rfc2217Backend::apply(const LineSettings &settings) {
    sendSettings(settings);
}

void Rfc2217Backend::write(const QByteArray &bytes) {
    const QByteArray wire = EscapeIac(bytes);
    if (m_socket.write(wire) != wire.size())
        throw Error(m_socket.errorString());
    if (m_socket.bytesToWrite() >= MaxQueuedOutput && !m_stalled.isActive())
        m_stalled.start();
}

// SET-CONTROL values; the server's answers are not awaited, and its modem
// state notices tell what the lines do.
void Rfc2217Backend::setDtr(bool on) {
    setControl(on ? ComPort::DtrOn : ComPort::DtrOff);
}

void Rfc2217Backend::setRts(bool on) {
    setControl(on ? ComPort::RtsOn : ComPort::RtsOff);
}

void Rfc2217Backend::setBreak(bool on) {
    setControl(on ? ComPort::BreakOn : ComPort::BreakOff);
}

void Rfc2217Backend::setControl(quint8 value) {
    const QByteArray request =
        ComPortSubnegotiation(ComPort::SetControl, QByteArray(1, char(value)));
    if (m_socket.write(request) != request.size())
        throw Error(m_socket.errorString());
}

// Reads no more than the output queue has room for, and nothing while the
// device bytes already waiting reach the read limit (an opening or a
// settings change reads on regardless, for the answers it awaits).
void Rfc2217Backend::readSocket() {
    const qint64 room = MaxQueuedOutput - m_socket.bytesToWrite();
    if (room <= 0) {
        if (!m_stalled.isActive())
            m_stalled.start();
        return;
    }
    if (!m_waiting && m_received.size() >= m_readLimit)
        return;
    const TelnetChunk chunk = m_decoder.feed(m_socket.read(room));
    QByteArray replies;
    for (const TelnetEvent &event : chunk.events)
        replies += obey(event);
    if (!replies.isEmpty())
        m_socket.write(replies);
    if (m_socket.bytesAvailable() > 0)
        readLater();
    if (chunk.payload.isEmpty())
        return;
    m_received.append(chunk.payload);
    // Announced from the event loop, never from inside the socket's own
    // signal: a handler that runs a nested loop (a message box) would
    // otherwise hold back every later notice of arriving bytes.
    if (!m_announcing) {
        m_announcing = true;
        QMetaObject::invokeMethod(this, &Rfc2217Backend::announce, Qt::QueuedConnection);
    }
}

// What the socket holds beyond one read comes with no further signal.
void Rfc2217Backend::readLater() {
    if (m_readPosted || m_lost || m_socket.bytesAvailable() == 0)
        return;
    m_readPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readPosted = false;
            if (!m_lost)
                readSocket();
        },
        Qt::QueuedConnection);
}

void Rfc2217Backend::handleWritten() {
    if (m_socket.bytesToWrite() >= MaxQueuedOutput)
        return;
    m_stalled.stop();
    readLater();
}

QByteArray Rfc2217Backend::obey(const TelnetEvent &event) {
    if (event.command == Telnet::Sb) {
        // The baud rate answer confirms the setting, modem state notices
        // drive the lamps; line state notices and other answers are not shown.
        const QByteArray &data = event.data;
        if (event.option == Telnet::ComPortOption && data.size() == 5 &&
            quint8(data[0]) == ComPort::ServerOffset + ComPort::SetBaudRate)
            m_reportedBaud = qFromBigEndian<quint32>(data.constData() + 1);
        qCDebug(lcRfc2217) << peer() << "subnegotiation" << int(event.option) << data.toHex(' ');
        if (event.option == Telnet::ComPortOption && data.size() == 2 &&
            quint8(data[0]) == ComPort::ServerOffset + ComPort::NotifyModemState) {
            const ModemLines lines = ModemLinesFromState(quint8(data[1]));
            if (lines != std::exchange(m_modemLines, lines))
                emit modemLinesChanged();
        }
        return {};
    }
    const QByteArray reply = m_options.answer(event.command, event.option);
    qCDebug(lcRfc2217) << peer() << "command" << int(event.command) << "option" << int(event.option)
                       << "answered" << reply.toHex(' ');
    return reply;
}

// Servers answer every setting, but some (ser2net) not 1.5 stop bits. The
// baud rate goes last and its answer alone is awaited: a server handles the
// requests in order, so by then the others are in effect as well, and the
// opening fails when the remote port cannot take the rate.
void Rfc2217Backend::sendSettings(const LineSettings &settings) {
    QByteArray baud(4, '\0');
    qToBigEndian(quint32(settings.baudRate), baud.data());
    QByteArray request = ComPortSubnegotiation(
        ComPort::SetStopSize, QByteArray(1, char(StopSizeCode(settings.stopBitsTimesTwo))));
    request +=
        ComPortSubnegotiation(ComPort::SetParity, QByteArray(1, char(ParityCode(settings.parity))));
    request += ComPortSubnegotiation(ComPort::SetDataSize, QByteArray(1, char(settings.dataBits)));
    request += ComPortSubnegotiation(ComPort::SetBaudRate, baud);
    m_reportedBaud.reset();
    qCDebug(lcRfc2217) << peer() << "requesting" << settings.baudRate << "baud,"
                       << settings.dataBits << "data bits";
    if (m_socket.write(request) != request.size())
        throw Error(m_socket.errorString());
    waitUntil([this] { return m_reportedBaud.has_value(); },
              QStringLiteral("The server %1 does not confirm the baud rate").arg(peer()));
    if (*m_reportedBaud != quint32(settings.baudRate))
        throw Error(QStringLiteral("The server %1 set %2 baud instead of %3")
                        .arg(peer())
                        .arg(*m_reportedBaud)
                        .arg(settings.baudRate));
}

// Runs no event loop: the answers are read straight from the socket, so no
// other event procedure runs inside an opening or a settings change.
void Rfc2217Backend::waitUntil(const std::function<bool()> &done, const QString &failure) {
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    m_waiting = true;
    const auto waited = qScopeGuard([this] { m_waiting = false; });
    while (!done()) {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            throw Error(QStringLiteral("The connection to %1 was closed").arg(peer()));
        if (deadline.hasExpired())
            throw Error(failure);
        const int remainingMs = int(qMax<qint64>(1, deadline.remainingTime()));
        if (m_socket.bytesToWrite() >= MaxQueuedOutput)
            m_socket.waitForBytesWritten(remainingMs);
        else if (m_socket.bytesAvailable() > 0)
            readSocket();
        else
            m_socket.waitForReadyRead(remainingMs);
    }
}

void Rfc2217Backend::announce() {
    m_announcing = false;
    if (!m_lost && !m_received.isEmpty())
        emit received();
}

// The loss is reported from the event loop too, after the bytes that came
// before it; an opening that fails on it raises the failure instead.
void Rfc2217Backend::hangUp(const QString &description) {
    if (m_lost)
        return;
    if (m_socket.bytesAvailable() > 0)
        readSocket();
    QMetaObject::invokeMethod(
        this, [this, description] { reportLost(description); }, Qt::QueuedConnection);
}

void Rfc2217Backend::reportLost(const QString &description) {
    if (m_lost)
        return;
    m_lost = true;
    emit lost(description);
}

QString Rfc2217Backend::peer() const {
    return QStringLiteral("%1:%2").arg(m_host).arg(m_tcpPort);
}

} // namespace Tarvelink
