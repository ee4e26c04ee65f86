#pragma once

#include "capturewriter.h"
#include "macros.h"
#include "platform/gui/dialogs.h"
#include "portreopener.h"
#include "portstatetext.h"
#include "sendhistory.h"

#include <QObject>
#include <QRect>

class QWidget;

namespace Tarvelink {

class Terminal;

// What the Tools window works on, alive for the whole run whether the window
// is open or not: the send line's history, the macros, the capture and the
// reopening of a lost device. Its sections of the settings file are read by
// Load() and written with the terminal's at shut-down.
class Workbench : public QObject {
    Q_OBJECT
public:
    Workbench(Terminal &terminal, Dialogs &dialogs, QWidget *owner, QObject *parent = nullptr);
    ~Workbench() override;

    // After the terminal's start-up: [History], [Macros] and [ToolsWindow].
    void Load();

    Terminal &terminal() { return m_terminal; }
    SendHistory &History() { return m_history; }
    const MacroSet &Macros() const { return m_macros; }
    void SetMacro(int index, const Macro &macro);

    // The send line: kept in the history, parsed by [Tools] SendMode,
    // LineEnd and Checksum, sent once. Returns why a Hex line sent nothing,
    // naming the token, or an empty text.
    QString SendText(const QString &text);
    // A macro goes as the send line would send its text; an empty one sends
    // nothing.
    QString SendMacro(int index);

    // Every received byte as it came to path, the log's lines with their
    // times to path + ".log", both appended to. A failure shows one box.
    void StartCapture(const QString &path);
    void StopCapture();
    bool Capturing() const { return m_writer.active(); }
    QString CapturePath() const { return Capturing() ? m_capturePath : QString(); }

    PortReopener &Reopener() { return m_reopener; }
    PortFacts Facts() const;

    // The port's connection. Disconnect closes the port and releases the
    // device for another program; nothing opens it again until Connect. A
    // device that is missing at Connect is awaited when [Tools] Reopen is 1.
    void Connect();
    void Disconnect();
    void ToggleConnection();
    // Open, or its device awaited: what Disconnect ends.
    bool Connected() const;
    bool Disconnected() const { return m_disconnected; }
    // A typed device (a path or URL) for the current port, opened at once
    // with the current line settings; it becomes the port's [Ports] entry
    // at shut-down and the newest of the recent devices.
    void OpenDevice(const QString &text);

    // The Tools window's place and size; empty until it was first shown.
    QRect WindowGeometry;

signals:
    void CaptureChanged();
    // The port opened, closed, was lost or is awaited.
    void PortChanged();

private:
    QString Send(const QString &text);
    void Terminal_BlockReceived(const QByteArray &block);
    void Log_RowsInserted(int first, int last);
    void Writer_Failed(const QString &description);
    void Terminal_PortEventLogged(const QString &datedLine);
    void MSComm1_PortStateChanged();
    void Reopener_Reopened(const QString &device);
    // Keeps why the port did not open, and awaits a missing device.
    void NoteFailure();
    void Remember(const QString &device);
    ProfileSection WindowSection() const;
    ProfileSection PortsSection() const;

    Terminal &m_terminal;
    Dialogs &m_dialogs;
    QWidget *m_owner = nullptr;
    SendHistory m_history;
    MacroSet m_macros;
    CaptureWriter m_writer;
    QString m_capturePath;
    PortReopener m_reopener;
    QString m_failure;
    bool m_disconnected = false;
    // The awaited device was open before (a loss), not missing from the start.
    bool m_wasLost = false;
};

} // namespace Tarvelink
