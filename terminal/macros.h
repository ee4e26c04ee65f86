#pragma once

#include "settingsfile.h"

#include <QString>
#include <array>

namespace Tarvelink {

// One of the Tools window's macro buttons: its caption and the line it sends.
struct Macro {
    QString name;
    QString text;
    friend bool operator==(const Macro &, const Macro &) = default;
};

constexpr int MacroCount = 8;
using MacroSet = std::array<Macro, MacroCount>;

// A button without a name of its own is called after its key, Shift+F2 to
// Shift+F9.
QString DefaultMacroName(int index);

// [Macros]: Name1/Text1 to Name8/Text8, quoted so blanks at either end stay.
MacroSet ReadMacros(const QString &path);
ProfileSection MacrosSection(const MacroSet &macros);

} // namespace Tarvelink
