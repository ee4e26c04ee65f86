#pragma once

#include "platform/core/numeric.h"
#include "platform/gui/rect.h"

#include <QString>
#include <QtGlobal>

namespace Tarvelink {

// One digit position of the LED row, in surface pixels.
struct DigitCell {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    QString Char; // the character last drawn into the cell; never read back

    // Right and bottom pinned to the 32-bit range rather than wrapping.
    Rect rect() const { return {Left, Top, Edge(Left, Width), Edge(Top, Height)}; }

private:
    static qint32 Edge(qint32 start, qint32 extent) { return Saturate(qint64(start) + extent); }
};

} // namespace Tarvelink
