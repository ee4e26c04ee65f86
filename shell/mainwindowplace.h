#pragma once

#include "terminal/settingsfile.h"

#include <QRect>
#include <QString>

namespace Tarvelink {

// [MainWindow]: where a resizable main window was left and how large, and
// whether it was maximised. The place keys are those of the side windows.
struct MainWindowPlace {
    // The window's geometry when not maximised; empty when none is kept.
    QRect normal;
    bool maximised = false;
};

MainWindowPlace ReadMainWindowPlace(const QString &path);
// No keys at all for a place that is not kept.
ProfileSection MainWindowSection(const MainWindowPlace &place);

} // namespace Tarvelink
