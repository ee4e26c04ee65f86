#pragma once

#include "commbackend.h"
#include "platform/core/telnet.h"

#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <limits>
#include <optional>

namespace Tarvelink {

// A serial device server over Telnet with serial port control (RFC 2217):
// the line settings go to the remote port at opening and at every change,
// and the device's bytes travel with 0xFF escaped both ways. Only device
// bytes count as waiting; the server's commands are obeyed on arrival.
class Rfc2217Backend : public CommBackend {
    Q_OBJECT
public:
    Rfc2217Backend(const QString &host, quint16 port);
    void open(const LineSettings &settings) override;
    void close() override;
    void apply(const LineSettings &settings) override;
    qint64 bytesWaiting() const override { return m_received.size(); }
    QByteArray takeAll() override;
    void write(const QByteArray &bytes) override;
    qint64 bytesToWrite() const override { return m_socket.bytesToWrite(); }
    QString controlLinesMissing() const override { return QString(); }
    void setDtr(bool on) override;
    void setRts(bool on) override;
    void setBreak(bool on) override;
    ModemLines modemLines() const override { return m_modemLines; }
    void setReadLimit(qint64 bytes) override { m_readLimit = bytes; }

private:
    void setControl(quint8 value);
    void readSocket();
    void readLater();
    void handleWritten();
    // Obeys one command; the reply to send, often none.
    QByteArray obey(const TelnetEvent &event);
    void sendSettings(const LineSettings &settings);
    void waitUntil(const std::function<bool()> &done, const QString &failure);
    void announce();
    void hangUp(const QString &description);
    void reportLost(const QString &description);
    QString peer() const;

    QString m_host;
    quint16 m_tcpPort;
    QTcpSocket m_socket;
    TelnetDecoder m_decoder;
    TelnetOptions m_options{{Telnet::Binary, Telnet::SuppressGoAhead, Telnet::ComPortOption},
                            {Telnet::Binary, Telnet::SuppressGoAhead}};
    QByteArray m_received;
    qint64 m_readLimit = std::numeric_limits<qint64>::max();
    QTimer m_stalled;
    std::optional<quint32> m_reportedBaud;
    ModemLines m_modemLines;
    bool m_announcing = false;
    bool m_readPosted = false;
    bool m_waiting = false;
    bool m_lost = false;
};

} // namespace Tarvelink
