/*
 * Reads numbers out of the bytes of one received line. ReadValue decides what counts as a number,
 * trying ReadShortDecimal before the slower from_chars, and the field, key and whole-line readers
 * rest on it. FieldWalk holds the part of the line still to cut, so a walk runs once from left to
 * right. ChannelValue drops a channel's prefix, picks the raw number by key or field and passes it
 * through ScaledValue. Fields are views into the caller's bytes, which must outlive them.
 */
#include "lineparse.h"

#include "platform/core/ansi.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Tarvelink {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsWordChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

QByteArrayView Trimmed(QByteArrayView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// Where the first blank is, else the size: a search per blank, each only as
// far as the nearest found so far, since fields of text are long and blanks
// rare.
qsizetype FirstBlank(QByteArrayView text) {
    const char *const from = text.data();
    const char *nearest = from + text.size();
    for (const char blank : {' ', '\t', '\r'})
        if (const void *at = std::memchr(from, blank, std::size_t(nearest - from)))
            nearest = static_cast<const char *>(at);
    return nearest - from;
}

char SeparatorChar(FieldSeparator separator) {
    switch (separator) {
    case FieldSeparator::Comma:
        return ',';
    case FieldSeparator::Semicolon:
        return ';';
    case FieldSeparator::Tab:
        return '\t';
    case FieldSeparator::Spaces:
        break;
    }
    return ' ';
}

// Longer texts are no number anyone sends with a decimal comma.
constexpr qsizetype MaxCommaNumber = 64;

// The powers of ten a double holds exactly, and the digits of an integer it
// holds exactly whatever they are.
constexpr std::array<double, 16> ExactTens{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// An integer below 10^15 fits the 53 bits of a double, and at most 15 decimals keep the index
// within ExactTens, so the two must change together.
constexpr int ExactDigits = 15;

// A short decimal, "[-]digits[.digits]", as from_chars reads it but in a
// fraction of its time, which a flood of readings pays per field: its
// digits make an integer a double holds exactly, and one division by an
// exact power of ten rounds once to the nearest double, as from_chars does.
// The end of the number, or null for what it leaves to from_chars (more
// digits, an exponent, no digit).
const char *ReadShortDecimal(const char *first, const char *last, double &value) {
    const char *p = first;
    const bool negative = p != last && *p == '-';
    if (negative)
        ++p;
    // A long run of digits may wrap this unsigned integer; the count below refuses such a text
    // before the result is used.
    quint64 digits = 0;
    const char *whole = p;
    for (; p != last && IsDigit(*p); ++p)
        digits = digits * 10 + quint64(*p - '0');
    qsizetype count = p - whole;
    qsizetype decimals = 0;
    if (p != last && *p == '.') {
        const char *fraction = ++p;
        for (; p != last && IsDigit(*p); ++p)
            digits = digits * 10 + quint64(*p - '0');
        decimals = p - fraction;
        count += decimals;
    }
    if (count == 0 || count > ExactDigits || (p != last && (*p == 'e' || *p == 'E')))
        return nullptr;
    value = double(digits) / ExactTens[std::size_t(decimals)];
    if (negative)
        value = -value;
    return p;
}

} // namespace

std::optional<double> ReadValue(QByteArrayView text, bool decimalComma) {
    text = Trimmed(text);
    // from_chars takes no plus sign, so it is dropped here; without the check for a minus after
    // it, "+-3" would read as -3.
    if (!text.isEmpty() && text[0] == '+') {
        text = text.sliced(1);
        if (!text.isEmpty() && text[0] == '-')
            return std::nullopt;
    }
    const qsizetype digitAt = !text.isEmpty() && text[0] == '-' ? 1 : 0;
    // from_chars also reads "inf" and "nan", which no device means as a reading.
    if (text.size() <= digitAt || !(IsDigit(text[digitAt]) || text[digitAt] == '.'))
        return std::nullopt;

    std::array<char, MaxCommaNumber> copy;
    const char *first = text.data();
    const char *last = first + text.size();
    // Text with a point keeps its commas: in "1,234.5" the number ends at the comma, and the
    // digits after it refuse the whole.
    if (decimalComma && text.contains(',') && !text.contains('.')) {
        if (text.size() > MaxCommaNumber || text.count(',') != 1)
            return std::nullopt;
        for (qsizetype i = 0; i < text.size(); ++i)
            copy[i] = text[i] == ',' ? '.' : text[i];
        first = copy.data();
        last = first + text.size();
    }
    double value = 0;
    const char *end = ReadShortDecimal(first, last, value);
    if (!end) {
        const auto read = std::from_chars(first, last, value, std::chars_format::general);
        if (read.ec != std::errc() || !std::isfinite(value))
            return std::nullopt;
        end = read.ptr;
    }
    // What follows the number may be a unit but holds no digit: "12:30" stops after 12 and fails
    // on the 3, "0x1F" reads 0 and fails on the 1.
    for (const char *p = end; p != last; ++p)
        if (IsDigit(*p))
            return std::nullopt;
    return value;
}

// An empty line has no field under Spaces but one empty field under the other separators. m_done
// is worked out from m_spaces and m_rest, so it must stay declared after them in the class.
FieldWalk::FieldWalk(QByteArrayView line, FieldSeparator separator)
    : m_rest(separator == FieldSeparator::Spaces ? Trimmed(line) : line),
      m_cut(SeparatorChar(separator)), m_spaces(separator == FieldSeparator::Spaces),
      m_done(m_spaces && m_rest.isEmpty()) {}

bool FieldWalk::Next(QByteArrayView &field) {
    if (m_done)
        return false;
    if (m_spaces) {
        qsizetype end = FirstBlank(m_rest);
        field = m_rest.first(end);
        while (end < m_rest.size() && IsBlank(m_rest[end]))
            ++end;
        m_rest = m_rest.sliced(end);
        m_done = m_rest.isEmpty();
        return true;
    }
    const void *at =
        m_rest.isEmpty() ? nullptr : std::memchr(m_rest.data(), m_cut, std::size_t(m_rest.size()));
    // An empty rest lands here as well, so "1,2," ends with a third, empty field.
    if (!at) {
        field = m_rest;
        m_done = true;
        return true;
    }
    const qsizetype cut = static_cast<const char *>(at) - m_rest.data();
    field = m_rest.first(cut);
    m_rest = m_rest.sliced(cut + 1);
    return true;
}

// Plain numbers are read and cut in one go; Spaces, a plus sign, a possible decimal comma or
// whatever ReadShortDecimal declines goes through Next() and ReadValue(). m_rest stays untouched
// until the fast way succeeds, so both ways start at the same field, and they must agree on its
// value.
bool FieldWalk::NextValue(std::optional<double> &value, bool decimalComma) {
    if (!m_spaces && !m_done) {
        const char *p = m_rest.data();
        const char *last = p + m_rest.size();
        // A tab is a blank and may also be the cut, so the cut has to stop this loop; otherwise an
        // empty field of a Tab line would take the next field's number.
        while (p != last && *p != m_cut && IsBlank(*p))
            ++p;
        double number = 0;
        const char *end = p != last && *p != '+' ? ReadShortDecimal(p, last, number) : nullptr;
        bool digit = false;
        // Under Semicolon, "21,5;3" stops after 21 and sets this, which sends the field to
        // ReadValue for 21.5.
        bool comma = false;
        const char *cut = end;
        // The rest of the field is searched for the cut and for digits at once: in "12:30,4" the 3
        // makes the first value none, and the walk goes on at the 4.
        for (; cut && cut != last && *cut != m_cut; ++cut) {
            digit = digit || IsDigit(*cut);
            comma = comma || *cut == ',';
        }
        // A comma after the number may be a decimal one: ReadValue decides.
        if (end && !(decimalComma && comma)) {
            value = digit ? std::nullopt : std::optional(number);
            m_done = cut == last;
            m_rest = m_done ? QByteArrayView() : m_rest.sliced(cut + 1 - m_rest.data());
            return true;
        }
    }
    QByteArrayView field;
    if (!Next(field))
        return false;
    value = ReadValue(field, decimalComma);
    return true;
}

std::vector<QByteArrayView> SplitFields(QByteArrayView line, FieldSeparator separator) {
    std::vector<QByteArrayView> fields;
    FieldWalk walk(line, separator);
    for (QByteArrayView field; walk.Next(field);)
        fields.push_back(field);
    return fields;
}

std::optional<double> FieldValue(QByteArrayView line, int field, FieldSeparator separator) {
    if (field < 1)
        return std::nullopt;
    FieldWalk walk(line, separator);
    QByteArrayView text;
    for (int n = 1; walk.Next(text); ++n)
        if (n == field)
            return ReadValue(text, separator != FieldSeparator::Comma);
    return std::nullopt;
}

std::optional<double> KeyValue(QByteArrayView line, QByteArrayView key) {
    if (key.isEmpty())
        return std::nullopt;
    // A match that fails a test moves the search on by one byte, so "temp=err temp=21" gives 21
    // for "temp".
    for (qsizetype at = line.indexOf(key); at >= 0; at = line.indexOf(key, at + 1)) {
        if (at > 0 && IsWordChar(line[at - 1]))
            continue;
        qsizetype i = at + key.size();
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size() || (line[i] != '=' && line[i] != ':'))
            continue;
        ++i;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        qsizetype end = i;
        while (end < line.size() && line[end] != ',' && line[end] != ';' && !IsBlank(line[end]))
            ++end;
        if (const std::optional<double> value = ReadValue(line.sliced(i, end - i)))
            return value;
    }
    return std::nullopt;
}

// An empty prefix fits every line. The prefix is cut off before fields are counted, so with "T:"
// field 1 of "T:4,5" is 4. A key, when set, wins over the field number.
std::optional<double> ChannelValue(const ChannelSpec &channel, QByteArrayView line) {
    const QByteArray prefix = EncodeAnsi(channel.Prefix);
    if (!line.startsWith(prefix))
        return std::nullopt;
    line = line.sliced(prefix.size());
    return ScaledValue(channel, channel.Key.isEmpty()
                                    ? FieldValue(line, channel.Field, channel.Separator)
                                    : KeyValue(line, EncodeAnsi(channel.Key)));
}

std::optional<double> ScaledValue(const ChannelSpec &channel, std::optional<double> raw) {
    if (!raw)
        return std::nullopt;
    const double value = *raw * channel.Scale + channel.Offset;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// A value equal to a limit is inside, and a limit that is not set excludes nothing.
bool OutsideLimits(const ChannelSpec &channel, double value) {
    return (channel.Low && value < *channel.Low) || (channel.High && value > *channel.High);
}

std::optional<NumberLine> ReadNumberLine(QByteArrayView line) {
    // Tabs at the ends go too, while an empty field within the line is no number and rules its
    // separator out.
    const QByteArrayView text = Trimmed(line);
    if (text.isEmpty())
        return std::nullopt;
    for (FieldSeparator separator : {FieldSeparator::Comma, FieldSeparator::Semicolon,
                                     FieldSeparator::Tab, FieldSeparator::Spaces}) {
        if (!text.contains(SeparatorChar(separator)))
            continue;
        // In "1,5;2,5" the comma leaves "5;2", which is no number, so the semicolon wins with 1.5
        // and 2.5. A lone "21,5" is taken as two comma fields, 21 and 5.
        FieldWalk walk(text, separator);
        int fields = 0;
        bool numbers = true;
        for (QByteArrayView field; numbers && walk.Next(field); ++fields)
            numbers = ReadValue(field, separator != FieldSeparator::Comma).has_value();
        if (numbers)
            return NumberLine{separator, fields};
    }
    // One number with a unit, such as "21.5 C", fails as Spaces because "C" is no number, and
    // counts here as a single field.
    if (ReadValue(text))
        return NumberLine{FieldSeparator::Comma, 1};
    return std::nullopt;
}

} // namespace Tarvelink
