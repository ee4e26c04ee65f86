#pragma once

#include "digitcell.h"
#include "ledproperties.h"
#include "platform/gui/wincolor.h"

#include <QPoint>
#include <QtGlobal>
#include <array>
#include <vector>

namespace Tarvelink {

// Rows longer than this are refused, so a bag cannot ask for a cell array
// that fills the memory.
constexpr int MaxCellCount = 100;

// The properties the cell layout reads.
struct CellLayout {
    qint32 Mode = LedDefaults().Mode;
    qint32 TimePatten = LedDefaults().TimePatten;
    qint32 LEDBitNum = LedDefaults().LEDBitNum;
    qint32 LedSize = LedDefaults().LedSize;
    qint32 LedPosX = LedDefaults().LedPosX;
    qint32 LedPosY = LedDefaults().LedPosY;
    qint32 AdjustMode = LedDefaults().AdjustMode;
    qint32 HSpace = LedDefaults().HSpace;
    qint32 PlusMinuMode = LedDefaults().PlusMinuMode;
};

// LEDBitNum cells in number and text mode; a clock needs 16 cells with the
// date, 6 without.
qint32 CellCount(qint32 mode, qint32 timePatten, qint32 ledBitNum);
// LedSize * 60 / 105 + 1 to the nearest integer (60 gives 35, 25 gives 15).
qint32 CellWidth(qint32 ledSize);
// HSpace in manual geometry, else four tenths of the cell width.
qint32 CellSpacing(qint32 cellWidth, qint32 adjustMode, qint32 hSpace);
// The digit cells from left to right; with PlusMinuMode 2 the first pitch
// stays free for the sign. Raises Error for a count below 0 or above
// MaxCellCount. Coordinates saturate at the int32 range.
std::vector<DigitCell> LayoutCells(const CellLayout &layout);

struct FrameColors {
    WinColor BorderColor = LedDefaults().BorderColor;
    WinColor BorderLight = LedDefaults().BorderLight;
    WinColor BorderShadow = LedDefaults().BorderShadow;
};

struct FramePiece {
    std::array<QPoint, 6> points;
    WinColor color = 0;
    friend bool operator==(const FramePiece &, const FramePiece &) = default;
};

// The frame along the edges of a width x height surface, in drawing order:
// the flat band (outLineWidth in from the edge, borderWidth wide), the outer
// bevel and the inner bevel. Styles: 1 raised, 2 sunken, anything else leaves
// that bevel out. Coordinates saturate at the int32 range.
std::vector<FramePiece> FramePolygons(qint32 width, qint32 height, qint32 outLineWidth,
                                      qint32 borderWidth, qint32 inLineWidth, qint32 inLineStyle,
                                      qint32 outLineStyle, const FrameColors &colors);

} // namespace Tarvelink
