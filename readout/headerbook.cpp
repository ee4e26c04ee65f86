#include "headerbook.h"

#include "platform/core/ansi.h"

namespace Tarvelink {

namespace {

constexpr FieldSeparator Separators[] = {FieldSeparator::Comma, FieldSeparator::Semicolon,
                                         FieldSeparator::Tab, FieldSeparator::Spaces};

bool HasSeparator(QByteArrayView line, FieldSeparator separator) {
    switch (separator) {
    case FieldSeparator::Comma:
        return line.contains(',');
    case FieldSeparator::Semicolon:
        return line.contains(';');
    case FieldSeparator::Tab:
        return line.contains('\t');
    case FieldSeparator::Spaces:
        break;
    }
    return line.trimmed().contains(' ') || line.trimmed().contains('\t');
}

// The names of line cut at separator, when every field is one. A line of
// numbers fails at its first field, before any name is made of it.
std::optional<QStringList> NamesOf(QByteArrayView line, FieldSeparator separator) {
    const bool decimalComma = separator != FieldSeparator::Comma;
    int count = 0;
    FieldWalk walk(line, separator);
    for (QByteArrayView field; walk.Next(field);)
        if (++count > HeaderBook::MaxFields || ReadValue(field, decimalComma))
            return std::nullopt;
    if (count == 0)
        return std::nullopt;
    QStringList names;
    walk = FieldWalk(line, separator);
    for (QByteArrayView field; walk.Next(field);) {
        const QString name = ReceivedName(field);
        if (name.isEmpty())
            return std::nullopt;
        names << name;
    }
    return names;
}

} // namespace

QString ReceivedName(QByteArrayView text) {
    QString name = DecodeAnsi(text);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return name.trimmed();
}

void HeaderBook::Take(QByteArrayView line) {
    if (line.isEmpty() || line.size() > MaxLine)
        return;
    bool cut = false;
    for (FieldSeparator separator : Separators) {
        if (!HasSeparator(line, separator))
            continue;
        cut = true;
        if (std::optional<QStringList> names = NamesOf(line, separator))
            m_names[{separator, int(names->size())}] = std::move(*names);
    }
    // A line without a separator names the one channel of a line of one
    // number, which reads as a comma line.
    if (!cut)
        if (std::optional<QStringList> names = NamesOf(line, FieldSeparator::Comma))
            m_names[{FieldSeparator::Comma, 1}] = std::move(*names);
}

std::optional<QStringList> HeaderBook::Names(const NumberLine &shape) const {
    const auto found = m_names.find({shape.separator, shape.fields});
    if (found == m_names.end())
        return std::nullopt;
    return found->second;
}

} // namespace Tarvelink
