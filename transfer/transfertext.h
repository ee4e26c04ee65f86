#pragma once

#include "transferprotocol.h"
#include "transferresult.h"

#include <QString>
#include <QStringList>

namespace Tarvelink {

// The log's line before a transfer: "--- YMODEM sending fw.bin",
// "--- YMODEM sending a.bin and 2 more", "--- YMODEM receiving into /tmp",
// "--- XMODEM receiving fw.bin". what is the files sent, or the folder or
// file received into.
QString TransferStartLine(TransferProtocol protocol, TransferDirection direction,
                          const QStringList &what);
// The line after it: "--- YMODEM sent fw.bin, 300000 bytes in 2.9 s",
// "--- YMODEM received 3 files, 4100 bytes in 0.2 s", "--- XMODEM failed: ...",
// "--- XMODEM cancelled".
QString TransferEndLine(TransferProtocol protocol, TransferDirection direction,
                        const TransferResult &result);
// What the Tools window shows while a file goes:
// "fw.bin: 150000 of 300000 bytes, 102.4 kB/s"; the size left out when unknown.
QString TransferProgressText(const QString &name, qint64 bytes, qint64 size, qint64 elapsedMs);

} // namespace Tarvelink
