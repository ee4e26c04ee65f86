#pragma once

#include "platform/gui/wincolor.h"

#include <QString>
#include <optional>
#include <vector>

namespace Tarvelink {

// How the fields of a line are told apart: Spaces means one or more blanks.
enum class FieldSeparator { Comma, Semicolon, Tab, Spaces };

// One value the Readout window takes from the received lines, and how it is
// shown. A channel reads either field Field (1-based) of a line cut at
// Separator, or the number after Key ("key=value", "key: value"). With a
// Prefix only lines that begin with it count, and the fields are those of
// what follows it: for "$GPGGA" the sentence's own numbering, for "T:" the
// number after it is field 1.
struct ChannelSpec {
    QString Name;
    QString Unit;
    QString Prefix;
    int Field = 1; // used when Key is empty
    QString Key;   // by key when not empty
    FieldSeparator Separator = FieldSeparator::Comma;
    double Scale = 1;
    double Offset = 0;
    int Decimals = 2;
    int Digits = 7;
    std::optional<double> Low;
    std::optional<double> High;
    // The display's lit and unlit colours; none keeps the control's own.
    std::optional<WinColor> OnColor;
    std::optional<WinColor> OffColor;

    bool operator==(const ChannelSpec &) const = default;
};

using ChannelList = std::vector<ChannelSpec>;

} // namespace Tarvelink
