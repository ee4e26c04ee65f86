/*
 * Carries option changes through to the objects that act on them, and puts port events and
 * directly sent lines into the log. A setter stores the choice in m_options or m_settings and
 * hands it to the log model or the serial control where one of them uses it. Where the port can
 * refuse with an Error, it is asked first, so the stored value is still the last accepted one.
 */
#include "terminal.h"

#include "log/lineformat.h"
#include "platform/core/ansi.h"
#include "platform/core/errors.h"

#include <QDateTime>

// What the windows beyond the original (the Tools and Readout windows, the
// log's menu) ask of the terminal: options changed at once, a line sent now,
// a line about the port itself.

namespace Tarvelink {

void Terminal::SetOptions(const TerminalOptions &options) {
    m_options = options;
    m_log.setTimestamps(options.Timestamps);
    m_log.setTimeFormat(options.TimeFormat);
    m_comm.setInBufferLimit(options.InBufferLimit);
    ShowCrcWarnings();
}

void Terminal::SetChecksum(ChecksumKind kind) {
    m_options.Checksum = kind;
    ShowCrcWarnings();
}

void Terminal::SetLineBreak(LineBreakRule rule) {
    m_options.LineBreak = rule;
    ShowCrcWarnings();
}

// Depends on two options, so the setters of both call it: Gap with ModbusCRC16 turns the warning
// on, Newline with ModbusCRC16 turns it off.
void Terminal::ShowCrcWarnings() {
    m_log.setCrcWarning(m_options.LineBreak == LineBreakRule::Gap &&
                        m_options.Checksum == ChecksumKind::ModbusCRC16);
}

void Terminal::SetLineSettings(const QString &text) {
    m_comm.setSettings(text);
    m_settings.BordRate = text;
}

void Terminal::SetFlow(FlowControl flow) {
    m_comm.setFlowControl(flow);
    m_options.Flow = flow;
}

void Terminal::SetGap(int ms, bool automatic) {
    m_options.GapAuto = automatic;
    // With automatic on, ms is ignored and the earlier GapMs stays as LineGapNs's fallback.
    if (!automatic)
        m_options.GapMs = ms;
}

void Terminal::SetTimestamps(bool on) {
    m_options.Timestamps = on;
    m_log.setTimestamps(on);
}

void Terminal::SetTimeFormat(TimeFormat format) {
    m_options.TimeFormat = format;
    m_log.setTimeFormat(format);
}

void Terminal::LogPortEvent(const QString &device, const QString &what) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = now.toString(QStringLiteral("HH:mm:ss.zzz"));
    // Ends in a space so that the time, or the date and time for the signal, can follow directly.
    const QString line = QStringLiteral("--- %1 %2 ").arg(device, what);
    m_lines.AppendNote(EncodeAnsi(line + time), LocalMs(m_lines.Now()), m_options.LogLimitMB);
    ApplyAutoClear();
    m_shell.RefreshStatusBar();
    m_shell.ShowMessage(line + time);
    emit PortEventLogged(line + now.toString(QStringLiteral("yyyy-MM-dd ")) + time);
}

void Terminal::SendNow(const QByteArray &bytes) {
    if (m_unloaded || bytes.isEmpty() || m_protocol.RefuseWhileRunning())
        return;
    try {
        m_comm.output(bytes);
    } catch (const Error &error) {
        // Returns before either log call, so a failed send is not logged as sent.
        m_notices.Show(error.description(), QString(), MsgIcon::None);
        return;
    }
    if (m_shell.DataType() != DataTypeAscii) {
        AddBytesToLog(Direction::Sent, bytes);
        return;
    }
    LogSentText(bytes);
}

} // namespace Tarvelink
