#pragma once

#include "propertybag.h"

#include <QHash>
#include <QStringList>
#include <utility>
#include <vector>

namespace Tarvelink {

// A property bag in memory that keeps its keys in the order written.
class MemoryBag : public PropertyBag {
public:
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue) override;
    void WriteProperty(const QString &name, const QVariant &value,
                       const QVariant &defaultValue) override;

    QStringList keys() const;
    bool contains(const QString &name) const;
    // The value as stored, without conversion; an invalid QVariant when absent.
    QVariant value(const QString &name) const;

private:
    std::vector<std::pair<QString, QVariant>> m_entries;
    // Name to its place in m_entries, so that a read costs the same in a
    // bag of ten keys or of fifty thousand.
    QHash<QString, size_t> m_places;
};

} // namespace Tarvelink
