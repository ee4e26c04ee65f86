#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace Tarvelink {

// What the meta-object cannot say about a property: what it means, its
// range in words and, where the write refuses values outside whole-number
// limits, those limits (which a test writes on each side), the mode the
// property can be written in, and what an accepted write does.
struct PropertyNote {
    QString name;
    QString meaning;
    QString range;
    QString write;
    std::optional<qint64> lowest;
    std::optional<qint64> highest;
    int mode = -1; // the Mode a write needs, -1 for any
    QString type;  // when the meta-object's type is not the stored one
};

const std::vector<PropertyNote> &PropertyNotes();

// docs/numberled.md: every property with its type, range and default (read
// from a new control), the methods, the events (from the meta-object) and
// the property bag's keys in the order they are saved. Needs a QApplication.
QString ReferencePage();

} // namespace Tarvelink
