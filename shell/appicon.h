#pragma once

#include <QIcon>

namespace Tarvelink {

// The program's icon in the sizes the resources carry, for the main window,
// the application (dialogs show it) and the About box.
QIcon ApplicationIcon();

} // namespace Tarvelink
