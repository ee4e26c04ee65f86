#pragma once

#include "filetransfer.h"
#include "linebuilder.h"
#include "log/logmodel.h"
#include "noticegate.h"
#include "platform/core/sendtimer.h"
#include "platform/gui/dialogs.h"
#include "platform/serial/mscomm.h"
#include "protocoltransfer.h"
#include "sendline.h"
#include "settingvalues.h"
#include "shellview.h"
#include "terminaloptions.h"
#include "terminalsettings.h"
#include "tokenreader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace Tarvelink {

// The settings file path rule: the executable's folder, a "/" appended unless
// it ends with one (a root folder already does), the executable's name
// without its extension, ".ini". "/" is the Linux folder separator.
QString SettingsFilePath(const QString &exeFolder, const QString &exeFileName);

// The terminal logic of the main window: the six settings, Sending and
// Receiving, the log, Timer1 and MSComm1, and the event procedures of the
// receive and send paths, the settings dialog, file sending and record saving.
// Form1 owns one and forwards its menu commands here.
class Terminal : public QObject {
    Q_OBJECT
public:
    Terminal(ShellView &shell, Dialogs &dialogs, QString settingsPath, QObject *parent = nullptr);
    ~Terminal() override;

    // Start-up after the window has sized its toolbar table: flags and state
    // display, timer off, settings file read, port opened. Returns false when
    // the settings file is missing (its box has been shown; the run must end
    // without showing the window or writing the file).
    bool Form_Load();
    // Shut-down: ends a transfer in progress, closes the port, writes the
    // settings file.
    void Form_Unload();

    void mnuSend_Click();
    void mnuReceive_Click();
    void mnuClear_Click();
    void List1_Click();
    void mnuSetting_Click();
    // What the Setting dialog opens with, and OK of the dialog: steps of the
    // apply in their fixed order; Error at the first value that cannot be
    // taken, the steps before it keeping their effect.
    SettingValues CurrentSettingValues() const;
    void ApplySetting(const SettingValues &values);
    void mnuSendFile_Click();
    void mnuSaveRecord_Click();

    // The halves of the commands after their file dialogs: a file sent byte
    // by byte, the log written as a record.
    void SendFile(const QString &path);
    void WriteRecordFile(const QString &path);
    // What one tick of Timer1 sends: SendStr in the current data type.
    void SendOnce();
    // A line from another window (the Tools window's send line and macros):
    // sent at once and logged as a tick's send is in the current data type;
    // the port's error in the box a tick would show.
    void SendNow(const QByteArray &bytes);
    // Bytes logged as the receive path or a send logs them, now.
    using Direction = Tarvelink::Direction;
    void AddBytesToLog(Direction direction, QByteArrayView bytes);
    // Every section into the settings file at once, as shut-down writes it.
    void WriteSettingsFile();
    // A line of the log about the port itself: "--- ", the device, what
    // happened and the time of day; also shown in the status bar's message
    // panel.
    void LogPortEvent(const QString &device, const QString &what);

    bool Sending() const { return m_sending; }
    bool Receiving() const { return m_receiving; }
    bool Transferring() const { return m_transfer.Active(); }

    LogModel &Log() { return m_log; }
    MSComm &Comm() { return m_comm; }
    SendTimer &Timer1() { return m_timer; }
    // Send and Receive by Protocol.
    ProtocolTransfer &Protocol() { return m_protocol; }
    const QString &settingsPath() const { return m_settingsPath; }

    // The six settings, in memory for the whole run: read by Form_Load,
    // changed by ApplySetting, written by WriteSettingsFile.
    const TerminalSettings &Settings() const { return m_settings; }
    // Takes values as Form_Load takes them from the file, unchecked (a
    // hand-edited file may hold a LineBytes of 0); the port is left as it is.
    void UseSettings(const TerminalSettings &settings) { m_settings = settings; }

    // The [Tools] options, read at start-up and written at shut-down. A
    // change takes effect at once: timestamps in the log's view, the input
    // limit in the serial control, the rest at their next use (the flow
    // control at the next opening, or at once through SetFlow).
    const TerminalOptions &Options() const { return m_options; }
    void SetOptions(const TerminalOptions &options);
    void SetTimestamps(bool on);
    void SetTimeFormat(TimeFormat format);
    void SetFollow(bool on) { m_options.Follow = on; }
    void SetResizable(bool on) { m_options.Resizable = on; }
    void SetSendMode(SendLineMode mode) { m_options.SendMode = mode; }
    void SetLineEnd(LineEnding end) { m_options.LineEnd = end; }
    // Raises Error when the open device refuses it; the option then stays.
    void SetFlow(FlowControl flow);
    // New line settings for the port, at once on an open one, kept as
    // BordRate; a text the serial control refuses raises Error and changes
    // nothing.
    void SetLineSettings(const QString &text);
    void SetChecksum(ChecksumKind kind);
    void SetLineBreak(LineBreakRule rule);
    void SetProtocol(TransferProtocol protocol) { m_options.Protocol = protocol; }
    // A gap of its own in milliseconds, or the Modbus silence (automatic).
    void SetGap(int ms, bool automatic);

    // Windows beyond the original keep their own sections of the settings
    // file; each source is asked for its section when the file is written.
    using SettingsSource = std::function<ProfileSection()>;
    void AddSettingsSource(SettingsSource source);

    // Where the log takes the time bytes arrived; tests script it.
    void SetArrivalSource(std::function<ArrivalTime()> source) {
        m_lines.SetArrivalSource(std::move(source));
    }

signals:
    // Every block read from the port while receiving, before it is logged:
    // for windows that follow the traffic beside the log.
    void BlockReceived(const QByteArray &block);
    // A port event was logged; datedLine is its line with the date before
    // the time, for records that span days.
    void PortEventLogged(const QString &datedLine);

private:
    bool RefuseDuringTransfer();
    void MSComm1_OnComm();
    void MSComm1_DeviceLost(const QString &description);
    void Timer1_Timer();
    bool DevicePresent() const;

    // Bytes into lines by the settings and options; false when it wrote
    // nothing. The caller refreshes the status bar.
    bool LogBytes(Direction direction, QByteArrayView bytes, const ArrivalTime &arrival);
    void RefreshStatusBarAtFrame();
    void LogSentText(const QByteArray &bytes);
    // One line of the log as it is, such as a transfer's "--- " lines.
    void AddNoteToLog(const QString &line);
    void ApplyAutoClear();
    // Reads one send value into byte; false after the too-large warning.
    bool ReadSendValue(const QString &piece, bool hex, quint8 &byte);
    bool TickFits(qsizetype size) const;
    // Frames cut by silence and sent with a Modbus CRC are checked in the log.
    void ShowCrcWarnings();

    ShellView &m_shell;
    Dialogs &m_dialogs;
    QString m_settingsPath;
    TerminalSettings m_settings;
    TerminalOptions m_options;
    MSComm m_comm;
    SendTimer m_timer;
    // Received blocks within a frame of the last status bar refresh wait
    // for the frame's end: a flood brings thousands a second.
    QTimer m_statusFrame;
    bool m_statusStale = false;
    LogModel m_log;
    LineBuilder m_lines{m_log, m_shell};
    NoticeGate m_notices{m_dialogs, m_shell};
    FileTransfer m_transfer{m_comm, m_shell};
    ProtocolTransfer m_protocol{m_comm, m_shell, m_dialogs,
                                [this](const QString &line) { AddNoteToLog(line); }};
    TokenReader m_tokens;
    std::vector<SettingsSource> m_settingsSources;
    bool m_sending = false;
    bool m_receiving = true;
    // The port was closed by its device's loss and not opened since: OK of
    // the Setting dialog opens it again.
    bool m_portLost = false;
    // OK tried to open the lost device again and could not.
    bool m_reopenFailed = false;
    bool m_unloaded = false;
};

} // namespace Tarvelink
