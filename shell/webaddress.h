#pragma once

#include <QString>

namespace Tarvelink {

class Dialogs;

// The maker and its web site, fixed settings of the application. All of it
// is fictional; the domain lies under the reserved .test top-level domain,
// short enough for the about box's labels.
inline const QString MakerName = QStringLiteral("Quenmarsh");
inline const QString MakerDomain = QStringLiteral("qmarsh.test");
inline const QString HomePageAddress = QStringLiteral("https://qmarsh.test/");

// Opens the maker's web site in the desktop's default browser. A failure
// (no browser, no handler) is ignored.
void OpenHomePage(Dialogs &dialogs);

} // namespace Tarvelink
