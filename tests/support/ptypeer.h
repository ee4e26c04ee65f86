#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <functional>
#include <memory>

namespace Tarvelink {

class PtyPair;

// A program that talks on its standard input and output (lrzsz's sx, rb and
// the like) playing the device at a pty's far end. The bytes go both ways
// through the event loop, so a test can change them on the way: a faulty
// line, or a proxy that watches the traffic. The program's own terminal
// settings never reach the pty, since it only sees pipes.
class PtyPeer : public QObject {
    Q_OBJECT
public:
    explicit PtyPeer(PtyPair &pty, QObject *parent = nullptr);
    // A program still running is killed.
    ~PtyPeer() override;

    void start(const QString &program, const QStringList &arguments,
               const QString &workingFolder = QString());
    // Waits for the program to end; false when it is still running.
    bool waitForFinished(int timeoutMs);
    QProcess &process() { return m_process; }

    // Called on every piece the program writes, before the pty gets it, and
    // on every piece read from the pty, before the program gets it.
    std::function<void(QByteArray &)> toPty;
    std::function<void(QByteArray &)> toProgram;
    // Bytes the program wrote so far.
    qint64 fromProgramCount() const { return m_fromProgram; }

private:
    void Process_ReadyRead();
    void Master_Readable();
    void Master_Writable();
    void WriteToPty(const QByteArray &bytes);

    PtyPair &m_pty;
    QProcess m_process;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
    QByteArray m_pending;
    qint64 m_fromProgram = 0;
};

} // namespace Tarvelink
