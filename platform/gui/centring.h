#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace Tarvelink {

// Where the frame of a window of clientSize goes so that it stands centred
// on ownerFrame, its frame taken to be as wide as frame: the same decoration
// the owner has, or none without a window manager. Halves round down.
QPoint CentredFramePlace(const QRect &ownerFrame, const QSize &clientSize, const QMargins &frame);

// Places a dialog, before it is shown, centred on its owner's window. Qt's
// own placement guesses a frame of 10 by 40 pixels where it sees none, so
// without a window manager its dialogs stand 10 px left and 40 px above.
void CentreOnOwner(QWidget &dialog);

} // namespace Tarvelink
