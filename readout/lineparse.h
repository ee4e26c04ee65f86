#pragma once

#include "channel.h"

#include <QByteArrayView>
#include <optional>
#include <vector>

namespace Tarvelink {

// The rules that turn one received line (without its LF) into values. All
// of them run in time linear in the line's length and allocate nothing but
// SplitFields' list.

// A number filling text, blanks around it ignored, optionally followed by a
// unit without digits ("21.5", "-3e2", "+4", "21.5 °C", "40%"). With
// decimalComma a single "," stands for the point ("21,5"). None for anything
// else: empty text, "0x1F", "12:30", "1.2.3", "nan", "inf", out of range.
std::optional<double> ReadValue(QByteArrayView text, bool decimalComma = false);

// The fields of line cut at separator, untrimmed. Spaces treats a run of
// blanks and tabs as one cut and ignores those at both ends.
std::vector<QByteArrayView> SplitFields(QByteArrayView line, FieldSeparator separator);

// The same fields one by one, oldest first, without a list: a line of
// numbers is told from a header by its first field.
class FieldWalk {
public:
    FieldWalk(QByteArrayView line, FieldSeparator separator);
    // The next field; false once past the last.
    bool Next(QByteArrayView &field);
    // The next field's value as ReadValue reads it, found as the field's
    // cut is, in one pass over its bytes; false once past the last.
    bool NextValue(std::optional<double> &value, bool decimalComma);

private:
    QByteArrayView m_rest;
    char m_cut;
    bool m_spaces;
    bool m_done;
};

// The value of field number field (1-based).
std::optional<double> FieldValue(QByteArrayView line, int field, FieldSeparator separator);

// The value after the first "key=" or "key:" in line that reads as a number
// (blanks allowed around "=" and ":"); key must not be the tail of a longer
// word ("temp" does not match in "airtemp=3"). The value runs to the next
// comma, semicolon or blank.
std::optional<double> KeyValue(QByteArrayView line, QByteArrayView key);

// The channel's raw number from line, scaled and offset; none for a line
// that does not begin with its prefix.
std::optional<double> ChannelValue(const ChannelSpec &channel, QByteArrayView line);
// A raw number scaled and offset as the channel says; none when that leaves
// the range of double.
std::optional<double> ScaledValue(const ChannelSpec &channel, std::optional<double> raw);

// Whether value lies outside the channel's limits.
bool OutsideLimits(const ChannelSpec &channel, double value);

// A line of numbers: its separator and field count. The separators are
// tried in the order comma, semicolon, tab, spaces; the first present one
// that leaves only numbers wins.
struct NumberLine {
    FieldSeparator separator = FieldSeparator::Comma;
    int fields = 0;
    bool operator==(const NumberLine &) const = default;
};
std::optional<NumberLine> ReadNumberLine(QByteArrayView line);

} // namespace Tarvelink
