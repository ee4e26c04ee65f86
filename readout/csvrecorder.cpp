#include "csvrecorder.h"

#include "platform/core/logging.h"

#include <QFileInfo>

namespace Tarvelink {

CsvRecorder::CsvRecorder() {
    connect(&m_writer, &CaptureWriter::failed, this, &CsvRecorder::Writer_Failed);
}

void CsvRecorder::Start(const QString &path, const QStringList &columns) {
    Stop();
    const QFileInfo before(path);
    m_writer.start(path);
    m_path = path;
    if (!before.exists() || before.size() == 0)
        m_writer.append(CaptureWriter::Stream::Bytes, CsvHeader(columns));
    qCDebug(lcReadout) << "recording to" << path;
}

void CsvRecorder::Stop() {
    if (!m_writer.active())
        return;
    m_writer.stop();
    qCDebug(lcReadout) << "recording to" << m_path << "stopped";
}

void CsvRecorder::Take(const ValueRow &row) {
    if (m_writer.active())
        m_writer.append(CaptureWriter::Stream::Bytes, m_rows.Row(row));
}

// Also after Stop(): a target that took nothing meanwhile loses what was
// queued, and that is told too.
void CsvRecorder::Writer_Failed(const QString &description) {
    Stop();
    emit Failed(m_path, description);
}

} // namespace Tarvelink
