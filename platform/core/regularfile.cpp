/*
 * Opens and classifies paths by what they lead to. NotAFileToKeep looks at a path without opening
 * it, while OpenRegularFile opens first and checks the descriptor it got, filling exactly one
 * field of its result: the open file, the kind found instead, or the system's error text.
 */
#include "regularfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace Tarvelink {

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The kernel's own file systems show their files as regular, of size 0,
// whatever they hold; reading one gives what the kernel makes up.
bool OfTheKernel(const QByteArray &name) {
    struct statfs system {};
    // A file system that cannot be queried counts as an ordinary one.
    if (::statfs(name.constData(), &system) != 0)
        return false;
    switch (system.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

// The descriptor belongs to the caller, who must close it.
int OpenWithoutBlocking(const QString &path, int flags, mode_t mode) {
    return ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, mode);
}

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("a special file");
}

QString NotAFileToKeep(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // stat follows symbolic links, so a link is judged by its target.
    if (::stat(name.constData(), &info) != 0)
        return QString();
    if (!S_ISREG(info.st_mode))
        return KindOf(info.st_mode);
    // Only a file that looks regular needs the second look at its file system.
    return OfTheKernel(name) ? QStringLiteral("a file of the kernel") : QString();
}

OpenedFile OpenRegularFile(const QString &path) {
    OpenedFile opened;
    const int fd = OpenWithoutBlocking(path, O_RDONLY);
    if (fd < 0) {
        // A socket refuses a non-blocking opening with ENXIO; the path's own
        // kind then says what it is.
        const int error = errno;
        // This call may overwrite errno, so the opening's error was saved before it.
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
            opened.notRegular = KindOf(info.st_mode);
        else
            opened.error = SystemError(error);
        return opened;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opened.error = SystemError(errno);
        ::close(fd);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.notRegular = KindOf(info.st_mode);
        ::close(fd);
        return opened;
    }
    // Non-blocking mode served only the opening. It is cleared before QFile takes the descriptor,
    // and the other status flags are read first so that they stay as they are.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        opened.error = SystemError(errno);
        ::close(fd);
        return opened;
    }
    opened.file = std::make_unique<QFile>();
    if (!opened.file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // The text must be copied out before reset destroys the QFile holding it.
        opened.error = opened.file->errorString();
        opened.file.reset();
        ::close(fd);
    }
    return opened;
}

} // namespace Tarvelink
