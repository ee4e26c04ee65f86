#pragma once

#include <QString>
#include <QTemporaryDir>

namespace Tarvelink {

// A tmpfs of a few pages on a folder of its own, for writes that meet a full
// disk as they really do: a write that fits in part, then ENOSPC. Mounting
// needs root; mounted() says whether it worked, and a test skips without.
class SmallTmpfs {
public:
    explicit SmallTmpfs(qint64 size = 64 * 1024);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Fills the file system with a file of its own until about room bytes
    // are left; false when it cannot.
    bool fillLeaving(qint64 room);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace Tarvelink
