#include "terminal.h"

#include "frmsetting.h"
#include "log/frameclock.h"
#include "log/lineformat.h"
#include "platform/core/ansi.h"
#include "platform/core/errors.h"
#include "platform/core/filereplace.h"
#include "platform/core/logging.h"
#include "platform/core/numeric.h"
#include "platform/core/portmap.h"
#include "platform/core/profile.h"
#include "recordfile.h"
#include "settingsfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <array>
#include <utility>

namespace Tarvelink {

namespace {

// The value buffer of one send holds indices 0 to 1024.
constexpr int SendBufferSize = 1025;

} // namespace

Terminal::Terminal(ShellView &shell, Dialogs &dialogs, QString settingsPath, QObject *parent)
    : QObject(parent), m_shell(shell), m_dialogs(dialogs), m_settingsPath(std::move(settingsPath)),
      m_comm(m_settingsPath) {
    m_protocol.FileSending = [this] { return m_transfer.Active(); };
    connect(&m_comm, &MSComm::OnComm, this, &Terminal::MSComm1_OnComm);
    connect(&m_comm, &MSComm::DeviceLost, this, &Terminal::MSComm1_DeviceLost);
    connect(&m_timer, &SendTimer::Timer, this, &Terminal::Timer1_Timer);
    m_statusFrame.setSingleShot(true);
    m_statusFrame.setTimerType(Qt::PreciseTimer);
    connect(&m_statusFrame, &QTimer::timeout, this, [this] {
        if (!std::exchange(m_statusStale, false) || m_unloaded)
            return;
        m_shell.RefreshStatusBar();
        m_statusFrame.start(MsToNextCount());
    });
}

Terminal::~Terminal() = default;

bool Terminal::Form_Load() {
    m_sending = false;
    m_receiving = true;
    m_shell.SetSendReceiveState();
    m_timer.setEnabled(false);

    const QString path = m_settingsPath;
    if (!QFileInfo::exists(path)) {
        m_dialogs.MessageBox(m_shell.Window(),
                             QStringLiteral("Config File ") + path + QStringLiteral(" not found!"),
                             QStringLiteral("Error"), MsgIcon::Error);
        return false;
    }

    try {
        ReadTerminalSettings(path, m_settings);
        SetOptions(ReadTerminalOptions(path));
        m_comm.setFlowControl(m_options.Flow);

        m_comm.setCommPort(ToInt16(m_settings.Port));
        m_comm.setSettings(m_settings.BordRate);
        m_comm.setPortOpen(true);
    } catch (const Error &) {
        m_dialogs.MessageBox(m_shell.Window(),
                             QStringLiteral("The comm port open error,check whether or not the "
                                            "port is being used by another program") +
                                 QChar(13) + QStringLiteral("Or modify config file ") + path +
                                 QStringLiteral(" to set parameters!"),
                             QStringLiteral("Error!"), MsgIcon::Error);
    }
    return true;
}

void Terminal::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_options.RememberMode)
        m_options.DataType = m_shell.DataType();
    m_notices.Close();
    m_transfer.Stop();
    m_protocol.Cancel();
    // Nothing may tick into a closed port once the window is gone.
    m_timer.setEnabled(false);
    try {
        if (m_comm.portOpen())
            m_comm.setPortOpen(false);
    } catch (const Error &) {
        return;
    }
    WriteSettingsFile();
}

void Terminal::AddSettingsSource(SettingsSource source) {
    m_settingsSources.push_back(std::move(source));
}

void Terminal::WriteSettingsFile() {
    try {
        std::vector<ProfileSection> sections = {TerminalSettingsSection(m_settings),
                                                TerminalOptionsSection(m_options)};
        for (const SettingsSource &source : m_settingsSources)
            sections.push_back(source());
        // A file made read-only, or a folder in its place, is left alone
        // without a word, as the profile-string calls leave it. A write the
        // system refuses (read-only or full file system, folder gone) would
        // lose the settings unseen; the old file stays whole and one box
        // says why.
        const FileWrite written = WriteProfileSections(sections, m_settingsPath);
        if (written.outcome == FileWrite::Outcome::Failed)
            m_dialogs.MessageBox(m_shell.Window(),
                                 QStringLiteral("The settings could not be saved to %1: %2")
                                     .arg(m_settingsPath, written.reason),
                                 QStringLiteral("Error!"), MsgIcon::Error);
        qCDebug(lcSettings) << (written.outcome == FileWrite::Outcome::Failed ? "could not write"
                                                                              : "wrote")
                            << m_settingsPath << written.reason;
    } catch (const Error &) {
        m_dialogs.MessageBox(m_shell.Window(), QStringLiteral("Write Ini File Error"), QString(),
                             MsgIcon::None);
    }
}

// ---- receive path and log

void Terminal::MSComm1_OnComm() {
    // A protocol transfer takes the bytes itself.
    if (m_unloaded || !m_receiving || m_protocol.HoldsPort() || m_comm.inBufferCount() == 0)
        return;
    const QByteArray block = m_comm.input();
    const ArrivalTime arrival = m_lines.Now();
    QPointer<Terminal> self(this);
    emit BlockReceived(block);
    if (!self)
        return;
    if (LogBytes(Direction::Received, block, arrival))
        RefreshStatusBarAtFrame();
    else
        m_shell.RefreshStatusBar();
}

// The first block after a quiet spell shows at once; later ones are shown
// together at the end of every CountFrames frames.
void Terminal::RefreshStatusBarAtFrame() {
    if (m_statusFrame.isActive()) {
        m_statusStale = true;
        return;
    }
    m_shell.RefreshStatusBar();
    m_statusFrame.start(MsToNextCount());
}

void Terminal::MSComm1_DeviceLost(const QString &description) {
    if (m_unloaded)
        return;
    m_portLost = true;
    m_reopenFailed = false;
    m_transfer.DeviceLost();
    // A device path that is awaited again says so in the log, without a box
    // that would take the focus at every reset of a board. A protocol
    // transfer it breaks was asked for and waited on: its end, which leaves
    // the box to the port, is told in one all the same.
    if (m_options.Reopen && m_comm.deviceText().startsWith(QLatin1Char('/'))) {
        LogPortEvent(m_comm.deviceText(), QStringLiteral("lost"));
        if (m_protocol.Running())
            m_notices.PostLoss(description);
    } else {
        m_notices.PostLoss(description);
    }
}

void Terminal::AddBytesToLog(Direction direction, QByteArrayView bytes) {
    if (LogBytes(direction, bytes, m_lines.Now()))
        m_shell.RefreshStatusBar();
}

bool Terminal::LogBytes(Direction direction, QByteArrayView bytes, const ArrivalTime &arrival) {
    if (bytes.isEmpty())
        return false;
    // A negative count from a hand-edited file is as unusable as 0.
    if (m_settings.LineBytes <= 0) {
        const QString text = QStringLiteral("MaxCharsPerLine must exceed 0!");
        if (direction == Direction::Received)
            m_notices.Post(text, QStringLiteral("Warning"), MsgIcon::Error);
        else
            m_notices.Show(text, QStringLiteral("Warning"), MsgIcon::Error);
        return false;
    }
    m_lines.Build(direction, bytes, arrival,
                  {m_settings.LineBytes, m_options.LineBreak,
                   LineGapNs(m_options, m_comm.settings()), m_options.LogLimitMB});
    ApplyAutoClear();
    return true;
}

void Terminal::ApplyAutoClear() {
    if (m_settings.AutoClear == 1 && m_log.count() > m_settings.ClearLines)
        m_log.clear();
}

void Terminal::mnuReceive_Click() {
    m_receiving = !m_receiving;
    m_shell.SetSendReceiveState();
}

void Terminal::mnuClear_Click() {
    m_log.clear();
    m_shell.RefreshStatusBar();
}

void Terminal::List1_Click() {
    m_shell.RefreshStatusBar();
}

// ---- send path

void Terminal::mnuSend_Click() {
    m_sending = !m_sending;
    m_timer.setEnabled(m_sending);
    m_shell.SetSendReceiveState();
}

void Terminal::Timer1_Timer() {
    // A tick whose box from an earlier tick is still open would only raise
    // the same box again.
    // Periodic sending waits while a protocol transfer holds the port.
    if (m_unloaded || m_notices.TickNoticeOpen() || m_protocol.HoldsPort())
        return;
    QPointer<Terminal> self(this);
    m_notices.SetTicking(true);
    SendOnce();
    if (self)
        m_notices.SetTicking(false);
}

bool Terminal::ReadSendValue(const QString &piece, bool hex, quint8 &byte) {
    const std::optional<quint8> value = ReadSendByte(piece, hex);
    if (!value) {
        m_notices.Show(SendByteTooLarge(hex), QStringLiteral("Warning"), MsgIcon::Error);
        return false;
    }
    byte = *value;
    return true;
}

void Terminal::SendOnce() {
    try {
        if (m_settings.SendStr.isEmpty()) {
            m_notices.Show(QStringLiteral("Warning: Sending text can't be empty!"),
                           QStringLiteral("Warning"), MsgIcon::Warning);
            return;
        }
        const int dataType = m_shell.DataType();
        if (dataType == DataTypeAscii) {
            const QByteArray text = EncodeAnsi(m_settings.SendStr);
            if (!TickFits(text.size()))
                return;
            m_comm.output(text);
            LogSentText(text);
            return;
        }
        const bool hex = dataType != DataTypeDec;
        std::array<quint8, SendBufferSize> values{};
        int count = 0;
        QString piece = m_tokens.Next(m_settings.SendStr, QStringLiteral(","));
        if (piece.isEmpty()) {
            if (!ReadSendValue(m_settings.SendStr, hex, values[0]))
                return;
            count = 1;
        } else {
            while (!piece.isEmpty()) {
                quint8 byte = 0;
                if (!ReadSendValue(piece, hex, byte))
                    return;
                if (count >= SendBufferSize)
                    throw Error(QStringLiteral("Subscript out of range"));
                values[size_t(count)] = byte;
                piece = m_tokens.Next(QString(), QStringLiteral(","));
                ++count;
            }
        }
        const QByteArray bytes(reinterpret_cast<const char *>(values.data()), count);
        if (!TickFits(bytes.size()))
            return;
        m_comm.output(bytes);
        AddBytesToLog(Direction::Sent, bytes);
    } catch (const Error &error) {
        m_notices.Show(error.description(), QString(), MsgIcon::None);
    }
}

// In Ascii a send is one log line, whatever its length.
void Terminal::LogSentText(const QByteArray &bytes) {
    m_lines.AppendSentText(bytes, LocalMs(m_lines.Now()), m_options.LogLimitMB);
    ApplyAutoClear();
    m_shell.RefreshStatusBar();
}

void Terminal::AddNoteToLog(const QString &line) {
    m_lines.AppendNote(EncodeAnsi(line), LocalMs(m_lines.Now()), m_options.LogLimitMB);
    ApplyAutoClear();
    m_shell.RefreshStatusBar();
}

// A peer that never reads would let the ticks queue without end; a tick
// whose bytes do not fit under the bound file sending keeps is skipped.
bool Terminal::TickFits(qsizetype size) const {
    return !m_notices.Ticking() || m_comm.outBufferCount() + size <= MaxQueuedOutput;
}

// ---- settings dialog

void Terminal::mnuSetting_Click() {
    // The window may close while the dialog is open and take the dialog with
    // it; the guards tell whether there is still one to discard and still a
    // terminal to apply to.
    QPointer<Terminal> self(this);
    auto *dialog = new frmSetting(
        m_dialogs, m_settingsPath,
        [self](const SettingValues &values) {
            if (self)
                self->ApplySetting(values);
        },
        m_shell.Window());
    QPointer<frmSetting> guard(dialog);
    dialog->SetSettings(CurrentSettingValues());
    m_dialogs.ShowModal(*dialog);
    delete guard.data();
}

SettingValues Terminal::CurrentSettingValues() const {
    return {QString::number(m_settings.Port),
            m_settings.BordRate,
            m_settings.SendStr,
            QString::number(m_timer.interval()),
            m_settings.AutoClear,
            QString::number(m_settings.ClearLines),
            QString::number(m_settings.LineBytes)};
}

void Terminal::ApplySetting(const SettingValues &values) {
    m_settings.SendStr = values.SendStr;
    m_settings.AutoClear = values.AutoClear;
    m_settings.ClearLines = StrictWholeNumber(values.ClearLines);
    if (m_settings.ClearLines <= 0)
        m_settings.ClearLines = 1;
    m_settings.LineBytes = qBound(1, StrictWholeNumber(values.LineBytes), 16);
    m_timer.setInterval(StrictWholeNumber(values.SendTime));

    const double port = ReadLeadingNumber(values.ComPort);
    if (port != m_settings.Port ||
        values.ComSetting.compare(m_settings.BordRate, Qt::CaseInsensitive) != 0) {
        // New values: a failed open stays failed until they change again.
        m_portLost = false;
        m_reopenFailed = false;
        if (m_comm.portOpen())
            m_comm.setPortOpen(false);
        m_settings.Port = ToInt32(port);
        m_settings.BordRate = values.ComSetting;
        m_comm.setCommPort(ToInt16(m_settings.Port));
        m_comm.setSettings(m_settings.BordRate);
        m_comm.setPortOpen(true);
    } else if (m_portLost && !m_comm.portOpen() && (!m_reopenFailed || DevicePresent())) {
        // The values in use are right; their device went away. The first OK
        // tries again and tells a failure once; a later OK with the same
        // values tries only once the device is back, and otherwise closes the
        // dialog as an OK with nothing changed does.
        m_reopenFailed = true;
        m_comm.setPortOpen(true);
        m_portLost = false;
        m_reopenFailed = false;
    }
}

// Only a device path can be seen coming back without opening it.
bool Terminal::DevicePresent() const {
    try {
        const DeviceSpec device = ParseDeviceSpec(DeviceForPort(m_settings.Port, m_settingsPath));
        return device.kind == DeviceSpec::Kind::Path && QFileInfo::exists(device.path);
    } catch (const Error &) {
        return false;
    }
}

// ---- file sending and record saving

// A second transfer or a record saved while bytes of the log are still being
// added would interleave with the transfer in progress.
bool Terminal::RefuseDuringTransfer() {
    if (!m_transfer.Active())
        return false;
    m_dialogs.MessageBox(m_shell.Window(),
                         QStringLiteral("A file is being sent; wait until it ends."),
                         QStringLiteral("Warning"), MsgIcon::Warning);
    return true;
}

void Terminal::mnuSendFile_Click() {
    if (RefuseDuringTransfer() || m_protocol.RefuseWhileRunning())
        return;
    QPointer<Terminal> self(this);
    const QString path = m_dialogs.GetOpenFileName(m_shell.Window());
    if (!self || path.isEmpty())
        return;
    SendFile(path);
}

void Terminal::SendFile(const QString &path) {
    if (m_transfer.Active() || m_unloaded || m_protocol.Running())
        return;
    const TransferEnd end = m_transfer.Send(path);
    if (end.destroyed || m_unloaded)
        return;
    m_shell.ClearMessagePanel();
    // A device that went away has been reported already; the transfer it
    // ended needs no second box.
    if (!end.failure.isEmpty() && !end.deviceLost)
        m_dialogs.MessageBox(m_shell.Window(), end.failure, QString(), MsgIcon::None);
}

void Terminal::mnuSaveRecord_Click() {
    if (RefuseDuringTransfer())
        return;
    QPointer<Terminal> self(this);
    const QString path =
        m_dialogs.GetSaveFileName(m_shell.Window(), QCoreApplication::applicationDirPath());
    if (!self || path.isEmpty())
        return;
    WriteRecordFile(path);
}

// Only a regular file takes a record; a FIFO, device, folder or socket is
// named in one box, and so is a failure to write it.
void Terminal::WriteRecordFile(const QString &path) {
    const QString failure = WriteRecord(m_log, path);
    if (!failure.isEmpty())
        m_dialogs.MessageBox(m_shell.Window(), failure, QString(), MsgIcon::Error);
}

} // namespace Tarvelink
