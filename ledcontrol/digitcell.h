#pragma once

#include "rect.h"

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

    Rect rect() const { return {Left, Top, Left + Width, Top + Height}; }
};

} // namespace Tarvelink
