#pragma once

#include <QUrl>

namespace Tarvelink {

// The help pages are compiled in under ":/help"; their links are relative,
// so they resolve among the compiled-in pages.
QUrl HelpContentsUrl();

} // namespace Tarvelink
