#pragma once

#include "modemlines.h"
#include "platform/core/linesettings.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace Tarvelink {

class CommBackend;

constexpr qint64 DefaultInBufferLimit = 4 * 1024 * 1024;

// The serial control: the members the terminal needs of a COM port, over a
// device path (Qt SerialPort), the in-process loopback "loop://", a raw TCP
// device server "socket://HOST:PORT" or one with Telnet serial port control
// "rfc2217://HOST:PORT". Port n is looked up in [Ports] of the
// settings file given at construction. Every failure raises Error with a
// description.
class MSComm : public QObject {
    Q_OBJECT
public:
    explicit MSComm(QString portMapPath, QObject *parent = nullptr);
    ~MSComm() override;

    // Used at the next opening; a number below 1 raises Error.
    void setCommPort(qint16 port);
    qint16 commPort() const { return m_commPort; }

    // Refused texts raise Error; the text is kept unchanged.
    void setSettings(const QString &text);
    QString settings() const { return m_settingsText; }

    bool portOpen() const;
    // true opens with the current CommPort and Settings (raises when it
    // cannot); false closes and drops whatever was waiting.
    void setPortOpen(bool open);
    // Why the last opening failed, in the system's words; empty after one
    // that succeeded.
    QString openError() const { return m_openError; }

    // The device port n opens from now on, ahead of [Ports]: one chosen
    // while the program runs. What port n opens: that choice, else its
    // [Ports] key, else /dev/ttyS<n-1>.
    void choosePortDevice(int port, const QString &device);
    QString portDevice(int port) const;
    const QMap<int, QString> &chosenDevices() const { return m_chosenDevices; }

    int inBufferCount() const;
    // Every waiting byte, in order of arrival; removes them.
    QByteArray input();

    // A text goes out as Windows-1252 bytes, an array byte for byte. A closed
    // port or a failed write raises Error.
    void output(const QString &text);
    void output(const QByteArray &bytes);

    // Bytes handed to output() that have not left yet; file sending keeps this
    // under a small bound so memory stays flat.
    qint64 outBufferCount() const;

    // Past this many waiting bytes the device is no longer read, so the
    // peer or the line's flow control waits and nothing is dropped. While
    // the buffer stays at the limit OnComm is raised again now and then,
    // since no new arrival will raise it.
    void setInBufferLimit(qint64 bytes);
    qint64 inBufferLimit() const { return m_inBufferLimit; }

    // The device node behind the open port, for diagnostics and tests.
    QString deviceText() const { return m_deviceText; }

    // The line's flow control, kept across openings; None at first.
    void setFlowControl(FlowControl flow);
    FlowControl flowControl() const { return m_flow; }

    // Control lines. DTREnable and RTSEnable are kept across openings; a tty
    // raises both when opened, so only a line switched off is set again at
    // the next opening. Why the port has no lines is empty while it has them.
    QString controlLinesMissing() const;
    void setDTREnable(bool on);
    bool dtrEnable() const { return m_dtrEnable; }
    void setRTSEnable(bool on);
    bool rtsEnable() const { return m_rtsEnable; }
    // Holds the line in the break state for BreakMs; raises on a closed port.
    void sendBreak();
    bool breakActive() const { return m_breakTimer.isActive(); }
    static constexpr int BreakMs = 250;
    ModemLines modemLines() const;
    // Input line changes are reported only while someone watches them.
    void watchModemLines(bool on);

signals:
    // New bytes wait to be read.
    void OnComm();
    // The device went away (pty far end closed, peer disconnected, adapter
    // pulled). The port has been closed already; raised once per opening.
    void DeviceLost(const QString &description);
    // The port opened or closed, by a call or a loss.
    void PortStateChanged();
    void ModemLinesChanged();
    void BreakChanged();

private:
    void endBreak();
    void forwardReceived();
    void handleBackendLost(const QString &description);
    void dropBackend();
    void releaseRetired();
    bool bufferFull() const;
    void watchFullBuffer();

    // A backend closed while one of its own signals is being handled (a
    // message box shown from OnComm, say, while the device goes away) is
    // still on the call stack; it is deleted once that handling is over.
    int m_dispatchDepth = 0;
    std::vector<std::unique_ptr<CommBackend>> m_retired;

    QString m_portMapPath;
    QMap<int, QString> m_chosenDevices;
    QString m_openError;
    qint16 m_commPort = 1;
    QString m_settingsText = QStringLiteral("9600,n,8,1");
    LineSettings m_lineSettings;
    FlowControl m_flow = FlowControl::None;
    QString m_deviceText;
    std::unique_ptr<CommBackend> m_backend;
    bool m_dtrEnable = true;
    bool m_rtsEnable = true;
    bool m_watchingModemLines = false;
    QTimer m_breakTimer;
    qint64 m_inBufferLimit = DefaultInBufferLimit;
    QTimer m_fullBuffer;
};

} // namespace Tarvelink
