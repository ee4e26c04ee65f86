#include "helppages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace Tarvelink {

namespace {

const QString HelpResources = QStringLiteral(":/help");

bool CopyIfChanged(const QString &source, const QString &target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = in.readAll();
    QFile existing(target);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    QSaveFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size() && out.commit();
}

} // namespace

QString ExtractHelpPages(const QString &folder) {
    if (!QDir().mkpath(folder))
        return {};
    QDirIterator pages(HelpResources, QDir::Files);
    bool any = false;
    while (pages.hasNext()) {
        const QString source = pages.next();
        if (!CopyIfChanged(source, QDir(folder).filePath(pages.fileName())))
            return {};
        any = true;
    }
    const QString index = QDir(folder).filePath(QStringLiteral("index.html"));
    return any && QFile::exists(index) ? index : QString();
}

QUrl HelpContentsUrl() {
    QStringList folders;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        folders << cache + QStringLiteral("/help");
    folders << QDir::tempPath() + QStringLiteral("/tarvelink-help");
    for (const QString &folder : folders) {
        const QString index = ExtractHelpPages(folder);
        if (!index.isEmpty())
            return QUrl::fromLocalFile(index);
    }
    return {};
}

} // namespace Tarvelink
