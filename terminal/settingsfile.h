#pragma once

#include "platform/core/filereplace.h"
#include "platform/core/profile.h"

#include <QString>
#include <utility>
#include <vector>

namespace Tarvelink {

// Writes several keys of one section so that the file is afterwards either
// the old one or the new one, whole, even if the run is killed half way: the
// new content replaces the file in one rename, with the old file's owner,
// group and mode (see ReplaceFile). A file without write permission or a
// folder at the path is left as it is (Refused); Failed tells why the system
// would not take the write.
FileWrite WriteProfileKeys(const QString &section,
                           const std::vector<std::pair<QString, QString>> &keys,
                           const QString &path);

// The same for several sections in one replacement of the file.
FileWrite WriteProfileSections(const std::vector<ProfileSection> &sections, const QString &path);

// A settings file that does not exist yet is made a copy of defaults, the
// user's to write. False when it exists already or cannot be made.
bool CreateFromDefaults(const QString &path, const QString &defaults);

// A value in quotes keeps blanks at either end through the trimming of
// profile values; inside the quotes \r, \n and \0 stand for CR, LF and NUL
// and \\ for a backslash, so the value stays on one line and a NUL does not
// end it. One written by QuoteValue comes back unchanged from UnquoteValue;
// a backslash before any other character is itself.
QString QuoteValue(const QString &value);
QString UnquoteValue(const QString &value);

} // namespace Tarvelink
