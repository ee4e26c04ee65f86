#include "recordfile.h"

#include "log/logmodel.h"
#include "platform/core/logging.h"
#include "platform/core/regularfile.h"

namespace Tarvelink {

QString WriteRecord(const LogModel &log, const QString &path) {
    OpenedFile opened = OpenRegularFile(path, QIODevice::WriteOnly);
    if (!opened.notRegular.isEmpty())
        return opened.notRegular;
    if (!opened.file) {
        qCDebug(lcRecord) << "cannot open" << path;
        return QString();
    }
    QFile &file = *opened.file;
    QByteArray line;
    for (int i = 0; i < log.count(); ++i) {
        line.clear();
        log.appendRecordLine(line, i);
        line.append("\r\n", 2);
        if (file.write(line) != line.size())
            break;
    }
    file.close();
    qCDebug(lcRecord) << "wrote" << log.count() << "lines to" << path << "with" << file.error();
    return QString();
}

} // namespace Tarvelink
