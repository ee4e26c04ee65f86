/*
 * Passes the fixed home page address to the caller's Dialogs object.
 */
#include "webaddress.h"

#include "platform/gui/dialogs.h"

#include <QUrl>

namespace Tarvelink {

void OpenHomePage(Dialogs &dialogs) {
    dialogs.OpenUrl(QUrl(HomePageAddress));
}

} // namespace Tarvelink
