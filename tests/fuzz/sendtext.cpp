#include "ansi.h"
#include "recordingdialogs.h"
#include "terminal.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

namespace {

class FuzzShell : public ShellView {
public:
    void RefreshStatusBar() override {}
    void SetSendReceiveState() override {}
    Rect MessageRect() const override { return {296, 328, 519, 348}; }
    void ClearMessagePanel() override {}
    DrawingSurface &Surface() override { return m_surface; }
    int DataType() const override { return dataType; }
    QWidget *Window() override { return nullptr; }

    int dataType = 2;

private:
    DrawingSurface m_surface{QSize(524, 352)};
};

} // namespace

// Any send text, read as a Dec or Hex value list, either goes out whole (and
// is echoed as "Sending: " lines) or is refused with one box and sends nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_sendtext";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static FuzzShell shell;
    static RecordingDialogs dialogs;
    static Terminal *terminal = [] {
        const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write("[Setting]\nPort=1\nBordRate=9600,n,8,1\nAutoClear=0\nClearLines=10\n"
                   "LineBytes=16\n[Ports]\n1=loop://\n");
        file.close();
        auto *t = new Terminal(shell, dialogs, path);
        if (!t->Form_Load() || !t->Comm().portOpen())
            std::abort();
        return t;
    }();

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
