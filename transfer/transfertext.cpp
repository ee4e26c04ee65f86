/*
 * Turns a transfer's settings and its TransferResult into one-line texts for people. The start and
 * end lines share a prefix made from the protocol's caption, so both carry the same mark in the
 * log; the progress text goes without it. The functions keep no state and need no order of calls.
 */
#include "transfertext.h"

#include <QFileInfo>

namespace Tarvelink {

namespace {

QString Prefix(TransferProtocol protocol) {
    return QStringLiteral("--- ") + ProtocolCaption(protocol) + QLatin1Char(' ');
}

// Rounds to one decimal: 2940 ms reads 2.9, and 40 ms reads 0.0.
QString Seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

} // namespace

QString TransferStartLine(TransferProtocol protocol, TransferDirection direction,
                          const QStringList &what) {
    // value(0) gives an empty string for an empty list, where plain indexing would be out of
    // bounds. YMODEM's target is a folder and keeps its path; otherwise only the file name is
    // shown.
    if (direction == TransferDirection::Receive) {
        const QString target = what.value(0);
        return protocol == TransferProtocol::YMODEM
                   ? Prefix(protocol) + QStringLiteral("receiving into ") + target
                   : Prefix(protocol) + QStringLiteral("receiving ") + QFileInfo(target).fileName();
    }
    QString line =
        Prefix(protocol) + QStringLiteral("sending ") + QFileInfo(what.value(0)).fileName();
    if (what.size() > 1)
        line += QStringLiteral(" and %1 more").arg(what.size() - 1);
    return line;
}

QString TransferEndLine(TransferProtocol protocol, TransferDirection direction,
                        const TransferResult &result) {
    // Only Done leaves the switch for the summary below.
    switch (result.outcome) {
    case TransferResult::Outcome::Failed:
        return Prefix(protocol) + QStringLiteral("failed: ") + result.reason;
    case TransferResult::Outcome::Cancelled:
        return Prefix(protocol) + QStringLiteral("cancelled");
    case TransferResult::Outcome::Done:
        break;
    }
    const QString verb = direction == TransferDirection::Send ? QStringLiteral("sent ")
                                                              : QStringLiteral("received ");
    const QString files = result.files.size() == 1
                              ? result.files.front()
                              : QStringLiteral("%1 files").arg(result.files.size());
    return Prefix(protocol) + verb +
           QStringLiteral("%1, %2 bytes in %3 s")
               .arg(files)
               .arg(result.bytes)
               .arg(Seconds(result.elapsedMs));
}

QString TransferProgressText(const QString &name, qint64 bytes, qint64 size, qint64 elapsedMs) {
    QString text = QStringLiteral("%1: %2").arg(name).arg(bytes);
    // Zero is a known size, so an empty file still shows "of 0".
    if (size >= 0)
        text += QStringLiteral(" of %1").arg(size);
    text += QStringLiteral(" bytes");
    // Bytes per millisecond equal thousands of bytes per second: 150000 in 1465 ms gives 102.4.
    // The test keeps a zero time out of the division.
    if (elapsedMs > 0)
        text += QStringLiteral(", %1 kB/s").arg(double(bytes) / double(elapsedMs), 0, 'f', 1);
    return text;
}

} // namespace Tarvelink
