#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace Tarvelink {

// How a replacement of a file ended. Refused: the path names something that
// is not to be written (a folder, a device, a file without any write
// permission), as the profile-string calls refuse it; Failed: the system
// would not let it be written (read-only or full file system, folder gone,
// no permission), with the system's words in reason.
struct FileWrite {
    enum class Outcome { Written, Refused, Failed };
    Outcome outcome = Outcome::Written;
    QString reason;
    explicit operator bool() const { return outcome == Outcome::Written; }
};

// The old content of a file, or nothing when it does not exist yet, turned
// into the new one; nothing back leaves the file alone.
using ContentEdit = std::function<std::optional<QByteArray>(const std::optional<QByteArray> &)>;

// Replaces a small file so that it is at every moment either the old one or
// the new one, whole. A symbolic link stays a link: the file it points to is
// replaced. The new content is written into an anonymous file in the
// target's folder, given the old file's owner, group and mode, and linked in
// place with one rename; a staging name left by a run killed between link
// and rename is removed by the next replacement. Files larger than maxSize
// are not read and are refused.
FileWrite ReplaceFile(const QString &path, qint64 maxSize, const ContentEdit &edit);

// Where WriteFileBeside's content goes, gathered into large writes.
class FileSink {
public:
    explicit FileSink(int fd) : m_fd(fd) {}
    // False, with errno set, once the file system refuses the bytes.
    bool put(QByteArrayView bytes);
    bool flush();

private:
    int m_fd = -1;
    QByteArray m_pending;
};

// Writes the whole content of a file into the sink; false when put() was.
using ContentWriter = std::function<bool(FileSink &)>;

// Writes a file of any size in place of path the way ReplaceFile does,
// beside it and linked in place once whole, so that a full disk or any
// other failure leaves an old file as it was, and no new one. Refused: the
// path leads to something other than a regular file. A file without any
// write permission fails as the system would refuse it.
FileWrite WriteFileBeside(const QString &path, const ContentWriter &write);

// The file a path leads to once symbolic links are followed, the missing
// last one included; the path itself when it is no link.
QString FollowLinks(const QString &path);

} // namespace Tarvelink
