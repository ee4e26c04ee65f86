#pragma once

#include <QFile>
#include <QString>
#include <memory>
#include <sys/types.h>

namespace Tarvelink {

// Opens path as open(2) does with flags, adding O_NONBLOCK and O_CLOEXEC: a
// FIFO with nobody at its other end, or a device, would otherwise hold the
// window in open() for good. The descriptor stays non-blocking, so a write to
// a pipe that is full comes back at once; -1 with errno set on failure. The
// one way a path the user names is opened.
int OpenWithoutBlocking(const QString &path, int flags, mode_t mode = 0666);

// What a file's mode says it is when it is not a regular file: "a folder",
// "a FIFO", "a socket", "a device" or "a special file".
QString KindOf(mode_t mode);

// What path leads to when that is no file to keep data in: one of KindOf's
// words, or "a file of the kernel" for the files of /proc and /sys, which
// look regular. Empty for a regular file and for a path that leads nowhere.
QString NotAFileToKeep(const QString &path);

// A file opened only if it is a regular one. The path is opened without
// blocking and its kind is checked on the open descriptor, so nothing
// swapped in between is read or written.
struct OpenedFile {
    std::unique_ptr<QFile> file; // open when the path names a regular file
    QString notRegular;          // else what it names instead: "a FIFO", "a folder", ...
    QString error;               // else the system's words for the failure
};

// For reading; writes go beside the file and take its place (filereplace.h).
OpenedFile OpenRegularFile(const QString &path);

} // namespace Tarvelink
