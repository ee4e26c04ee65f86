#include "settingsfile.h"

#include "ansi.h"
#include "profile.h"
#include "terminal.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace Tarvelink {

QString SettingsFilePath(const QString &exeFolder, const QString &exeFileName) {
    QString path = exeFolder;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + QFileInfo(exeFileName).completeBaseName() + QStringLiteral(".ini");
}

bool WriteProfileKeys(const QString &section, const std::vector<std::pair<QString, QString>> &keys,
                      const QString &path) {
    return WriteProfileSections({{section, keys}}, path);
}

bool WriteProfileSections(const std::vector<ProfileSection> &sections, const QString &path) {
    const QFileInfo info(path);
    // A file without write permission is read-only even for root, as the
    // profile-string calls see it.
    constexpr QFileDevice::Permissions writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.exists() &&
        (!info.isFile() || !info.isWritable() || !(info.permissions() & writeBits)))
        return false;

    QString content;
    if (info.exists()) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            return false;
        content = DecodeAnsi(old.readAll());
        if (old.error() != QFileDevice::NoError)
            return false;
    }
    // Every key is set in memory and the copy written and synced once: a
    // durable write per key made closing the window wait for the disk once
    // per key.
    for (const ProfileSection &section : sections) {
        for (const auto &[key, value] : section.keys)
            content = WithProfileString(content, section.name, key, value);
    }
    const QByteArray bytes = EncodeAnsi(content);

    QTemporaryFile staging(path + QStringLiteral(".saving-XXXXXX"));
    if (!staging.open())
        return false;
    staging.setPermissions(info.exists() ? info.permissions()
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (staging.write(bytes) != bytes.size() || !staging.flush() ||
        ::fdatasync(staging.handle()) != 0)
        return false;
    staging.close();

    // rename(2) replaces the old file in one step; QFile::rename would refuse
    // an existing target.
    if (std::rename(QFile::encodeName(staging.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return false;
    staging.setAutoRemove(false);
    return true;
}

} // namespace Tarvelink
