#pragma once

#include "platform/gui/recordingdialogs.h"
#include "terminal/terminal.h"
#include "tests/terminal/fakeshellview.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace Tarvelink {

// The terminal of the send and receive fuzz targets: port 1 on the loopback,
// Hex, 16 bytes a line, no auto-clear, made once for the whole run.
struct FuzzTerminal {
    FuzzTerminal() {
        const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write("[Setting]\nPort=1\nBordRate=9600,n,8,1\nAutoClear=0\nClearLines=10\n"
                   "LineBytes=16\n[Ports]\n1=loop://\n");
        file.close();
        terminal = std::make_unique<Terminal>(shell, dialogs, path);
        if (!terminal->Form_Load() || !terminal->Comm().portOpen())
            std::abort();
    }

    QTemporaryDir dir;
    FakeShellView shell{false};
    RecordingDialogs dialogs;
    std::unique_ptr<Terminal> terminal;
};

} // namespace Tarvelink
