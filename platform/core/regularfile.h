#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace Tarvelink {

// A file opened only if it is a regular one. The path is opened without
// blocking (a FIFO without a writer or reader, or a device, would otherwise
// hold the window in open() for good) and its kind is checked on the open
// descriptor, so nothing swapped in between is read or written.
struct OpenedFile {
    std::unique_ptr<QFile> file; // open when the path names a regular file
    QString notRegular;          // else what it names instead: "a FIFO", "a folder", ...
    QString error;               // else the system's words for the failure
};

// Reading opens an existing file; writing creates it or empties it, the
// emptying done only once the file is known to be regular.
OpenedFile OpenRegularFile(const QString &path, QIODevice::OpenMode mode);

} // namespace Tarvelink
