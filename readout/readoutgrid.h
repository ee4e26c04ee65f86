#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

namespace Tarvelink {

// Columns and rows of the display grid.
struct GridShape {
    int columns = 1;
    int rows = 1;
    bool operator==(const GridShape &) const = default;
};

// The columns that give count displays of the given width-to-height ratio
// the largest size in area.
GridShape FitGrid(int count, QSize area, double aspect);

// The place of display index (row by row) in area, gap pixels apart.
QRect GridCell(const GridShape &shape, QSize area, int index, int gap);

// Where a display of digits cells places its digit row and its three
// captions (the name top left, the unit top right, unitWidth pixels wide,
// the span's figures bottom left) inside its size, the row as large as fits
// between the captions.
struct DisplayLayout {
    int ledSize = 0;
    int ledPosX = 0;
    int ledPosY = 0;
    int captionPixels = 0;
    QPointF namePos;
    QPointF unitPos;
    QPointF statsPos;
    bool operator==(const DisplayLayout &) const = default;
};
// The caption font's pixel height for a display of that height.
int CaptionPixels(int height);
DisplayLayout LayoutDisplay(QSize size, int digits, int unitWidth);

// The width of a digit row of LedSize ledSize in derived geometry.
int RowWidth(int ledSize, int digits);

} // namespace Tarvelink
