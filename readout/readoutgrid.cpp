/*
 * Works out where the displays go and how each one is divided. FitGrid picks the grid, GridCell
 * gives a display's rectangle in it, and LayoutDisplay places the digit row and the captions
 * within that rectangle's size. The functions keep no state, so equal sizes give equal layouts.
 */
#include "readoutgrid.h"

#include "ledcontrol/ledlayout.h"

#include <algorithm>

namespace Tarvelink {

namespace {

// Inside the control's frame (2 + 1 + 3 pixels) and a little room.
constexpr int Margin = 10;

} // namespace

GridShape FitGrid(int count, QSize area, double aspect) {
    GridShape best;
    if (count <= 0 || area.isEmpty())
        return best;
    double bestScale = -1;
    // The scale is the display height a grid allows. Four displays of aspect 3.2 in 760 x 300 get
    // 75, 118.75, 79.2 and 59.4 for one to four columns, so 2 x 2 wins; on a tie the fewer columns
    // stay.
    for (int columns = 1; columns <= count; ++columns) {
        const int rows = (count + columns - 1) / columns;
        const double width = double(area.width()) / columns;
        const double height = double(area.height()) / rows;
        const double scale = std::min(width / aspect, height);
        if (scale > bestScale + 1e-9) {
            bestScale = scale;
            best = {columns, rows};
        }
    }
    return best;
}

QRect GridCell(const GridShape &shape, QSize area, int index, int gap) {
    const int column = index % shape.columns;
    const int row = index / shape.columns;
    const int width = (area.width() - gap * (shape.columns - 1)) / shape.columns;
    const int height = (area.height() - gap * (shape.rows - 1)) / shape.rows;
    return QRect(column * (width + gap), row * (height + gap), width, height);
}

int RowWidth(int ledSize, int digits) {
    const int cell = CellWidth(ledSize);
    return digits * cell + (digits - 1) * CellSpacing(cell, 0, 0);
}

int CaptionPixels(int height) {
    return std::clamp(height / 7, 10, 24);
}

DisplayLayout LayoutDisplay(QSize size, int digits, int unitWidth) {
    DisplayLayout layout;
    layout.captionPixels = CaptionPixels(size.height());
    layout.namePos = QPointF(Margin, Margin - 4);
    layout.unitPos = QPointF(std::max(Margin, size.width() - Margin - unitWidth), Margin - 4);
    const int top = Margin + layout.captionPixels;
    const int width = size.width() - 2 * Margin;
    const int statsPixels = std::max(9, layout.captionPixels * 3 / 4);
    layout.statsPos = QPointF(Margin, size.height() - Margin - statsPixels - 2);
    // At a height of 148 the caption takes 21 and the figures 15, which leaves 88: the row ends at
    // 119 at most, above the figures at 121.
    const int height = size.height() - top - Margin - statsPixels - 4;
    int ledSize = std::max(height, 1);
    // Ends at 1 even if that row is still too wide.
    while (ledSize > 1 && RowWidth(ledSize, digits) > width)
        --ledSize;
    layout.ledSize = ledSize;
    layout.ledPosX = std::max(Margin, (size.width() - RowWidth(ledSize, digits)) / 2);
    layout.ledPosY = top + std::max(0, (height - ledSize) / 2);
    return layout;
}

} // namespace Tarvelink
