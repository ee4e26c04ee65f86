/*
 * Gives the qrc address of the page the help starts on.
 */
#include "helppages.h"

namespace Tarvelink {

QUrl HelpContentsUrl() {
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

} // namespace Tarvelink
