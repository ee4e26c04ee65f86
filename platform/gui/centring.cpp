/*
 * Computes where a dialog's frame must go to stand centred on its owner, using the owner's frame
 * margins as an estimate of the dialog's.
 */
#include "centring.h"

#include <QWidget>

namespace Tarvelink {

namespace {

// Plain division rounds towards zero; for -3 this gives -2 instead of -1, so a dialog larger than
// its owner also rounds down.
int FloorHalf(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

QMargins FrameMargins(const QWidget &window) {
    const QRect client = window.geometry();
    const QRect frame = window.frameGeometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

} // namespace

QPoint CentredFramePlace(const QRect &ownerFrame, const QSize &clientSize, const QMargins &frame) {
    const QSize frameSize = clientSize.grownBy(frame);
    return {ownerFrame.left() + FloorHalf(ownerFrame.width() - frameSize.width()),
            ownerFrame.top() + FloorHalf(ownerFrame.height() - frameSize.height())};
}

void CentreOnOwner(QWidget &dialog) {
    const QWidget *owner = dialog.parentWidget();
    if (!owner)
        return;
    // The parent may be a widget inside a window.
    owner = owner->window();
    dialog.move(CentredFramePlace(owner->frameGeometry(), dialog.size(), FrameMargins(*owner)));
}

} // namespace Tarvelink
