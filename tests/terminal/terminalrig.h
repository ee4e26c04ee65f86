#pragma once

#include "fakeshellview.h"
#include "platform/gui/recordingdialogs.h"
#include "terminal/terminal.h"
#include "tests/support/ptypair.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>

namespace Tarvelink {

// One of the terminal's settings set as a test needs it, the others kept.
template <typename T, typename V>
void SetSetting(Terminal &terminal, T TerminalSettings::*field, V &&value) {
    TerminalSettings settings = terminal.Settings();
    settings.*field = std::forward<V>(value);
    terminal.UseSettings(settings);
}

// One of the terminal's [Tools] options set as a test needs it, the others kept.
template <typename T, typename V>
void SetOption(Terminal &terminal, T TerminalOptions::*field, V &&value) {
    TerminalOptions options = terminal.Options();
    options.*field = std::forward<V>(value);
    terminal.SetOptions(options);
}

// A terminal over a real pty: a temporary settings file whose [Ports] maps
// ports 1, 2 and 12 to the pty, a fake shell and recording dialogs.
class TerminalRig {
public:
    TerminalRig();

    // Port 1, 9600,n,8,1, SendStr 65,66,67, no auto-clear, 16 bytes a line.
    static QString DefaultSetting();

    QString iniPath() const { return m_dir.filePath(QStringLiteral("tarvelink.ini")); }
    // Writes "[Setting]" + settingBody, then [Ports] mapping 1, 2 and 12 to the pty.
    void writeIni(const QString &settingBody);
    QString readIni() const;

    Terminal &make();
    // writeIni, make, Form_Load; the result of Form_Load.
    bool start(const QString &settingBody = DefaultSetting());

    // Reads what the program sent, running its event loop meanwhile, until
    // count bytes came or timeoutMs passed.
    QByteArray readFarEnd(qsizetype count, int timeoutMs = 5000);
    bool writeFarEnd(const QByteArray &bytes) { return pty.write(bytes); }

    QList<QByteArray> logLines() const;

    PtyPair pty;
    FakeShellView shell;
    RecordingDialogs dialogs;
    std::unique_ptr<Terminal> terminal;

private:
    QTemporaryDir m_dir;
};

} // namespace Tarvelink
