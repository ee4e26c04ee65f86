#pragma once

#include "platform/gui/dialogs.h"
#include "shellview.h"
#include "transfer/transferprotocol.h"
#include "transfer/transferresult.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace Tarvelink {

class MSComm;
class TransferEngine;
class TransferSession;

// Send and Receive by Protocol on the terminal's port. While a transfer runs
// it alone reads and writes the port: the log gets one line before it and
// one after it instead of its bytes, and periodic sending waits. Its
// progress is drawn in the status bar; an error ends it with one box.
class ProtocolTransfer : public QObject {
    Q_OBJECT
public:
    using LogLine = std::function<void(const QString &line)>;
    ProtocolTransfer(MSComm &comm, ShellView &shell, Dialogs &dialogs, LogLine log,
                     QObject *parent = nullptr);
    ~ProtocolTransfer() override;

    // Ask for the files, or the folder (YMODEM) or file (XMODEM) to receive
    // into, then start.
    void SendByProtocol(TransferProtocol protocol);
    void ReceiveByProtocol(TransferProtocol protocol);
    // The same without asking; false when refused with a box.
    bool Send(TransferProtocol protocol, const QStringList &paths);
    bool Receive(TransferProtocol protocol, const QString &target);
    // Ends a running transfer at once, without a box.
    void Cancel();

    bool Running() const { return !m_session.isNull(); }
    // While one runs, nothing else may write to the port: true after the
    // box that says so.
    bool RefuseWhileRunning();
    // The port's bytes belong to a transfer: one running, or one just
    // cancelled that still answers the far end.
    bool HoldsPort() const;
    // File, bytes and rate while running; empty otherwise.
    QString ProgressText() const { return m_progressText; }

    // The protocols' own waits; tests shorten them.
    TransferTimings Timings;
    // Whether the terminal's own Send File is running.
    std::function<bool()> FileSending;

signals:
    // A transfer started, moved on or ended.
    void Changed();

private:
    bool Refuse();
    bool Begin(TransferProtocol protocol, TransferDirection direction, const QStringList &what,
               std::unique_ptr<TransferEngine> engine);
    void Session_Progress(const QString &name, qint64 bytes, qint64 size, qint64 elapsedMs);
    void Session_Finished(const TransferResult &result);
    void ShowProgress(qint64 bytes, qint64 size);
    void Warn(const QString &text);

    MSComm &m_comm;
    ShellView &m_shell;
    Dialogs &m_dialogs;
    LogLine m_log;
    QPointer<TransferSession> m_session;
    QPointer<TransferSession> m_ending;
    TransferProtocol m_protocol = TransferProtocol::YMODEM;
    TransferDirection m_direction = TransferDirection::Send;
    QString m_progressText;
    qint32 m_lastBarRight = -1;
};

} // namespace Tarvelink
