#pragma once

#include <QString>

namespace Tarvelink {

// INI access with the semantics of the Windows profile-string calls:
// section and key compared without letter case, blanks around values trimmed,
// the file read as Windows-1252.

// The value of key in section, or defaultValue; cut to bufferSize - 1
// characters (bufferSize counts the terminating NUL). A missing or unreadable
// file gives defaultValue.
QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, int bufferSize, const QString &path);

// content with one key replaced (or added, and its section), every other
// line, section and comment kept: the edit of WritePrivateProfileString, for
// a writer that makes several edits before it writes the file once.
QString WithProfileString(const QString &content, const QString &section, const QString &key,
                          const QString &value);

// Replaces one key (or adds it, and the section, and the file), keeping every
// other line, section and comment. The new file is written beside the old one
// and renamed over it, so the file is always either the old or the new one.
// Returns false when the file cannot be written.
bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &path);

} // namespace Tarvelink
