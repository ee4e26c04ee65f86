#pragma once

#include "mscomm.h"
#include "settingsfile.h"
#include "transferprotocol.h"

#include <QString>

namespace Tarvelink {

// How received bytes are cut into log lines. Block is the original rule: one
// received block starts a line, LineBytes bytes end one.
enum class LineBreakRule { Block, Newline, Gap };

enum class SendLineMode { Text, Hex };
enum class LineEnding { None, CR, LF, CRLF };

// The [Tools] section: options beyond the original window. At these defaults
// the program behaves exactly as without them.
struct ToolSettings {
    bool Follow = false;
    bool Timestamps = false;
    LineBreakRule LineBreak = LineBreakRule::Block;
    int GapMs = 20;
    SendLineMode SendMode = SendLineMode::Text;
    LineEnding LineEnd = LineEnding::CR;
    bool Reopen = true;
    int LogLimitMB = 1024;
    // Bytes the serial control holds unread before it stops reading.
    int InBufferLimit = int(DefaultInBufferLimit);
    // What Send and Receive by Protocol use.
    TransferProtocol Protocol = TransferProtocol::YMODEM;
};

// Missing, empty or unknown values read as their defaults.
ToolSettings ReadToolSettings(const QString &path);
ProfileSection ToolSettingsSection(const ToolSettings &settings);

} // namespace Tarvelink
