#include "settingsfile.h"

#include "profile.h"
#include "terminal.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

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

    QTemporaryFile staging(path + QStringLiteral(".saving-XXXXXX"));
    if (!staging.open())
        return false;
    if (info.exists()) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = old.readAll();
        if (old.error() != QFileDevice::NoError || staging.write(content) != content.size())
            return false;
        staging.setPermissions(old.permissions());
    } else {
        staging.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    if (!staging.flush())
        return false;
    staging.close();

    for (const ProfileSection &section : sections) {
        for (const auto &[key, value] : section.keys) {
            if (!WritePrivateProfileString(section.name, key, value, staging.fileName()))
                return false;
        }
    }
    // rename(2) replaces the old file in one step; QFile::rename would refuse
    // an existing target.
    if (std::rename(QFile::encodeName(staging.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return false;
    staging.setAutoRemove(false);
    return true;
}

} // namespace Tarvelink
