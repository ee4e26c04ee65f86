#pragma once

#include "log/logmodel.h"
#include "platform/gui/wincolor.h"
#include "settingsfile.h"

#include <QString>
#include <array>
#include <vector>

namespace Tarvelink {

// One highlight rule as the settings file keeps it: the text or /regular
// expression/ a line is tested for, and the colour it is drawn in.
struct Highlight {
    QString pattern;
    WinColor color = RGBColor(0, 0, 255);
    friend bool operator==(const Highlight &, const Highlight &) = default;
};

constexpr int HighlightCount = 8;
using HighlightSet = std::array<Highlight, HighlightCount>;

// [Highlight]: Pattern1/Color1 to Pattern8/Color8, patterns quoted so blanks
// at either end stay, colours 0x00BBGGRR in decimal as the file's others.
HighlightSet ReadHighlights(const QString &path);
ProfileSection HighlightSection(const HighlightSet &highlights);

// The rules the log draws with, in order: one for each pattern that can
// match; an empty or malformed one is left out.
std::vector<HighlightRule> HighlightRules(const HighlightSet &highlights);

} // namespace Tarvelink
