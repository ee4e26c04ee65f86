/*
 * Draws only a sunken edge, two lines thick; a title set stays unseen.
 */
#include "captionlessframe.h"

#include <QPainter>
#include <qdrawutil.h>

namespace Tarvelink {

void CaptionlessFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    qDrawShadeRect(&painter, rect(), palette(), true, 1);
}

} // namespace Tarvelink
