#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace Tarvelink {

// The folder a missing path would appear in, or the nearest one above it
// that exists (a /dev/serial/by-id link goes with its folder).
QString NearestExistingFolder(const QString &path);

// Tells when something changed where a device path lies, from file-system
// notifications on its folder and, while it exists, on the node itself: no
// timer, so an idle program never wakes up for it.
class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    DeviceWatcher();
    void watch(const QString &path);
    void stop();
    bool watching() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

signals:
    // The path may exist (or have become openable) now.
    void changed();

private:
    void rewatch();
    void notice();

    QString m_path;
    QFileSystemWatcher m_watcher;
};

} // namespace Tarvelink
