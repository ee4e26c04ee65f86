#pragma once

#include "terminal/capturewriter.h"
#include "valuehistory.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace Tarvelink {

// Record CSV: appends each row to a file as it comes, written by the
// capture's writer thread with its bounded queue, so a slow disk never holds
// up the window and a FIFO nobody reads is refused at the start.
class CsvRecorder : public QObject {
    Q_OBJECT
public:
    CsvRecorder();

    // Opens path for appending, with the header line when the file is
    // new or empty; raises Error.
    void Start(const QString &path, const QStringList &columns);
    void Stop();
    bool active() const { return m_writer.active(); }
    // The file of the last recording started, kept after its stop so a
    // failure told later still names it.
    const QString &path() const { return m_path; }

    void Take(const ValueRow &row);

signals:
    // A write failed, the recording has stopped; told once.
    void Failed(const QString &path, const QString &description);

private:
    void Writer_Failed(const QString &description);

    CaptureWriter m_writer;
    CsvRows m_rows;
    QString m_path;
};

} // namespace Tarvelink
