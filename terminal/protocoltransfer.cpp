/*
 * Runs XMODEM and YMODEM transfers over the open port. A request is checked by Refuse, gets its
 * files or target from a dialog, and goes through Send or Receive to Begin, which wraps the
 * matching engine in a TransferSession. From then on the session's signals drive the progress
 * text, the bar, the log and the closing message. m_session is the transfer under way; m_ending is
 * one that has finished but still holds the port.
 */
#include "protocoltransfer.h"

#include "log/lineformat.h"
#include "platform/core/errors.h"
#include "platform/core/portmap.h"
#include "platform/gui/wincolor.h"
#include "platform/serial/mscomm.h"
#include "transfer/receiveengine.h"
#include "transfer/sendengine.h"
#include "transfer/transfersession.h"
#include "transfer/transfertext.h"

#include <QFileInfo>

namespace Tarvelink {

ProtocolTransfer::ProtocolTransfer(MSComm &comm, ShellView &shell, Dialogs &dialogs, LogLine log,
                                   QObject *parent)
    : QObject(parent), m_comm(comm), m_shell(shell), m_dialogs(dialogs), m_log(std::move(log)) {}

// The sessions are children: one still running sends the cancel sequence as
// it goes.
ProtocolTransfer::~ProtocolTransfer() = default;

// Both sessions count, because a cancelled one may keep the port after Session_Finished has
// cleared m_session.
bool ProtocolTransfer::HoldsPort() const {
    return (m_session && m_session->HoldsPort()) || (m_ending && m_ending->HoldsPort());
}

void ProtocolTransfer::Warn(const QString &text) {
    m_dialogs.MessageBox(m_shell.Window(), text, QStringLiteral("Warning"), MsgIcon::Warning);
}

// What no transfer can start on, told before any dialog asks for files.
bool ProtocolTransfer::RefuseWhileRunning() {
    if (!Running())
        return false;
    Warn(QStringLiteral("A transfer is running; wait until it ends or cancel it."));
    return true;
}

// Returns true when no transfer may start, after telling the user why. The tests stop at the first
// hit, so only one warning is shown.
bool ProtocolTransfer::Refuse() {
    if (RefuseWhileRunning())
        return true;
    // FileSending is an optional callback; when none is set, no other sending is assumed.
    if (FileSending && FileSending()) {
        Warn(QStringLiteral("A file is being sent; wait until it ends."));
        return true;
    }
    if (!m_comm.portOpen()) {
        Warn(QStringLiteral("The port is not open."));
        return true;
    }
    bool loop = false;
    try {
        loop = ParseDeviceSpec(m_comm.deviceText()).kind == DeviceSpec::Kind::Loop;
    } catch (const Error &) {
        // A device text that cannot be parsed is not taken for the loopback, so it does not stop
        // the transfer here.
        loop = false;
    }
    if (loop) {
        Warn(QStringLiteral("loop:// hands every byte straight back: XMODEM and YMODEM need "
                            "a device at the far end of the line."));
        return true;
    }
    return false;
}

// Refuse runs here so that nobody picks files in vain, and again in Send, since things may have
// changed while the dialog was open.
void ProtocolTransfer::SendByProtocol(TransferProtocol protocol) {
    if (Refuse())
        return;
    QPointer<ProtocolTransfer> self(this);
    QStringList paths;
    // YMODEM can carry several files in one go, XMODEM only one.
    if (protocol == TransferProtocol::YMODEM)
        paths = m_dialogs.GetOpenFileNames(m_shell.Window());
    else if (const QString path = m_dialogs.GetOpenFileName(m_shell.Window()); !path.isEmpty())
        paths = QStringList{path};
    // self is tested first: if the object was destroyed during the dialog, no member may be
    // touched.
    if (!self || paths.isEmpty())
        return;
    Send(protocol, paths);
}

void ProtocolTransfer::ReceiveByProtocol(TransferProtocol protocol) {
    if (Refuse())
        return;
    QPointer<ProtocolTransfer> self(this);
    // YMODEM sends the file names along, so a folder is enough; XMODEM sends none, so the user has
    // to name the file.
    const QString target = protocol == TransferProtocol::YMODEM
                               ? m_dialogs.GetFolderName(m_shell.Window(), QString())
                               : m_dialogs.GetSaveFileName(m_shell.Window(), QString());
    if (!self || target.isEmpty())
        return;
    Receive(protocol, target);
}

// True means that the transfer was started, not that it succeeded; the outcome arrives later in
// Session_Finished.
bool ProtocolTransfer::Send(TransferProtocol protocol, const QStringList &paths) {
    if (Refuse())
        return false;
    return Begin(
        protocol, TransferDirection::Send, paths,
        std::make_unique<SendEngine>(protocol, std::make_unique<DiskSendSource>(paths), Timings));
}

bool ProtocolTransfer::Receive(TransferProtocol protocol, const QString &target) {
    if (Refuse())
        return false;
    std::unique_ptr<ReceiveSink> sink;
    if (protocol == TransferProtocol::YMODEM)
        sink = std::make_unique<FolderReceiveSink>(target);
    else
        sink = std::make_unique<PathReceiveSink>(target);
    return Begin(protocol, TransferDirection::Receive, {target},
                 std::make_unique<ReceiveEngine>(protocol, std::move(sink), Timings));
}

bool ProtocolTransfer::Begin(TransferProtocol protocol, TransferDirection direction,
                             const QStringList &what, std::unique_ptr<TransferEngine> engine) {
    m_protocol = protocol;
    m_direction = direction;
    // Ensures that the first bar is painted, and tells Session_Finished whether there was one at
    // all.
    m_lastBarRight = -1;
    m_progressText = TransferStartLine(protocol, direction, what).mid(4);
    auto *session = new TransferSession(m_comm, std::move(engine), this);
    // The session is stored, connected and logged before Start, so a signal sent from within Start
    // already finds its handler and the start line stands before the end line in the log.
    m_session = session;
    connect(session, &TransferSession::Progress, this, &ProtocolTransfer::Session_Progress);
    connect(session, &TransferSession::Finished, this, &ProtocolTransfer::Session_Finished);
    m_log(TransferStartLine(protocol, direction, what));
    emit Changed();
    session->Start();
    return true;
}

// Has no effect without a running transfer, nor on a session that is already ending, as m_session
// is empty by then.
void ProtocolTransfer::Cancel() {
    if (m_session)
        m_session->Cancel();
}

void ProtocolTransfer::Session_Progress(const QString &name, qint64 bytes, qint64 size,
                                        qint64 elapsedMs) {
    m_progressText = TransferProgressText(name, bytes, size, elapsedMs);
    ShowProgress(bytes, size);
    emit Changed();
}

// The bar of Send File, grown in whole pixels; a file of unknown size has
// none.
void ProtocolTransfer::ShowProgress(qint64 bytes, qint64 size) {
    // This also keeps the division below from having a zero divisor.
    if (size <= 0)
        return;
    const Rect panel = m_shell.MessageRect();
    // Divided as double, so large byte counts keep their precision until the fraction is formed:
    // 512 of 2048 bytes gives 0.25.
    const Rect bar = ProgressBarRect(panel, float(double(bytes) / double(size)));
    if (bar.right == m_lastBarRight)
        return;
    m_lastBarRight = bar.right;
    DrawingSurface &surface = m_shell.Surface();
    surface.setForeColor(RGBColor(0, 0, 255));
    surface.setFillColor(RGBColor(0, 0, 255));
    surface.Rectangle(bar);
    surface.setForeColor(RGBColor(255, 255, 255));
    surface.DrawText(m_direction == TransferDirection::Send ? QStringLiteral("Sending File...")
                                                            : QStringLiteral("Receiving File..."),
                     panel, DT_CENTER);
    surface.Refresh();
}

// m_session is cleared before anything is told to others, so whoever handles Changed no longer
// finds the finished session there. The error box comes last, because no member is used after it.
void ProtocolTransfer::Session_Finished(const TransferResult &result) {
    TransferSession *session = m_session.data();
    m_session.clear();
    if (session) {
        // A cancelled session still answers the far end for a moment.
        if (session->HoldsPort()) {
            m_ending = session;
            // The session deletes itself once it gives the port back; deleting it now would cut
            // off its last answers.
            connect(session, &TransferSession::PortReleased, session, &QObject::deleteLater);
        } else {
            // Deleted later rather than at once, because the session is still in the middle of
            // sending this signal.
            session->deleteLater();
        }
    }
    m_progressText.clear();
    m_log(TransferEndLine(m_protocol, m_direction, result));
    // Without a painted bar, as with files of unknown size, the panel still shows other text and
    // is left as it is.
    if (m_lastBarRight >= 0)
        m_shell.ClearMessagePanel();
    emit Changed();
    // A port that failed or went away has said so in its own box.
    if (result.outcome == TransferResult::Outcome::Failed && !result.portFailed)
        m_dialogs.MessageBox(m_shell.Window(), result.reason, ProtocolCaption(m_protocol),
                             MsgIcon::Error);
}

} // namespace Tarvelink
