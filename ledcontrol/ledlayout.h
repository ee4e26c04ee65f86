#pragma once

#include "digitcell.h"
#include "wincolor.h"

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
    qint32 Mode = 2;
    qint32 TimePatten = 0;
    qint32 LEDBitNum = 7;
    qint32 LedSize = 60;
    qint32 LedPosX = 10;
    qint32 LedPosY = 10;
    qint32 AdjustMode = 1;
    qint32 HSpace = 14;
    qint32 PlusMinuMode = 0;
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
    WinColor BorderColor = 0x8000000F;
    WinColor BorderLight = 0xFFFFFF;
    WinColor BorderShadow = 0x80000010;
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
