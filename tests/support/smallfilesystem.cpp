/*
 * Mounts a 64 KiB tmpfs over a folder and detaches it in the destructor, but only if the mount
 * worked. fill() and empty() share one file named filler.
 */
#include "smallfilesystem.h"

#include <QFile>

#include <sys/mount.h>

namespace Tarvelink {

SmallFileSystem::SmallFileSystem(const QString &folder) : m_folder(folder.toLocal8Bit()) {
    m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") == 0;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

bool SmallFileSystem::makeReadOnly() {
    return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
}

void SmallFileSystem::fill() {
    QFile filler(QString::fromLocal8Bit(m_folder) + QStringLiteral("/filler"));
    filler.open(QIODevice::WriteOnly);
    const QByteArray chunk(512, 'f');
    // flush() pushes each chunk out of QFile's buffer, so a full disk shows here and ends the
    // loop.
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
}

void SmallFileSystem::empty() {
    QFile::remove(QString::fromLocal8Bit(m_folder) + QStringLiteral("/filler"));
}

} // namespace Tarvelink
