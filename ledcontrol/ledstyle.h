#pragma once

#include "ledproperties.h"
#include "platform/gui/wincolor.h"

#include <QtGlobal>

namespace Tarvelink {

// The properties the digit drawing reads during one redraw, handed from the
// control to the pure geometry and drawing functions.
struct LedStyle {
    qint32 Mode = LedDefaults().Mode;
    qint32 LedType = LedDefaults().LedType; // drawing treats anything but 0 as 1
    bool Italic = LedDefaults().Italic;
    qint32 AdjustMode = LedDefaults().AdjustMode; // drawing treats anything but 0 as 1
    qint32 SegmentWidth = LedDefaults().SegmentWidth;
    qint32 SegmentSeparation = LedDefaults().SegmentSeparation;
    qint32 ItalicAngle = LedDefaults().ItalicAngle;
    qint32 HSpace = LedDefaults().HSpace;
    qint32 DecimalSize = LedDefaults().DecimalSize;
    qint32 DecimalPosX = LedDefaults().DecimalPosX;
    qint32 DecimalPosY = LedDefaults().DecimalPosY;
    qint32 LedPosX = LedDefaults().LedPosX;
    qint32 LedPosY = LedDefaults().LedPosY;
    qint32 PlusMinuMode = LedDefaults().PlusMinuMode;
    float Value = LedDefaults().Value;
    WinColor LedOffColor = LedDefaults().LedOffColor;
    WinColor LitColor = LedDefaults().LedOnColor;
};

} // namespace Tarvelink
