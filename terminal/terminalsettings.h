#pragma once

#include "settingsfile.h"

#include <QString>

namespace Tarvelink {

// The six settings of [Setting] as the terminal holds them for the whole
// run: numbers already read, the port's settings text as written.
struct TerminalSettings {
    qint32 Port = 0;
    QString BordRate{};
    QString SendStr{};
    qint32 AutoClear = 0;
    qint32 ClearLines = 0;
    qint32 LineBytes = 0;

    bool operator==(const TerminalSettings &) const = default;
};

// [Setting] read as start-up reads it: each key cut to the length the
// original's buffers held, numbers by their leading digits, a ClearLines
// below 1 taken as 1; a missing key reads as empty or 0. A number too large
// throws Error with the settings read before it already taken.
void ReadTerminalSettings(const QString &path, TerminalSettings &settings);
ProfileSection TerminalSettingsSection(const TerminalSettings &settings);

} // namespace Tarvelink
