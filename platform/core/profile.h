#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace Tarvelink {

// INI access with the semantics of the Windows profile-string calls:
// section and key compared without letter case, blanks (spaces and tabs)
// around names and values trimmed, a value ended by its first NUL, lines
// ended by CR LF, LF or CR, the file read as Windows-1252.

// A settings file is small; anything larger is not one and is neither read
// nor written.
constexpr qint64 MaxProfileFileSize = 16 * 1024 * 1024;

// The value of key in section, or defaultValue; cut to bufferSize - 1
// characters (bufferSize counts the terminating NUL). A missing or unreadable
// file, or one that is not a regular file, gives defaultValue.
QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, int bufferSize, const QString &path);

// Replaces one key (or adds it, and the section, and the file), keeping every
// other line, section and comment. The file is replaced whole (see
// ReplaceFile), so it is always either the old or the new one. Returns false
// when the file cannot be written.
bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &path);

// One section's keys for a write of several sections at once.
struct ProfileSection {
    QString name;
    std::vector<std::pair<QString, QString>> keys;
};

// One section of a settings file, read from disk and taken apart once for
// all its keys.
class ProfileSectionReader {
public:
    ProfileSectionReader(const QString &section, const QString &path);
    // As GetPrivateProfileString with an empty default.
    QString text(const QString &key, int bufferSize) const;
    // The value as a whole number from low to high; fallback for any other.
    int number(const QString &key, int bufferSize, int fallback, int low, int high) const;

private:
    // The text after "=" of each key, by its name in folded case.
    QHash<QString, QString> m_values;
};

// The same on a file's decoded content.
QString ProfileStringIn(const QString &content, const QString &section, const QString &key,
                        const QString &defaultValue, int bufferSize);
QString WithProfileString(const QString &content, const QString &section, const QString &key,
                          const QString &value);
// Every key of every section in one pass over the content, as one
// WithProfileString after another would leave it. A CR, LF or NUL in a name
// or value is left out: the value stays on its line and reads back whole.
QString WithProfileSections(const QString &content, const std::vector<ProfileSection> &sections);

} // namespace Tarvelink
