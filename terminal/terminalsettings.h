#pragma once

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

} // namespace Tarvelink
