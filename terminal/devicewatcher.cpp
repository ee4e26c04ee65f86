/*
 * Follows one path by watching its nearest existing folder, plus the path itself while it exists.
 * Every notification sets the watches anew before it is passed on, so they move down as missing
 * folders appear.
 */
#include "devicewatcher.h"

#include <QDir>
#include <QFileInfo>

namespace Tarvelink {

QString NearestExistingFolder(const QString &path) {
    QString folder = QFileInfo(path).absolutePath();
    // The root is its own parent, which ends the climb. With /dev/serial missing,
    // /dev/serial/by-id/x gives /dev.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

DeviceWatcher::DeviceWatcher() {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DeviceWatcher::notice);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DeviceWatcher::notice);
}

void DeviceWatcher::watch(const QString &path) {
    m_path = path;
    rewatch();
}

void DeviceWatcher::stop() {
    m_path.clear();
    rewatch();
}

void DeviceWatcher::rewatch() {
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    if (m_path.isEmpty())
        return;
    m_watcher.addPath(NearestExistingFolder(m_path));
    if (QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void DeviceWatcher::notice() {
    if (m_path.isEmpty())
        return;
    // Rewatching comes before the signal, so a slot that calls stop() or watch() has the last
    // word.
    rewatch();
    emit changed();
}

} // namespace Tarvelink
