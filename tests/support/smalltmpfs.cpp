/*
 * Mounts a tmpfs of a chosen size on a temporary folder and can fill it up to a wanted remainder.
 * Without root or a valid folder nothing is mounted and m_mounted stays false.
 */
#include "smalltmpfs.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace Tarvelink {

SmallTmpfs::SmallTmpfs(qint64 size) {
    if (::geteuid() != 0 || !m_dir.isValid())
        return;
    const QByteArray options = "size=" + QByteArray::number(size);
    m_mounted = ::mount("tarvelink-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                        MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallTmpfs::~SmallTmpfs() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallTmpfs::fillLeaving(qint64 room) {
    const QByteArray name = QFile::encodeName(filePath(QStringLiteral("filler")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    qint64 written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n <= 0)
            break;
        written += n;
    }
    // Read before ftruncate and close, which could overwrite errno.
    const bool full = errno == ENOSPC;
    // Cutting the filler gives room back: with 65536 bytes written and room 4096 it shrinks to
    // 61440. A room larger than the file empties it.
    const bool left = ::ftruncate(fd, qMax<qint64>(0, written - room)) == 0;
    ::close(fd);
    return full && left;
}

} // namespace Tarvelink
