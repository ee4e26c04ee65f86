/*
 * Keeps properties in memory in the order they were first written. m_entries holds names and
 * values, and m_places maps a name to its position there, so the two must change together.
 */
#include "memorybag.h"

namespace Tarvelink {

QVariant MemoryBag::ReadProperty(const QString &name, const QVariant &defaultValue) {
    const QVariant stored = value(name);
    if (!stored.isValid())
        return defaultValue;
    return ConvertBagValue(stored, defaultValue.metaType());
}

void MemoryBag::WriteProperty(const QString &name, const QVariant &value,
                              const QVariant &defaultValue) {
    const auto place = m_places.constFind(name);
    if (value == defaultValue) {
        if (place != m_places.cend()) {
            // The position has to be read before m_places is cleared. Entries behind the erased
            // one move down, so the map is rebuilt: without B, C in A, B, C goes from 2 to 1.
            m_entries.erase(m_entries.begin() + qsizetype(*place));
            m_places.clear();
            for (size_t i = 0; i < m_entries.size(); ++i)
                m_places.insert(m_entries[i].first, i);
        }
        return;
    }
    if (place != m_places.cend()) {
        m_entries[*place].second = value;
        return;
    }
    // The size before the append is the new entry's position, so this must come first.
    m_places.insert(name, m_entries.size());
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

// An invalid QVariant stands for a missing name, which ReadProperty and contains rely on.
QVariant MemoryBag::value(const QString &name) const {
    const auto place = m_places.constFind(name);
    return place == m_places.cend() ? QVariant() : m_entries[*place].second;
}

} // namespace Tarvelink
