#include "recordfile.h"

#include "filetransfer.h"
#include "log/logmodel.h"
#include "platform/core/filereplace.h"
#include "platform/core/logging.h"
#include "platform/core/regularfile.h"

namespace Tarvelink {

QString WriteRecord(const LogModel &log, const QString &path) {
    if (const QString kind = NotAFileToKeep(path); !kind.isEmpty())
        return NotRegularText(path, kind);
    const FileWrite written = WriteFileBeside(path, [&log](FileSink &sink) {
        QByteArray line;
        for (int i = 0; i < log.count(); ++i) {
            // resize(0) keeps the buffer; clear() would give it back at every line.
            line.resize(0);
            log.appendRecordLine(line, i);
            line.append("\r\n", 2);
            if (!sink.put(line))
                return false;
        }
        return true;
    });
    qCDebug(lcRecord) << "wrote" << log.count() << "lines to" << path << written.reason;
    if (written)
        return QString();
    // Refused only when something other than a file took the path meanwhile.
    const QString reason = written.outcome == FileWrite::Outcome::Refused
                               ? QStringLiteral("it is not a regular file")
                               : written.reason;
    return QStringLiteral("The record could not be saved to %1: %2").arg(path, reason);
}

} // namespace Tarvelink
