#include "terminal.h"

#include "ansi.h"
#include "errors.h"
#include "frmsetting.h"
#include "lineformat.h"
#include "logging.h"
#include "numeric.h"
#include "profile.h"
#include "regularfile.h"
#include "settingsfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#include <array>
#include <cstring>

namespace Tarvelink {

namespace {

const QString Section = QStringLiteral("Setting");

constexpr QByteArrayView ReceivedPrefix("Received: ");
constexpr QByteArrayView SentPrefix("Sending: ");
// The longest prefix plus the widest byte text must fit one log line.
constexpr qsizetype MaxBytesPerLine = (LogModel::MaxLineBytes - 16) / MaxByteTextSize;

// The value buffer of one send holds indices 0 to 1024.
constexpr int SendBufferSize = 1025;

// File sending lets the serial layer hold no more than this before it waits
// for the queue to drain, so memory stays flat and the bar shows what left.
constexpr qint64 MaxQueuedOutput = 4096;
// The event pass between file bytes runs at least this often. A pass costs
// about a microsecond, as much as everything else a byte needs, and the
// bytes written between two passes leave in one write; a millisecond is far
// below what a user notices and below one byte's time on a 9600 baud line.
constexpr qint64 EventPassIntervalNs = 1000000;

QString NotRegularText(const QString &path, const QString &kind) {
    return QStringLiteral("%1 is %2, not a regular file.").arg(path, kind);
}

QString ReadKey(const QString &key, int bufferSize, const QString &path) {
    return GetPrivateProfileString(Section, key, QString(), bufferSize, path);
}

qint32 ReadWholeNumber(const QString &text) {
    return ToInt32(ReadLeadingNumber(text));
}

} // namespace

Terminal::Terminal(ShellView &shell, Dialogs &dialogs, QString settingsPath, QObject *parent)
    : QObject(parent), m_shell(shell), m_dialogs(dialogs), m_settingsPath(std::move(settingsPath)),
      m_comm(m_settingsPath), m_protocol(m_comm, shell, dialogs, [this](const QString &line) {
          AddLineToLog(EncodeAnsi(line));
      }) {
    m_protocol.FileSending = [this] { return m_transferring; };
    connect(&m_comm, &MSComm::OnComm, this, &Terminal::MSComm1_OnComm);
    connect(&m_comm, &MSComm::DeviceLost, this, &Terminal::MSComm1_DeviceLost);
    connect(&m_timer, &SendTimer::Timer, this, &Terminal::Timer1_Timer);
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
        const QString port = ReadKey(QStringLiteral("Port"), 3, path);
        const QString bordRate = ReadKey(QStringLiteral("BordRate"), 20, path);
        const QString sendStr = ReadKey(QStringLiteral("SendStr"), 1024, path);
        const QString autoClear = ReadKey(QStringLiteral("AutoClear"), 10, path);
        const QString clearLines = ReadKey(QStringLiteral("ClearLines"), 10, path);
        const QString lineBytes = ReadKey(QStringLiteral("LineBytes"), 10, path);

        m_settings.Port = ReadWholeNumber(port);
        m_settings.BordRate = bordRate;
        m_settings.SendStr = sendStr;
        m_settings.AutoClear = ReadWholeNumber(autoClear);
        m_settings.ClearLines = ReadWholeNumber(clearLines);
        if (m_settings.ClearLines <= 0)
            m_settings.ClearLines = 1;
        m_settings.LineBytes = ReadWholeNumber(lineBytes);
        Tools = ReadToolSettings(path);
        m_log.setTimestamps(Tools.Timestamps);
        m_comm.setInBufferLimit(Tools.InBufferLimit);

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
    EndTransfer();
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

void Terminal::SetTimestamps(bool on) {
    Tools.Timestamps = on;
    m_log.setTimestamps(on);
}

void Terminal::WriteSettingsFile() {
    try {
        const std::vector<std::pair<QString, QString>> keys = {
            {QStringLiteral("Port"), QString::number(m_settings.Port)},
            {QStringLiteral("BordRate"), m_settings.BordRate},
            {QStringLiteral("SendStr"), m_settings.SendStr},
            {QStringLiteral("AutoClear"), QString::number(m_settings.AutoClear)},
            {QStringLiteral("ClearLines"), QString::number(m_settings.ClearLines)},
            {QStringLiteral("LineBytes"), QString::number(m_settings.LineBytes)},
        };
        std::vector<ProfileSection> sections = {{Section, keys}, ToolSettingsSection(Tools)};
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
    const ArrivalTime arrival = Now();
    QPointer<Terminal> self(this);
    emit BlockReceived(block);
    if (!self)
        return;
    const bool refreshed = BuildLines(Direction::Received, block, arrival);
    // A second refresh right after the line builder's would show the same
    // picture; only a block the builder refused still needs one.
    if (self && !refreshed)
        m_shell.RefreshStatusBar();
}

void Terminal::MSComm1_DeviceLost(const QString &description) {
    if (m_unloaded)
        return;
    m_portLost = true;
    if (m_transferring)
        m_lostDuringTransfer = true;
    // Told after the box that is open or about to open, never instead of it.
    if (m_noticeOpen || m_noticePosted) {
        m_lostNotice = description;
        return;
    }
    PostNotice(description, QStringLiteral("Error!"), MsgIcon::Error);
}

void Terminal::AddBytesToLog(Direction direction, QByteArrayView bytes) {
    BuildLines(direction, bytes, Now());
}

ArrivalTime Terminal::Now() {
    return ArrivalSource ? ArrivalSource() : m_clock.Now();
}

bool Terminal::BuildLines(Direction direction, QByteArrayView bytes, const ArrivalTime &arrival) {
    if (bytes.isEmpty())
        return false;
    // A negative count from a hand-edited file is as unusable as 0.
    if (m_settings.LineBytes <= 0) {
        const QString text = QStringLiteral("MaxCharsPerLine must exceed 0!");
        if (direction == Direction::Received)
            PostNotice(text, QStringLiteral("Warning"), MsgIcon::Error);
        else
            ShowNotice(text, QStringLiteral("Warning"), MsgIcon::Error);
        return false;
    }
    const bool received = direction == Direction::Received;
    const QByteArrayView prefix = received ? ReceivedPrefix : SentPrefix;
    const qsizetype n = bytes.size();
    const qsizetype perLine = qMin<qsizetype>(m_settings.LineBytes, MaxBytesPerLine);
    const LineRule rule{received ? Tools.LineBreak : LineBreakRule::Block, perLine,
                        qint64(Tools.GapMs) * 1000000};
    // Sent echoes always follow the Block rule. Any line logged since the
    // last received block, an echo included, ends the received line that was
    // growing: the log's revision tells.
    LineBreaker sent;
    LineBreaker &breaker = received ? m_breaker : sent;
    if (m_log.revision() != m_openRevision)
        m_breaker.Close();
    breaker.Begin(bytes, arrival.steadyNs, rule);

    qsizetype newLines = 0;
    LinePiece piece;
    if (rule.rule == LineBreakRule::Block) {
        newLines = LineCount(n, perLine);
    } else {
        LineBreaker counter = breaker;
        while (counter.Next(piece))
            newLines += piece.continues ? 0 : 1;
    }
    const auto *in = reinterpret_cast<const quint8 *>(bytes.data());
    breaker.Next(piece);
    if (piece.continues) {
        const qsizetype open = m_log.line(m_log.count() - 1).size();
        char *const start =
            m_log.lastLineBuffer(open + 1 + (piece.end - piece.begin) * MaxByteTextSize);
        char *const out =
            WriteStreamPiece(start + open, start + prefix.size(), in, piece, m_openSeparator);
        m_log.commitLastLine(out - start);
        breaker.Next(piece);
    }
    const qsizetype lineMax = prefix.size() + perLine * MaxByteTextSize;
    while (newLines > 0) {
        const int batch = int(qMin<qsizetype>(newLines, StartAfreshIfFull(lineMax)));
        m_log.beginAppend(batch, arrival.localMs);
        for (int row = 0; row < batch; ++row) {
            const qsizetype take = piece.end - piece.begin;
            char *const start = m_log.lineBuffer(prefix.size() + take * MaxByteTextSize);
            std::memcpy(start, prefix.data(), size_t(prefix.size()));
            char *const out =
                rule.rule == LineBreakRule::Block
                    ? WriteBlockPiece(start + prefix.size(), in, piece, piece.end == n)
                    : WriteStreamPiece(start + prefix.size(), start + prefix.size(), in, piece,
                                       false);
            m_log.commitLine(out - start);
            breaker.Next(piece);
        }
        m_log.endAppend();
        newLines -= batch;
    }
    if (received)
        m_openRevision = m_log.revision();
    ApplyAutoClear();
    m_shell.RefreshStatusBar();
    return true;
}

char *Terminal::WriteBlockPiece(char *out, const quint8 *bytes, const LinePiece &piece,
                                bool blockEnd) {
    const ByteText *last = nullptr;
    for (qsizetype k = piece.begin; k < piece.end; ++k) {
        last = &FormatByte(m_shell.DataType(), bytes[k]);
        std::memcpy(out, last->chars.data(), MaxByteTextSize);
        out += last->size;
    }
    if (blockEnd)
        out -= last->separator;
    return out;
}

// An LF that ends a line is not shown as text, nor a CR right before it:
// the line reads as the device's text line. Hex and Dec show both bytes.
char *Terminal::WriteStreamPiece(char *out, const char *textStart, const quint8 *bytes,
                                 const LinePiece &piece, bool separator) {
    for (qsizetype k = piece.begin; k < piece.end; ++k) {
        const int dataType = m_shell.DataType();
        if (piece.newline && k + 1 == piece.end && dataType == DataTypeAscii) {
            if (out > textStart && out[-1] == '\r')
                --out;
            separator = false;
            break;
        }
        if (separator)
            *out++ = ' ';
        const ByteText &text = FormatByte(dataType, bytes[k]);
        std::memcpy(out, text.chars.data(), MaxByteTextSize);
        out += text.size - text.separator;
        separator = text.separator != 0;
    }
    m_openSeparator = separator;
    return out;
}

// A log at its capacity or its memory bound starts afresh rather than
// refusing traffic.
int Terminal::StartAfreshIfFull(qsizetype lineBytes) {
    const qsizetype limit = qsizetype(Tools.LogLimitMB) << 20;
    int room = m_log.room(lineBytes, limit);
    if (room == 0) {
        m_log.clear();
        room = m_log.room(lineBytes, limit);
    }
    return room;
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
    if (m_unloaded || (m_noticeOpen && m_noticeFromTick) || m_protocol.HoldsPort())
        return;
    QPointer<Terminal> self(this);
    m_inTick = true;
    SendOnce();
    if (self)
        m_inTick = false;
}

QString Terminal::NextToken(const QString &text, const QString &delimiter) {
    if (!text.isEmpty()) {
        const qsizetype at = text.indexOf(delimiter, 0, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        m_tokenRemainder = text.mid(at + delimiter.size());
        return text.left(at);
    }
    const qsizetype at = m_tokenRemainder.indexOf(delimiter, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const QString piece = m_tokenRemainder.left(at);
        m_tokenRemainder = m_tokenRemainder.mid(at + delimiter.size());
        return piece;
    }
    return std::exchange(m_tokenRemainder, QString());
}

bool Terminal::ReadSendValue(const QString &piece, bool hex, quint8 &byte) {
    const std::optional<quint8> value = ReadSendByte(piece, hex);
    if (!value) {
        ShowNotice(SendByteTooLarge(hex), QStringLiteral("Warning"), MsgIcon::Error);
        return false;
    }
    byte = *value;
    return true;
}

void Terminal::SendOnce() {
    try {
        if (m_settings.SendStr.isEmpty()) {
            ShowNotice(QStringLiteral("Warning: Sending text can't be empty!"),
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
        QString piece = NextToken(m_settings.SendStr, QStringLiteral(","));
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
                piece = NextToken(QString(), QStringLiteral(","));
                ++count;
            }
        }
        const QByteArray bytes(reinterpret_cast<const char *>(values.data()), count);
        if (!TickFits(bytes.size()))
            return;
        m_comm.output(bytes);
        AddBytesToLog(Direction::Sent, bytes);
    } catch (const Error &error) {
        ShowNotice(error.description(), QString(), MsgIcon::None);
    }
}

void Terminal::SendNow(const SendLineBytes &line) {
    if (m_unloaded)
        return;
    if (m_protocol.RefuseWhileRunning())
        return;
    if (!line.warning.isEmpty()) {
        ShowNotice(line.warning, QStringLiteral("Warning"), MsgIcon::Error);
        return;
    }
    if (!line.error.isEmpty()) {
        ShowNotice(line.error, QString(), MsgIcon::None);
        return;
    }
    if (line.bytes.isEmpty())
        return;
    try {
        m_comm.output(line.bytes);
    } catch (const Error &error) {
        ShowNotice(error.description(), QString(), MsgIcon::None);
        return;
    }
    if (m_shell.DataType() != DataTypeAscii) {
        AddBytesToLog(Direction::Sent, line.bytes);
        return;
    }
    LogSentText(line.bytes);
}

// In Ascii a send is one log line, whatever its length.
void Terminal::LogSentText(const QByteArray &bytes) {
    AddLineToLog(QByteArray(SentPrefix.data(), SentPrefix.size()) + bytes);
}

void Terminal::AddLineToLog(const QByteArray &line) {
    StartAfreshIfFull(line.size());
    m_log.append(line, Now().localMs);
    ApplyAutoClear();
    m_shell.RefreshStatusBar();
}

// A peer that never reads would let the ticks queue without end; a tick
// whose bytes do not fit under the bound file sending keeps is skipped.
bool Terminal::TickFits(qsizetype size) const {
    return !m_inTick || m_comm.outBufferCount() + size <= MaxQueuedOutput;
}

bool Terminal::ShowNotice(const QString &text, const QString &title, MsgIcon icon) {
    if (m_noticeOpen)
        return true;
    m_noticeOpen = true;
    m_noticeFromTick = m_inTick;
    QPointer<Terminal> self(this);
    m_dialogs.MessageBox(m_shell.Window(), text, title, icon);
    if (!self)
        return false;
    m_noticeOpen = false;
    m_noticeFromTick = false;
    if (!m_lostNotice.isEmpty() && !m_unloaded)
        return ShowNotice(std::exchange(m_lostNotice, QString()), QStringLiteral("Error!"),
                          MsgIcon::Error);
    return true;
}

void Terminal::PostNotice(const QString &text, const QString &title, MsgIcon icon) {
    if (m_noticeOpen || m_noticePosted)
        return;
    m_noticePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this, text, title, icon] {
            m_noticePosted = false;
            if (!m_unloaded)
                ShowNotice(text, title, icon);
        },
        Qt::QueuedConnection);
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
        if (m_comm.portOpen())
            m_comm.setPortOpen(false);
        m_settings.Port = ToInt32(port);
        m_settings.BordRate = values.ComSetting;
        m_comm.setCommPort(ToInt16(m_settings.Port));
        m_comm.setSettings(m_settings.BordRate);
        m_comm.setPortOpen(true);
    } else if (m_portLost && !m_comm.portOpen()) {
        // The values in use are right; their device went away. Each OK tries
        // again, so the one after the device is back opens it.
        m_comm.setPortOpen(true);
        m_portLost = false;
    }
}

// ---- file sending and record saving

// A second transfer or a record saved while bytes of the log are still being
// added would interleave with the transfer in progress.
bool Terminal::RefuseDuringTransfer() {
    if (!m_transferring)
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
    if (m_transferring || m_unloaded || m_protocol.Running())
        return;
    QPointer<Terminal> self(this);
    m_transferring = true;
    m_abortTransfer = false;
    m_lostDuringTransfer = false;
    m_lastBarRight = -1;
    QString failure;
    try {
        OpenedFile opened = OpenRegularFile(path, QIODevice::ReadOnly);
        if (!opened.notRegular.isEmpty())
            throw Error(NotRegularText(path, opened.notRegular));
        if (!opened.file)
            throw Error(opened.error);
        m_sendFile = std::move(opened.file);
        const qint64 n = m_sendFile->size();
        QElapsedTimer sinceLastPass;
        sinceLastPass.start();
        for (qint64 i = 1; i <= n; ++i) {
            char byte = 0;
            if (m_sendFile->read(&byte, 1) != 1)
                throw Error(m_sendFile->error() == QFileDevice::NoError
                                ? QStringLiteral("Input past end of file")
                                : m_sendFile->errorString());
            m_transferByte[0] = byte;
            m_comm.output(m_transferByte);
            ShowSendProgress(float(double(i) / double(n)));
            if (i < n && sinceLastPass.nsecsElapsed() < EventPassIntervalNs &&
                m_comm.outBufferCount() < MaxQueuedOutput)
                continue;
            QCoreApplication::processEvents();
            if (!self)
                return;
            sinceLastPass.restart();
            if (!m_abortTransfer && m_comm.outBufferCount() >= MaxQueuedOutput && !DrainOutput())
                return;
            if (m_abortTransfer)
                break;
        }
    } catch (const Error &error) {
        failure = error.description();
    }
    EndTransfer();
    if (m_unloaded)
        return;
    m_shell.ClearMessagePanel();
    // A device that went away has been reported already; the transfer it
    // ended needs no second box.
    if (!failure.isEmpty() && !m_lostDuringTransfer)
        m_dialogs.MessageBox(m_shell.Window(), failure, QString(), MsgIcon::None);
}

bool Terminal::DrainOutput() {
    QPointer<Terminal> self(this);
    while (m_comm.outBufferCount() > MaxQueuedOutput / 2) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!self)
            return false;
        if (m_abortTransfer)
            break;
    }
    return true;
}

void Terminal::EndTransfer() {
    if (!m_transferring)
        return;
    m_abortTransfer = true;
    if (m_sendFile)
        m_sendFile->close();
    m_sendFile.reset();
    m_transferring = false;
}

void Terminal::ShowSendProgress(float fraction) {
    const Rect panel = m_shell.MessageRect();
    const Rect bar = ProgressBarRect(panel, fraction);
    // The bar grows in whole pixels; a call that would paint the same picture
    // again is skipped, which is what lets a file go at more than a byte per
    // screen refresh.
    if (bar.right == m_lastBarRight)
        return;
    m_lastBarRight = bar.right;
    DrawingSurface &surface = m_shell.Surface();
    surface.setForeColor(RGBColor(0, 0, 255));
    surface.setFillColor(RGBColor(0, 0, 255));
    surface.Rectangle(bar);
    surface.setForeColor(RGBColor(255, 255, 255));
    surface.DrawText(QStringLiteral("Sending File..."), panel, DT_CENTER);
    surface.Refresh();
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
// named in one box. Other failures end the command silently.
void Terminal::WriteRecordFile(const QString &path) {
    OpenedFile opened = OpenRegularFile(path, QIODevice::WriteOnly);
    if (!opened.notRegular.isEmpty()) {
        m_dialogs.MessageBox(m_shell.Window(), NotRegularText(path, opened.notRegular), QString(),
                             MsgIcon::Error);
        return;
    }
    if (!opened.file) {
        qCDebug(lcRecord) << "cannot open" << path;
        return;
    }
    QFile &file = *opened.file;
    static constexpr char LineEnd[] = {'\r', '\n'};
    char stamp[TimestampSize];
    for (int i = 0; i < m_log.count(); ++i) {
        if (m_log.timestamps()) {
            WriteTimestamp(stamp, m_log.time(i));
            if (file.write(stamp, TimestampSize) != TimestampSize)
                break;
        }
        const QByteArrayView line = m_log.line(i);
        if (file.write(line.data(), line.size()) != line.size() || file.write(LineEnd, 2) != 2)
            break;
    }
    file.close();
    qCDebug(lcRecord) << "wrote" << m_log.count() << "lines to" << path << "with" << file.error();
}

} // namespace Tarvelink
