#include "fuzzterminal.h"
#include "platform/core/ansi.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

// Any send text, read as a Dec or Hex value list, either goes out whole (and
// is echoed as "Sending: " lines) or is refused with one box and sends nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_sendtext";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Kept for the whole run, as the program keeps its terminal.
    static FuzzTerminal &fuzz = *new FuzzTerminal;
    FakeShellView &shell = fuzz.shell;
    RecordingDialogs &dialogs = fuzz.dialogs;
    Terminal *const terminal = fuzz.terminal.get();

    TerminalSettings settings = terminal->Settings();
    settings.SendStr = DecodeAnsi(QByteArrayView(data, qsizetype(size)));
    terminal->UseSettings(settings);
    for (int dataType : {1, 2}) {
        shell.dataType = dataType;
        terminal->Log().clear();
        dialogs.boxes.clear();
        terminal->SendOnce();
        const qsizetype sent = terminal->Comm().input().size();
        if (dialogs.boxes.size() > 1)
            std::abort();
        if (!dialogs.boxes.empty() && sent != 0)
            std::abort();
        if (dialogs.boxes.empty() && (sent < 1 || sent > 1025 || terminal->Log().count() == 0))
            std::abort();
    }
    return 0;
}
