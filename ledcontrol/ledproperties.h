#pragma once

#include "platform/gui/wincolor.h"

#include <QString>
#include <QtGlobal>

namespace Tarvelink {

// The properties NumberLED keeps in fields of its own, each initialised to
// its default for a new instance. A new instance, the property bag's
// defaults and what a save leaves out all come from these initialisers; the
// bag's keys and order are the table in numberledbag.cpp.
struct LedProperties {
    qint32 Mode = 2;
    qint32 TimePatten = 0;
    float Value = 0;
    qint32 LEDBitNum = 7;
    qint32 DecimalNum = 1;
    WinColor LedOffColor = 0xFF0000;
    WinColor LedOnColor = 0x00FFFF;
    QString AlphaText = QStringLiteral("qelvora");
    qint32 LedType = 1;
    bool Italic = false;
    bool LeadingZeros = false;
    qint32 PlusMinuMode = 0;
    bool FlashEnabled = false;
    qint32 AdjustMode = 1;
    qint32 LedSize = 60;
    qint32 LedPosX = 10;
    qint32 LedPosY = 10;
    qint32 SegmentWidth = 8;
    qint32 SegmentSeparation = 2;
    qint32 HSpace = 14;
    qint32 DecimalSize = 10;
    qint32 DecimalPosX = 0;
    qint32 DecimalPosY = 0;
    qint32 ItalicAngle = 86;
    qint32 BorderWidth = 1;
    WinColor BorderColor = 0x8000000F;
    WinColor BorderLight = 0xFFFFFF;
    WinColor BorderShadow = 0x80000010;
    qint32 InLineStyle = 2;
    qint32 OutLineStyle = 1;
    qint32 OutLineWidth = 2;
    qint32 InLineWidth = 3;
    qint32 FontNum = 1;
    qint32 CaptionNum = 0;
};

// The flash timer's interval when the control is made: the FlashRate a new
// instance has and the bag's default for it.
constexpr int FlashIntervalWhenCreated = 500;

// The defaults of a new instance, for the structs that hand a few of them to
// the drawing functions.
inline const LedProperties &LedDefaults() {
    static const LedProperties defaults;
    return defaults;
}

} // namespace Tarvelink
