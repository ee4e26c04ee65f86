#include "filetransfer.h"

#include "log/lineformat.h"
#include "platform/core/errors.h"
#include "platform/core/regularfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

namespace Tarvelink {

namespace {

// The event pass between file bytes runs at least this often. A pass costs
// about a microsecond, as much as everything else a byte needs, and the
// bytes written between two passes leave in one write; a millisecond is far
// below what a user notices and below one byte's time on a 9600 baud line.
constexpr qint64 EventPassIntervalNs = 1000000;

} // namespace

QString NotRegularText(const QString &path, const QString &kind) {
    return QStringLiteral("%1 is %2, not a regular file.").arg(path, kind);
}

FileTransfer::~FileTransfer() = default;

TransferEnd FileTransfer::Send(const QString &path) {
    QPointer<FileTransfer> self(this);
    m_active = true;
    m_stop = false;
    m_deviceLost = false;
    m_lastBarRight = -1;
    TransferEnd end;
    try {
        OpenedFile opened = OpenRegularFile(path);
        if (!opened.notRegular.isEmpty())
            throw Error(NotRegularText(path, opened.notRegular));
        if (!opened.file)
            throw Error(opened.error);
        m_file = std::move(opened.file);
        const qint64 n = m_file->size();
        QElapsedTimer sinceLastPass;
        sinceLastPass.start();
        for (qint64 i = 1; i <= n; ++i) {
            char byte = 0;
            if (m_file->read(&byte, 1) != 1)
                throw Error(m_file->error() == QFileDevice::NoError
                                ? QStringLiteral("Input past end of file")
                                : m_file->errorString());
            m_byte[0] = byte;
            m_comm.output(m_byte);
            ShowProgress(float(double(i) / double(n)));
            if (i < n && sinceLastPass.nsecsElapsed() < EventPassIntervalNs &&
                m_comm.outBufferCount() < MaxQueuedOutput)
                continue;
            QCoreApplication::processEvents();
            if (!self)
                return {.destroyed = true, .failure = {}, .deviceLost = false};
            sinceLastPass.restart();
            if (!m_stop && m_comm.outBufferCount() >= MaxQueuedOutput && !DrainOutput())
                return {.destroyed = true, .failure = {}, .deviceLost = false};
            if (m_stop)
                break;
        }
    } catch (const Error &error) {
        end.failure = error.description();
    }
    end.deviceLost = m_deviceLost;
    Stop();
    return end;
}

bool FileTransfer::DrainOutput() {
    QPointer<FileTransfer> self(this);
    while (m_comm.outBufferCount() > MaxQueuedOutput / 2) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!self)
            return false;
        if (m_stop)
            break;
    }
    return true;
}

void FileTransfer::Stop() {
    if (!m_active)
        return;
    m_stop = true;
    if (m_file)
        m_file->close();
    m_file.reset();
    m_active = false;
}

void FileTransfer::ShowProgress(float fraction) {
    const Rect panel = m_shell.MessageRect();
    const Rect bar = ProgressBarRect(panel, fraction);
    // The bar grows in whole pixels; a call that would paint the same picture
    // again is skipped, which is what lets a file go at more than a byte per
    // screen refresh.
    if (bar.right == m_lastBarRight)
        return;
    m_lastBarRight = bar.right;
    DrawingSurface &surface = m_shell.Surface();
    surface.setForeColor(RGBColor(0, 0, 255));
    surface.setFillColor(RGBColor(0, 0, 255));
    surface.Rectangle(bar);
    surface.setForeColor(RGBColor(255, 255, 255));
    surface.DrawText(QStringLiteral("Sending File..."), panel, DT_CENTER);
    surface.Refresh();
}

} // namespace Tarvelink
