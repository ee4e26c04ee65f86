#pragma once

#include <QString>
#include <QStringList>

namespace Tarvelink {

enum class TransferDirection { Send, Receive };

// How a transfer ended, for its log line and its box.
struct TransferResult {
    enum class Outcome { Done, Failed, Cancelled };
    Outcome outcome = Outcome::Done;
    QString reason;       // Failed
    QStringList files;    // whole at the far end or on disk, in order
    qint64 bytes = 0;     // of those files
    qint64 elapsedMs = 0; // from the first file's beginning
    // The port itself failed or went away, and has said so already.
    bool portFailed = false;
};

} // namespace Tarvelink
