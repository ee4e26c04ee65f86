#include "filereplace.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tarvelink {

namespace {

// Beyond this many links a path is a loop.
constexpr int MaxLinks = 40;
constexpr mode_t NewFileMode = 0644;
const QString StagingInfix = QStringLiteral(".saving-");
// What a FileSink gathers before it writes.
constexpr qsizetype PendingLimit = 64 * 1024;

FileWrite Failed(int error) {
    return {FileWrite::Outcome::Failed, QString::fromLocal8Bit(std::strerror(error))};
}

FileWrite Refused() {
    return {FileWrite::Outcome::Refused, QString()};
}

// Closes the descriptor, and removes the staging name if there is one,
// however the replacement ends.
class Staging {
public:
    ~Staging() {
        if (!name.isEmpty())
            ::unlink(name.constData());
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    QByteArray name;
};

std::optional<QByteArray> ReadWhole(const QByteArray &path, int &error) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        content.append(buffer, n);
    }
    ::close(fd);
    return content;
}

bool WriteWhole(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Staging names of earlier runs that were killed between link and rename.
void RemoveStale(const QString &target) {
    const QFileInfo info(target);
    const QString prefix = info.fileName() + StagingInfix;
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat entry {};
        if (::lstat(path.constData(), &entry) == 0 && S_ISREG(entry.st_mode))
            ::unlink(path.constData());
    }
}

QByteArray StagingName(const QByteArray &target) {
    const quint64 tag = QRandomGenerator::global()->generate64();
    return target + QFile::encodeName(StagingInfix) + QByteArray::number(tag, 36);
}

// An anonymous file in the folder, or, where the file system has none, a
// named one that a failure removes again.
bool CreateStaging(const QByteArray &target, Staging &staging, int &error) {
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    staging.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (staging.fd >= 0)
        return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = errno;
        return false;
    }
    QByteArray name = target + QFile::encodeName(StagingInfix) + "XXXXXX";
    staging.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (staging.fd < 0) {
        error = errno;
        return false;
    }
    staging.name = name;
    return true;
}

// Gives the anonymous file a name beside the target.
bool LinkStaging(const QByteArray &target, Staging &staging, int &error) {
    if (!staging.name.isEmpty())
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(staging.fd);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray name = StagingName(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
                0 ||
            (errno == ENOENT &&
             ::linkat(staging.fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)) {
            staging.name = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    error = errno;
    return false;
}

// Writes the new content into a staging file beside target, gives it the
// old file's owner, group and mode (or those of a new file), and links it
// in place with one rename.
FileWrite Install(const QByteArray &target, const struct stat *old, const ContentWriter &write) {
    RemoveStale(QFile::decodeName(target));
    Staging staging;
    int error = 0;
    if (!CreateStaging(target, staging, error))
        return Failed(error);
    FileSink sink(staging.fd);
    if (!write(sink) || !sink.flush() || ::fsync(staging.fd) != 0)
        return Failed(errno);
    if (old) {
        // The owner first: a change of owner clears the set-id bits.
        if (::fchown(staging.fd, old->st_uid, old->st_gid) != 0)
            ::fchown(staging.fd, uid_t(-1), old->st_gid);
        if (::fchmod(staging.fd, old->st_mode & 07777) != 0)
            return Failed(errno);
    } else if (::fchmod(staging.fd, NewFileMode) != 0) {
        return Failed(errno);
    }
    if (!LinkStaging(target, staging, error))
        return Failed(error);
    if (::rename(staging.name.constData(), target.constData()) != 0)
        return Failed(errno);
    staging.name.clear();
    return {};
}

} // namespace

QString FollowLinks(const QString &path) {
    QString current = path;
    for (int i = 0; i < MaxLinks; ++i) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    return current;
}

FileWrite ReplaceFile(const QString &path, qint64 maxSize, const ContentEdit &edit) {
    const QByteArray target = QFile::encodeName(FollowLinks(path));
    struct stat old {};
    std::optional<QByteArray> content;
    if (::stat(target.constData(), &old) == 0) {
        // A file without any write permission is read-only even for root,
        // who passes every access check.
        if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 || old.st_size > maxSize)
            return Refused();
        if (::access(target.constData(), W_OK) != 0)
            return Failed(errno);
        int error = 0;
        content = ReadWhole(target, error);
        if (!content)
            return Failed(error);
    } else if (errno != ENOENT) {
        return Failed(errno);
    }

    const std::optional<QByteArray> replacement = edit(content);
    if (!replacement)
        return {};
    return Install(target, content ? &old : nullptr,
                   [&replacement](FileSink &sink) { return sink.put(*replacement); });
}

// Small pieces are gathered; a large one goes out as it is, uncopied.
bool FileSink::put(QByteArrayView bytes) {
    if (m_pending.size() + bytes.size() < PendingLimit) {
        m_pending.append(bytes);
        return true;
    }
    return flush() && WriteWhole(m_fd, bytes);
}

bool FileSink::flush() {
    const bool written = WriteWhole(m_fd, m_pending);
    m_pending.clear();
    return written;
}

FileWrite WriteFileBeside(const QString &path, const ContentWriter &write) {
    const QByteArray target = QFile::encodeName(FollowLinks(path));
    struct stat old {};
    if (::stat(target.constData(), &old) != 0)
        return errno == ENOENT ? Install(target, nullptr, write) : Failed(errno);
    if (!S_ISREG(old.st_mode))
        return Refused();
    if ((old.st_mode & 0222) == 0)
        return Failed(EACCES);
    if (::access(target.constData(), W_OK) != 0)
        return Failed(errno);
    return Install(target, &old, write);
}

} // namespace Tarvelink
