#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace Tarvelink {

// Writes several keys of one section so that the file is afterwards either
// the old one or the new one, whole, even if the run is killed half way: the
// keys go into a copy beside the file, which then replaces it in one rename.
// A read-only file or a folder at the path is left as it is. Returns false
// when the file could not be written.
bool WriteProfileKeys(const QString &section, const std::vector<std::pair<QString, QString>> &keys,
                      const QString &path);

// One section's keys for a write of several sections at once.
struct ProfileSection {
    QString name;
    std::vector<std::pair<QString, QString>> keys;
};

// The same for several sections in one replacement of the file.
bool WriteProfileSections(const std::vector<ProfileSection> &sections, const QString &path);

} // namespace Tarvelink
