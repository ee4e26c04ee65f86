#include "lineparse.h"

#include "platform/core/ansi.h"

#include <array>
#include <charconv>
#include <cmath>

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

} // namespace

std::optional<double> ReadValue(QByteArrayView text, bool decimalComma) {
    text = Trimmed(text);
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
    if (decimalComma && text.contains(',') && !text.contains('.')) {
        if (text.size() > MaxCommaNumber || text.count(',') != 1)
            return std::nullopt;
        for (qsizetype i = 0; i < text.size(); ++i)
            copy[i] = text[i] == ',' ? '.' : text[i];
        first = copy.data();
        last = first + text.size();
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    for (const char *p = end; p != last; ++p)
        if (IsDigit(*p))
            return std::nullopt;
    return value;
}

std::vector<QByteArrayView> SplitFields(QByteArrayView line, FieldSeparator separator) {
    std::vector<QByteArrayView> fields;
    if (separator == FieldSeparator::Spaces) {
        line = Trimmed(line);
        qsizetype i = 0;
        while (i < line.size()) {
            qsizetype end = i;
            while (end < line.size() && !IsBlank(line[end]))
                ++end;
            fields.push_back(line.sliced(i, end - i));
            i = end;
            while (i < line.size() && IsBlank(line[i]))
                ++i;
        }
        return fields;
    }
    const char cut = SeparatorChar(separator);
    qsizetype from = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == cut) {
            fields.push_back(line.sliced(from, i - from));
            from = i + 1;
        }
    }
    fields.push_back(line.sliced(from));
    return fields;
}

std::optional<double> FieldValue(QByteArrayView line, int field, FieldSeparator separator) {
    if (field < 1)
        return std::nullopt;
    const bool decimalComma = separator != FieldSeparator::Comma;
    if (separator == FieldSeparator::Spaces) {
        line = Trimmed(line);
        qsizetype i = 0;
        for (int n = 1; i < line.size(); ++n) {
            qsizetype end = i;
            while (end < line.size() && !IsBlank(line[end]))
                ++end;
            if (n == field)
                return ReadValue(line.sliced(i, end - i), decimalComma);
            i = end;
            while (i < line.size() && IsBlank(line[i]))
                ++i;
        }
        return std::nullopt;
    }
    const char cut = SeparatorChar(separator);
    qsizetype from = 0;
    for (int n = 1; n < field; ++n) {
        const qsizetype at = line.sliced(from).indexOf(cut);
        if (at < 0)
            return std::nullopt;
        from += at + 1;
    }
    const QByteArrayView rest = line.sliced(from);
    const qsizetype end = rest.indexOf(cut);
    return ReadValue(end < 0 ? rest : rest.first(end), decimalComma);
}

std::optional<double> KeyValue(QByteArrayView line, QByteArrayView key) {
    if (key.isEmpty())
        return std::nullopt;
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

std::optional<double> ChannelValue(const ChannelSpec &channel, QByteArrayView line) {
    return ChannelValue(channel, EncodeAnsi(channel.Key), EncodeAnsi(channel.Prefix), line);
}

std::optional<double> ChannelValue(const ChannelSpec &channel, QByteArrayView key,
                                   QByteArrayView prefix, QByteArrayView line) {
    if (!line.startsWith(prefix))
        return std::nullopt;
    line = line.sliced(prefix.size());
    const std::optional<double> raw =
        key.isEmpty() ? FieldValue(line, channel.Field, channel.Separator) : KeyValue(line, key);
    if (!raw)
        return std::nullopt;
    const double value = *raw * channel.Scale + channel.Offset;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool OutsideLimits(const ChannelSpec &channel, double value) {
    return (channel.Low && value < *channel.Low) || (channel.High && value > *channel.High);
}

std::optional<NumberLine> ReadNumberLine(QByteArrayView line) {
    const QByteArrayView text = Trimmed(line);
    if (text.isEmpty())
        return std::nullopt;
    for (FieldSeparator separator : {FieldSeparator::Comma, FieldSeparator::Semicolon,
                                     FieldSeparator::Tab, FieldSeparator::Spaces}) {
        if (!text.contains(SeparatorChar(separator)))
            continue;
        const std::vector<QByteArrayView> fields = SplitFields(text, separator);
        bool numbers = true;
        for (QByteArrayView field : fields)
            numbers = numbers && ReadValue(field, separator != FieldSeparator::Comma).has_value();
        if (numbers)
            return NumberLine{separator, int(fields.size())};
    }
    if (ReadValue(text))
        return NumberLine{FieldSeparator::Comma, 1};
    return std::nullopt;
}

} // namespace Tarvelink
