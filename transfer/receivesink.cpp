/*
 * Writes an arriving file through QSaveFile, so its data takes the final name only when Finish
 * commits. Begin has to succeed before Write or Finish, since OpenAt alone creates the file object
 * that both dereference. The folder variant changes only how Begin picks the path. Errors come
 * back as text, and an empty string means success.
 */
#include "receivesink.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Tarvelink {

QString SafeFileName(const QString &offered) {
    // Both separators are cut on every platform: "a/b\c.txt" first becomes "b\c.txt", then
    // "c.txt".
    QString name = offered.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name = name.trimmed();
    // Tested after the cleaning, because a name such as " .. " only turns into ".." once it is
    // trimmed.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("received");
    return name;
}

QString FreeFileName(const QString &name, const std::function<bool(const QString &)> &taken) {
    if (!taken(name))
        return name;
    for (int n = 1;; ++n) {
        // With "a.txt" and "a.txt.1" taken, the result is "a.txt.2".
        const QString candidate = QStringLiteral("%1.%2").arg(name).arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

PathReceiveSink::PathReceiveSink(QString path) : m_path(std::move(path)) {}

PathReceiveSink::~PathReceiveSink() = default;

QString PathReceiveSink::Begin(const QString &, qint64) {
    return OpenAt(m_path);
}

QString PathReceiveSink::OpenAt(const QString &path) {
    m_path = path;
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString error = m_file->errorString();
        m_file.reset();
        return QStringLiteral("Cannot write %1: %2").arg(path, error);
    }
    return QString();
}

QString PathReceiveSink::Name() const {
    return QFileInfo(m_path).fileName();
}

QString PathReceiveSink::Write(QByteArrayView bytes) {
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
        return QStringLiteral("Cannot write %1: %2").arg(m_path, m_file->errorString());
    return QString();
}

QString PathReceiveSink::Finish() {
    const bool saved = m_file->commit();
    // Read before the reset, which destroys the object that holds the text.
    const QString error = m_file->errorString();
    m_file.reset();
    if (!saved)
        return QStringLiteral("Cannot save %1: %2").arg(m_path, error);
    return QString();
}

void PathReceiveSink::Discard() {
    // Nothing is open after Finish or a failed OpenAt, so the pointer may be null here.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

FolderReceiveSink::FolderReceiveSink(QString folder)
    : PathReceiveSink(QString()), m_folder(std::move(folder)) {}

QString FolderReceiveSink::Begin(const QString &offered, qint64) {
    const QDir folder(m_folder);
    const QString name = FreeFileName(SafeFileName(offered), [&folder](const QString &candidate) {
        return QFileInfo::exists(folder.filePath(candidate));
    });
    return OpenAt(folder.filePath(name));
}

} // namespace Tarvelink
