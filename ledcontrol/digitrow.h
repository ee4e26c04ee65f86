#pragma once

#include "digitcell.h"
#include "ledstyle.h"
#include "platform/gui/drawingsurface.h"
#include "platform/gui/rect.h"

#include <QString>
#include <array>
#include <vector>

namespace Tarvelink {

// The square of a decimal point in the gap right of cell j.
Rect PointRect(const std::vector<DigitCell> &cells, int j, const LedStyle &style);
// The upper and lower squares of a colon in the gap right of cell j.
std::array<Rect, 2> ColonRects(const std::vector<DigitCell> &cells, int j, const LedStyle &style);
// The sign indicator's vertical plus bar, horizontal plus bar and minus bar.
std::array<Rect, 3> SignBars(const std::vector<DigitCell> &cells, const LedStyle &style);

// Lays text into the cells from the right; points and colons sit in the gaps.
// An empty cell array paints nothing.
void DrawTextRow(DrawingSurface &surface, std::vector<DigitCell> &cells, const QString &text,
                 const LedStyle &style);
void DrawPointOrColon(DrawingSurface &surface, const std::vector<DigitCell> &cells, int j,
                      QChar character, const LedStyle &style);
void DrawSignIndicator(DrawingSurface &surface, const std::vector<DigitCell> &cells,
                       const LedStyle &style);

} // namespace Tarvelink
