#include "headerbook.h"

#include "platform/core/ansi.h"

#include <algorithm>
#include <array>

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

// Whether ReceivedName() keeps something of a field with this byte in it: a
// character that is neither a control nor a blank.
std::array<bool, 256> NameBytes() {
    std::array<bool, 256> named{};
    for (int b = 0; b < 256; ++b) {
        const QChar c = AnsiToChar(quint8(b));
        named[size_t(b)] = c.category() != QChar::Other_Control && !c.isSpace();
    }
    return named;
}

bool HasName(QByteArrayView field) {
    static const std::array<bool, 256> named = NameBytes();
    return std::any_of(field.begin(), field.end(), [](char b) { return named[quint8(b)]; });
}

// The field count of line cut at separator when every field is a name, else
// 0. A line of numbers fails at its first field.
int NameCount(QByteArrayView line, FieldSeparator separator) {
    const bool decimalComma = separator != FieldSeparator::Comma;
    int count = 0;
    FieldWalk walk(line, separator);
    for (QByteArrayView field; walk.Next(field);)
        if (++count > HeaderBook::MaxFields || !HasName(field) || ReadValue(field, decimalComma))
            return 0;
    return count;
}

// Where the line of a separator and field count (1 to MaxFields) is kept.
std::size_t Slot(FieldSeparator separator, int fields) {
    return std::size_t(int(separator) * HeaderBook::MaxFields + fields - 1);
}

// resize(0) keeps the buffer for the next header of the same shape.
void Keep(QByteArray &kept, QByteArrayView line) {
    kept.resize(0);
    kept.append(line.data(), line.size());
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
        if (const int count = NameCount(line, separator))
            Keep(m_lines[Slot(separator, count)], line);
    }
    // A line without a separator names the one channel of a line of one
    // number, which reads as a comma line.
    if (!cut && NameCount(line, FieldSeparator::Comma))
        Keep(m_lines[Slot(FieldSeparator::Comma, 1)], line);
}

void HeaderBook::Clear() {
    for (QByteArray &line : m_lines)
        line.clear();
}

std::size_t HeaderBook::size() const {
    return std::size_t(std::count_if(m_lines.begin(), m_lines.end(),
                                     [](const QByteArray &line) { return !line.isEmpty(); }));
}

std::optional<QStringList> HeaderBook::Names(const NumberLine &shape) const {
    if (shape.fields < 1 || shape.fields > MaxFields)
        return std::nullopt;
    const QByteArray &line = m_lines[Slot(shape.separator, shape.fields)];
    if (line.isEmpty())
        return std::nullopt;
    QStringList names;
    FieldWalk walk(line, shape.separator);
    for (QByteArrayView field; walk.Next(field);)
        names << ReceivedName(field);
    return names;
}

} // namespace Tarvelink
