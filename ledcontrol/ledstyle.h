#pragma once

#include "wincolor.h"

#include <QtGlobal>

namespace Tarvelink {

// The properties the digit drawing reads during one redraw, handed from the
// control to the pure geometry and drawing functions.
struct LedStyle {
    qint32 Mode = 2;
    qint32 LedType = 1; // drawing treats anything but 0 as 1
    bool Italic = false;
    qint32 AdjustMode = 1; // drawing treats anything but 0 as 1
    qint32 SegmentWidth = 8;
    qint32 SegmentSeparation = 2;
    qint32 ItalicAngle = 86;
    qint32 HSpace = 14;
    qint32 DecimalSize = 10;
    qint32 DecimalPosX = 0;
    qint32 DecimalPosY = 0;
    qint32 LedPosX = 10;
    qint32 LedPosY = 10;
    qint32 PlusMinuMode = 0;
    float Value = 0;
    WinColor LedOffColor = 0xFF0000;
    WinColor LitColor = 0x00FFFF;
};

} // namespace Tarvelink
