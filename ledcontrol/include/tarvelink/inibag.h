#pragma once

// An INI-file property bag for host programs that keep their displays in a
// settings file.

#include <tarvelink/numberled.h>

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <vector>

namespace Tarvelink {

// A property bag kept in one section of an INI file, one key a line:
// whole numbers and colours in plain decimal, booleans true/false, floats in
// their shortest decimal form (nan, inf, -inf beside them), strings as they are (quoted when blanks
// at either end or line breaks would not survive a line), fonts as QFont::toString(), pictures as
// PNG in base64. Keys are compared without letter case. The bag edits the file in memory; save()
// writes it in one step, keeping every other line of the file as it was.
class NUMBERLED_EXPORT IniBag : public PropertyBag {
public:
    explicit IniBag(QString path, QString section = QStringLiteral("NumberLED"));

    // False when the file is missing or unreadable; the bag is then empty.
    bool load();
    // False when the file cannot be written; the old file then stays whole.
    bool save() const;

    QVariant ReadProperty(const QString &name, const QVariant &defaultValue) override;
    void WriteProperty(const QString &name, const QVariant &value,
                       const QVariant &defaultValue) override;

    // Whether the file has the bag's section, keys or not.
    bool hasSection() const;
    // The section's keys in file order.
    QStringList keys() const;
    // The text stored under name, or a null string when absent.
    QString text(const QString &name) const;

    // The one-line form of a value as the bag writes it.
    static QString ValueText(const QVariant &value);

private:
    struct Range {
        int header = -1; // line of the [section] header, -1 when absent
        int end = 0;     // first line after the section
    };
    Range section() const;
    // Finds the section and indexes its keys once for all reads; a write
    // that removes or adds lines above the section's end indexes afresh.
    void indexSection() const;
    int findKey(const QString &name) const;

    QString m_path;
    QString m_section;
    std::vector<QByteArray> m_lines;
    bool m_crlf = false;
    mutable bool m_indexed = false;
    mutable Range m_range;
    // Case-folded key to the line of its first occurrence in the section.
    mutable QHash<QString, int> m_keyLines;
};

} // namespace Tarvelink
