#pragma once

#include "modemlines.h"
#include "platform/core/linesettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <limits>

namespace Tarvelink {

// What MSComm needs of one open device. open() and write() raise Error;
// lost() is emitted when the device goes away and is not emitted again.
class CommBackend : public QObject {
    Q_OBJECT
public:
    virtual void open(const LineSettings &settings) = 0;
    virtual void close() = 0;
    virtual void apply(const LineSettings &settings) = 0;
    virtual qint64 bytesWaiting() const = 0;
    virtual QByteArray takeAll() = 0;
    virtual void write(const QByteArray &bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    // Past this many waiting bytes the device is no longer read, so the
    // line's flow control or the peer waits; nothing is dropped.
    virtual void setReadLimit(qint64 bytes) = 0;

    // Control lines. A backend without them says why, in a sentence for the
    // user; the setters then do nothing. The four input lines are reported
    // through modemLinesChanged() only while watched.
    virtual QString controlLinesMissing() const = 0;
    virtual void setDtr(bool) {}
    virtual void setRts(bool) {}
    virtual void setBreak(bool) {}
    // Takes effect at open() and at once on an open device; a device
    // without control lines has none.
    virtual void setFlowControl(FlowControl) {}
    virtual ModemLines modemLines() const { return {}; }
    virtual void watchModemLines(bool) {}

signals:
    void received();
    void lost(const QString &description);
    void modemLinesChanged();
};

// A tty device through Qt SerialPort.
class SerialBackend : public CommBackend {
    Q_OBJECT
public:
    explicit SerialBackend(const QString &path);
    void open(const LineSettings &settings) override;
    void close() override;
    void apply(const LineSettings &settings) override;
    qint64 bytesWaiting() const override { return m_port.bytesAvailable(); }
    QByteArray takeAll() override { return m_port.readAll(); }
    void write(const QByteArray &bytes) override;
    qint64 bytesToWrite() const override { return m_port.bytesToWrite(); }
    QString controlLinesMissing() const override { return m_linesMissing; }
    void setDtr(bool on) override;
    void setRts(bool on) override;
    void setBreak(bool on) override;
    void setFlowControl(FlowControl flow) override;
    ModemLines modemLines() const override { return m_modemLines; }
    void watchModemLines(bool on) override;
    void setReadLimit(qint64 bytes) override { m_port.setReadBufferSize(bytes); }

private:
    void configure(const LineSettings &settings);
    void setLine(int bit, bool on);
    void readModemLines();
    void handleError(QSerialPort::SerialPortError error);
    void reportLost(const QString &description);

    QString m_path;
    QSerialPort m_port;
    FlowControl m_flow = FlowControl::None;
    QElapsedTimer m_sinceFlush;
    bool m_lost = false;
    QString m_linesMissing;
    ModemLines m_modemLines;
    // The kernel tells no change of the input lines short of a blocking
    // ioctl, so they are read a few times within the 100 ms a lamp may lag,
    // and only while someone watches them.
    QTimer m_modemPoll;
};

// Hands every byte written back as received, from the event loop.
class LoopBackend : public CommBackend {
    Q_OBJECT
public:
    void open(const LineSettings &) override {}
    void close() override { m_buffer.clear(); }
    void apply(const LineSettings &) override {}
    qint64 bytesWaiting() const override { return m_buffer.size(); }
    QByteArray takeAll() override { return std::exchange(m_buffer, QByteArray()); }
    void write(const QByteArray &bytes) override;
    // What the loop holds past the limit counts as not yet sent, so a
    // sender that keeps its output bounded waits while nothing is read.
    qint64 bytesToWrite() const override { return qMax<qint64>(0, m_buffer.size() - m_limit); }
    void setReadLimit(qint64 bytes) override { m_limit = bytes; }
    QString controlLinesMissing() const override {
        return QStringLiteral("The loopback port has no control lines.");
    }

private:
    void announce();

    QByteArray m_buffer;
    qint64 m_limit = std::numeric_limits<qint64>::max();
    bool m_announcing = false;
};

// Raw TCP to a serial device server; line settings stay with the server.
class SocketBackend : public CommBackend {
    Q_OBJECT
public:
    SocketBackend(const QString &host, quint16 port);
    void open(const LineSettings &settings) override;
    void close() override;
    void apply(const LineSettings &) override {}
    qint64 bytesWaiting() const override { return m_socket.bytesAvailable(); }
    QByteArray takeAll() override { return m_socket.readAll(); }
    void write(const QByteArray &bytes) override;
    qint64 bytesToWrite() const override { return m_socket.bytesToWrite(); }
    QString controlLinesMissing() const override {
        return QStringLiteral("A raw TCP port carries no control lines; rfc2217:// does.");
    }
    void setReadLimit(qint64 bytes) override { m_socket.setReadBufferSize(bytes); }

private:
    void reportLost(const QString &description);

    QString m_host;
    quint16 m_tcpPort;
    QTcpSocket m_socket;
    bool m_lost = false;
};

} // namespace Tarvelink
