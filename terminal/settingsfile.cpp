#include "settingsfile.h"

#include "platform/core/ansi.h"
#include "platform/core/profile.h"
#include "terminal.h"

#include <QFileInfo>

namespace Tarvelink {

QString SettingsFilePath(const QString &exeFolder, const QString &exeFileName) {
    QString path = exeFolder;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + QFileInfo(exeFileName).completeBaseName() + QStringLiteral(".ini");
}

FileWrite WriteProfileKeys(const QString &section,
                           const std::vector<std::pair<QString, QString>> &keys,
                           const QString &path) {
    return WriteProfileSections({{section, keys}}, path);
}

FileWrite WriteProfileSections(const std::vector<ProfileSection> &sections, const QString &path) {
    return ReplaceFile(path, MaxProfileFileSize, [&](const std::optional<QByteArray> &old) {
        QString content = old ? DecodeAnsi(*old) : QString();
        for (const ProfileSection &section : sections) {
            for (const auto &[key, value] : section.keys)
                content = WithProfileString(content, section.name, key, value);
        }
        return std::optional(EncodeAnsi(content));
    });
}

QString QuoteValue(const QString &value) {
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString UnquoteValue(const QString &value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace Tarvelink
