#pragma once

#include <QtGlobal>

namespace Tarvelink {

// At line rate the main window shows a few small areas every frame: a count
// and now and then a row. Through shared memory, Qt's X11 backing store waits
// on a round trip to the X server before it paints each frame, which costs
// the program and the server more than sending those few pixels over the
// connection. To be called before the QApplication is made.
inline void SendWindowImagesOverTheConnection() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace Tarvelink
