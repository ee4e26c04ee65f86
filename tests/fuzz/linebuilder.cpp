#include "fuzzterminal.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

namespace {

constexpr QByteArrayView Prefix("Received: ");

// The bytes a Dec or Hex log line shows, read back; false when the line is
// not one the builder could have made.
bool ReadLine(QByteArrayView line, int dataType, QByteArray &bytes, qsizetype &count) {
    if (!line.startsWith(Prefix))
        return false;
    count = 0;
    for (const QByteArray &piece : line.sliced(Prefix.size()).toByteArray().split(' ')) {
        if (piece.isEmpty())
            continue;
        bool ok = false;
        const uint value = piece.toUInt(&ok, dataType == 1 ? 10 : 16);
        if (!ok || value > 255)
            return false;
        bytes.append(char(value));
        ++count;
    }
    return true;
}

} // namespace

// Received blocks of any bytes and any bytes-per-line count, logged as Dec
// or Hex: every byte is in the lines, in order, no line holds more than
// LineBytes bytes, and each block starts a line of its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_linebuilder";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Kept for the whole run, as the program keeps its terminal.
    static FuzzTerminal &fuzz = *new FuzzTerminal;
    FakeShellView &shell = fuzz.shell;
    RecordingDialogs &dialogs = fuzz.dialogs;
    Terminal *const terminal = fuzz.terminal.get();
    if (size < 2)
        return 0;
    TerminalSettings settings = terminal->Settings();
    settings.LineBytes = data[0] % 40 + 1;
    terminal->UseSettings(settings);
    shell.dataType = data[1] % 2 + 1;
    terminal->Log().clear();
    QByteArray sent;
    std::vector<int> blockStarts;
    for (size_t at = 2; at < size;) {
        const size_t n = qMin<size_t>(data[at] % 64 + 1, size - at);
        blockStarts.push_back(int(sent.size()));
        const QByteArrayView block(data + at, qsizetype(n));
        sent += block.toByteArray();
        terminal->AddBytesToLog(Terminal::Direction::Received, block);
        at += n;
    }
    QByteArray logged;
    size_t nextBlock = 0;
    for (int i = 0; i < terminal->Log().count(); ++i) {
        const qsizetype start = logged.size();
        qsizetype count = 0;
        if (!ReadLine(terminal->Log().line(i), shell.dataType, logged, count))
            std::abort();
        if (count == 0 || count > terminal->Settings().LineBytes)
            std::abort();
        // A line never runs across the start of a block.
        while (nextBlock < blockStarts.size() && blockStarts[nextBlock] < start)
            ++nextBlock;
        if (nextBlock < blockStarts.size() && blockStarts[nextBlock] > start &&
            blockStarts[nextBlock] < logged.size())
            std::abort();
    }
    if (logged != sent || !dialogs.boxes.empty())
        std::abort();
    return 0;
}
