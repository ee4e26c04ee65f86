#pragma once

#include "log/linerule.h"
#include "log/timestamp.h"
#include "platform/core/checksum.h"
#include "platform/serial/mscomm.h"
#include "settingsfile.h"
#include "transfer/transferprotocol.h"

#include <QString>
#include <QStringList>

namespace Tarvelink {

enum class SendLineMode { Text, Hex };
enum class LineEnding { None, CR, LF, CRLF };

// The [Tools] section: options beyond the original window. At these defaults
// the program behaves exactly as without them.
struct TerminalOptions {
    bool Follow = false;
    bool Timestamps = false;
    Tarvelink::TimeFormat TimeFormat = Tarvelink::TimeFormat::Time;
    LineBreakRule LineBreak = LineBreakRule::Block;
    int GapMs = 20;
    // GapMs=Auto: the silence that ends a Modbus RTU frame at the port's
    // line settings instead of GapMs.
    bool GapAuto = false;
    SendLineMode SendMode = SendLineMode::Text;
    LineEnding LineEnd = LineEnding::CR;
    ChecksumKind Checksum = ChecksumKind::None;
    bool Reopen = true;
    int LogLimitMB = 1024;
    // Bytes the serial control holds unread before it stops reading.
    int InBufferLimit = int(DefaultInBufferLimit);
    FlowControl Flow = FlowControl::None;
    // The data type a start begins with, when remembered; else Hex.
    bool RememberMode = false;
    int DataType = 2;
    // The main window can be resized and maximised; its place is then kept
    // in [MainWindow].
    bool Resizable = false;
    // The devices last typed into the Tools window, newest first.
    QStringList Recent;
    // What Send and Receive by Protocol use.
    TransferProtocol Protocol = TransferProtocol::YMODEM;
};

constexpr int RecentCount = 8;

// Missing, empty or unknown values read as their defaults.
TerminalOptions ReadTerminalOptions(const QString &path);
// The silence that ends a line under the Gap rule at the line settings text
// in use; GapMs when that text does not parse.
qint64 LineGapNs(const TerminalOptions &options, const QString &lineSettings);
ProfileSection TerminalOptionsSection(const TerminalOptions &settings);

} // namespace Tarvelink
