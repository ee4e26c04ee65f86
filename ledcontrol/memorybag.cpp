#include "memorybag.h"

#include <algorithm>

namespace Tarvelink {

QVariant MemoryBag::ReadProperty(const QString &name, const QVariant &defaultValue) {
    const QVariant stored = value(name);
    if (!stored.isValid())
        return defaultValue;
    return ConvertBagValue(stored, defaultValue.metaType());
}

void MemoryBag::WriteProperty(const QString &name, const QVariant &value,
                              const QVariant &defaultValue) {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const auto &entry) { return entry.first == name; });
    if (value == defaultValue) {
        if (it != m_entries.end())
            m_entries.erase(it);
        return;
    }
    if (it != m_entries.end())
        it->second = value;
    else
        m_entries.emplace_back(name, value);
}

QStringList MemoryBag::keys() const {
    QStringList names;
    for (const auto &entry : m_entries)
        names.append(entry.first);
    return names;
}

bool MemoryBag::contains(const QString &name) const {
    return value(name).isValid();
}

QVariant MemoryBag::value(const QString &name) const {
    for (const auto &entry : m_entries) {
        if (entry.first == name)
            return entry.second;
    }
    return {};
}

} // namespace Tarvelink
