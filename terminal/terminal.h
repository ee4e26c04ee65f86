#pragma once

#include "dialogs.h"
#include "linebreaker.h"
#include "logmodel.h"
#include "mscomm.h"
#include "protocoltransfer.h"
#include "sendline.h"
#include "sendtimer.h"
#include "settingvalues.h"
#include "shellview.h"
#include "terminalsettings.h"
#include "timestamp.h"
#include "toolsettings.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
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

    bool Sending() const { return m_sending; }
    bool Receiving() const { return m_receiving; }
    bool Transferring() const { return m_transferring; }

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

    // The [Tools] options, read at start-up and written at shut-down.
    ToolSettings Tools;
    // Windows beyond the original keep their own sections of the settings
    // file; each source is asked for its section when the file is written.
    using SettingsSource = std::function<ProfileSection()>;
    void AddSettingsSource(SettingsSource source);
    // Timestamps on or off, in the setting and in the log's view at once.
    void SetTimestamps(bool on);

    // Where the line builder takes the time a block arrived; tests script it.
    std::function<ArrivalTime()> ArrivalSource;

    // Public for the tests of the line builder and the send parser.
    enum class Direction { Received, Sent };
    void AddBytesToLog(Direction direction, QByteArrayView bytes);
    void SendOnce();
    QString NextToken(const QString &text, const QString &delimiter);
    void SendFile(const QString &path);
    void ShowSendProgress(float fraction);
    void WriteRecordFile(const QString &path);
    void WriteSettingsFile();

    // A line from another window (the Tools window's send line and macros):
    // sent at once and logged as a tick's send is in the current data type;
    // its warning, or the port's error, in the boxes a tick would show.
    void SendNow(const SendLineBytes &line);

signals:
    // Every block read from the port while receiving, before it is logged:
    // for windows that follow the traffic beside the log.
    void BlockReceived(const QByteArray &block);

private:
    bool RefuseDuringTransfer();
    void MSComm1_OnComm();
    void MSComm1_DeviceLost(const QString &description);
    void Timer1_Timer();

    // The line builder; true when it refreshed the status bar.
    bool BuildLines(Direction direction, QByteArrayView bytes, const ArrivalTime &arrival);
    // The piece's bytes as text at out, the end returned. Block lines keep
    // a separator after every byte but the block's last; lines of the other
    // rules only between bytes, since more may follow in the next block.
    char *WriteBlockPiece(char *out, const quint8 *bytes, const LinePiece &piece, bool blockEnd);
    char *WriteStreamPiece(char *out, const char *textStart, const quint8 *bytes,
                           const LinePiece &piece, bool separator);
    ArrivalTime Now();
    // Empties a log that has no room for another line of lineBytes bytes
    // (its line capacity or LogLimitMB); the room it then has.
    int StartAfreshIfFull(qsizetype lineBytes);
    void LogSentText(const QByteArray &bytes);
    // One line of the log as it is, such as a transfer's "--- " lines.
    void AddLineToLog(const QByteArray &line);
    void ApplyAutoClear();
    // Reads one send value into byte; false after the too-large warning.
    bool ReadSendValue(const QString &piece, bool hex, quint8 &byte);
    bool TickFits(qsizetype size) const;
    // A box raised by a tick, a received block or the port itself. While one
    // is open, later ones are not shown, so boxes never pile up. Returns false
    // when the terminal was destroyed while the box was open.
    bool ShowNotice(const QString &text, const QString &title, MsgIcon icon);
    // The same box shown from the event loop a moment later: the serial
    // layer does not report new bytes while its own signal is still being
    // handled, so a box opened inside it would hold back the bytes behind it.
    void PostNotice(const QString &text, const QString &title, MsgIcon icon);
    void EndTransfer();
    // Lets the serial layer's output queue drain below a few KiB; false when
    // the terminal was destroyed meanwhile.
    bool DrainOutput();

    ShellView &m_shell;
    Dialogs &m_dialogs;
    QString m_settingsPath;
    TerminalSettings m_settings;
    MSComm m_comm;
    SendTimer m_timer;
    LogModel m_log;
    ArrivalClock m_clock;
    // The received line that may still grow, while the log's revision says
    // nothing else was written since.
    LineBreaker m_breaker;
    quint64 m_openRevision = 0;
    bool m_openSeparator = false;
    bool m_sending = false;
    bool m_receiving = true;
    bool m_transferring = false;
    QString m_tokenRemainder;
    std::vector<SettingsSource> m_settingsSources;

    // The port was closed by its device's loss and not opened since: OK of
    // the Setting dialog opens it again.
    bool m_portLost = false;
    bool m_unloaded = false;
    bool m_inTick = false;
    bool m_noticeOpen = false;
    bool m_noticeFromTick = false;
    bool m_noticePosted = false;
    QString m_lostNotice; // a lost device told once the open box is closed
    std::unique_ptr<QFile> m_sendFile;
    bool m_abortTransfer = false;
    bool m_lostDuringTransfer = false;
    qint32 m_lastBarRight = -1;
    QByteArray m_transferByte = QByteArray(1, '\0');
    ProtocolTransfer m_protocol;
};

} // namespace Tarvelink
