/*
 * Builds a Terminal on a pty, a fake shell and a temporary settings file, and plays the device at
 * the far end. The settings must be in the file before Form_Load, so start() writes them, makes
 * the terminal and then loads it. A test with its own file calls make() and Form_Load itself.
 */
#include "terminalrig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <poll.h>
#include <unistd.h>

namespace Tarvelink {

TerminalRig::TerminalRig() = default;

QString TerminalRig::DefaultSetting() {
    return QStringLiteral("Port=1\nBordRate=9600,n,8,1\nSendStr=65,66,67\nAutoClear=0\n"
                          "ClearLines=1000\nLineBytes=16\n");
}

void TerminalRig::writeIni(const QString &settingBody) {
    QFile file(iniPath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QByteArray device = pty.slavePath().toLocal8Bit();
    file.write("[Setting]\n" + settingBody.toLatin1() + "\n[Ports]\n1=" + device + "\n2=" + device +
               "\n12=" + device + "\n");
}

QString TerminalRig::readIni() const {
    QFile file(iniPath());
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll());
}

Terminal &TerminalRig::make() {
    // The new terminal is built before the old one is destroyed, so references from an earlier
    // make() end here.
    terminal = std::make_unique<Terminal>(shell, dialogs, iniPath());
    return *terminal;
}

bool TerminalRig::start(const QString &settingBody) {
    writeIni(settingBody);
    return make().Form_Load();
}

QByteArray TerminalRig::readFarEnd(qsizetype count, int timeoutMs) {
    QByteArray result;
    // One deadline covers the whole read, unlike PtyPair::read, which waits afresh for each piece.
    const QDeadlineTimer deadline(timeoutMs);
    char buffer[65536];
    while (result.size() < count && !deadline.hasExpired()) {
        // The terminal lives in this thread, so its timers and socket events run only when events
        // are processed here. The 2 ms poll below keeps these turns frequent.
        QCoreApplication::processEvents();
        pollfd p{pty.masterFd(), POLLIN, 0};
        if (::poll(&p, 1, 2) <= 0)
            continue;
        const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.append(buffer, n);
    }
    return result;
}

// Needs a terminal from make() or start().
QList<QByteArray> TerminalRig::logLines() const {
    QList<QByteArray> lines;
    const LogModel &log = terminal->Log();
    for (int i = 0; i < log.count(); ++i)
        lines.append(log.line(i));
    return lines;
}

} // namespace Tarvelink
