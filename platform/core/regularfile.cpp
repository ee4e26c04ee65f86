#include "regularfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tarvelink {

namespace {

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

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

OpenedFile OpenRegularFile(const QString &path, QIODevice::OpenMode mode) {
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    const QByteArray name = QFile::encodeName(path);
    OpenedFile opened;
    const int flags = (writing ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0) {
        // A FIFO without a reader and a socket refuse a non-blocking opening
        // with ENXIO, a folder one for writing with EISDIR; the path's own
        // kind then says what it is.
        const int error = errno;
        struct stat info {};
        if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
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
    if ((writing && ::ftruncate(fd, 0) != 0) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        opened.error = SystemError(errno);
        ::close(fd);
        return opened;
    }
    opened.file = std::make_unique<QFile>();
    if (!opened.file->open(fd, writing ? QIODevice::WriteOnly : QIODevice::ReadOnly,
                           QFileDevice::AutoCloseHandle)) {
        opened.error = opened.file->errorString();
        opened.file.reset();
        ::close(fd);
    }
    return opened;
}

} // namespace Tarvelink
