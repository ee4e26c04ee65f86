/*
 * Opens the listed files one at a time and reads them in sequence for the sender. Each successful
 * Open replaces the file that Read works on, so one must come before the first Read.
 */
#include "sendsource.h"

#include "platform/core/regularfile.h"

#include <QFileInfo>

namespace Tarvelink {

DiskSendSource::DiskSendSource(QStringList paths) : m_paths(std::move(paths)) {}

DiskSendSource::~DiskSendSource() = default;

QString DiskSendSource::Open(int index, OutgoingFile &file) {
    const QString &path = m_paths.at(index);
    OpenedFile opened = OpenRegularFile(path);
    if (!opened.notRegular.isEmpty())
        return QStringLiteral("%1 is %2, not a regular file.").arg(path, opened.notRegular);
    if (!opened.file)
        return QStringLiteral("Cannot open %1: %2").arg(path, opened.error);
    m_path = path;
    m_file = std::move(opened.file);
    const QFileInfo info(path);
    file.name = info.fileName();
    file.size = m_file->size();
    file.modified = info.lastModified().toSecsSinceEpoch();
    return QString();
}

QString DiskSendSource::Read(qint64 max, QByteArray &bytes) {
    bytes = m_file->read(max);
    // At the end of the file the array is empty and there is no error, which SendEngine takes as a
    // file that has shrunk.
    if (m_file->error() != QFileDevice::NoError)
        return QStringLiteral("%1: %2").arg(m_path, m_file->errorString());
    return QString();
}

} // namespace Tarvelink
