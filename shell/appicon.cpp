/*
 * Builds one icon from four resource images, 16 to 256 pixels square.
 */
#include "appicon.h"

namespace Tarvelink {

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/tarvelink-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace Tarvelink
