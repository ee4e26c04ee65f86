/*
 * Places a text in the row of digit cells and paints its points, colons and sign. DrawTextRow
 * walks the text from its end, handing characters to DrawGlyph and points and colons to
 * DrawPointOrColon. The rectangles come from functions that only calculate, PointRect, ColonRects
 * and SignBars, and the drawing functions then fill them. Sizes and heights are taken from the
 * first cell, so marks line up along the whole row.
 */
#include "digitrow.h"

#include "glyphs.h"
#include "platform/core/numeric.h"

namespace Tarvelink {

namespace {

// Both corners are worked out in 64 bits and pinned afterwards, so a far-off position cannot wrap
// round.
Rect Square(qint64 x, qint64 y, qint64 size) {
    return {Saturate(x), Saturate(y), Saturate(x + size), Saturate(y + size)};
}

// Side, offsets and left edge shared by points and colons after cell j.
struct Dot {
    qint64 size = 0;
    double half = 0;
    qint64 dy = 0;
    qint64 x = 0;
};

// Centres the dot in the gap after cell j. With derived geometry, a cell at Left 10, 40 wide and
// 60 high gives a gap of 16 and a size of 6, so x is 10 + 40 + 8 - 3 = 55; a LedType other than 0
// moves it left by 2 to 53.
Dot MeasureDot(const std::vector<DigitCell> &cells, int j, const LedStyle &style) {
    const DigitCell &first = cells.front();
    const DigitCell &cell = cells[j];
    double gap;
    qint64 dx;
    Dot dot;
    if (style.AdjustMode != 0) {
        gap = style.HSpace;
        dot.size = style.DecimalSize;
        dx = style.DecimalPosX;
        dot.dy = style.DecimalPosY;
    } else {
        gap = Nearest(first.Width * 0.4);
        dot.size = Nearest(first.Height / 10.0);
        // Low digits would round to a dot of 2 pixels or fewer; 3 is the least.
        if (dot.size <= 2)
            dot.size = 3;
        dx = 0;
        dot.dy = 0;
    }
    dot.half = dot.size / 2.0;
    double left = double(cell.Left) + cell.Width + gap / 2 - dot.half;
    if (style.LedType != 0)
        left -= cell.Width / 20.0;
    dot.x = Nearest(left + double(dx));
    return dot;
}

// Success also means the array is not empty, which the callers need before they use front().
bool HasCell(const std::vector<DigitCell> &cells, int j) {
    return j >= 0 && size_t(j) < cells.size();
}

void Paint(DrawingSurface &surface, const Rect &rect, WinColor color) {
    surface.setForeColor(color);
    surface.setFillColor(color);
    surface.Rectangle(rect);
}

} // namespace

Rect PointRect(const std::vector<DigitCell> &cells, int j, const LedStyle &style) {
    if (!HasCell(cells, j))
        return {};
    const Dot dot = MeasureDot(cells, j, style);
    const DigitCell &first = cells.front();
    // The centre lies a tenth of the height above the bottom: height 60 and size 6 give 51 below
    // Top.
    const double top = double(first.Top) + first.Height - dot.half - first.Height / 10.0;
    return Square(dot.x, Nearest(top + double(dot.dy)), dot.size);
}

std::array<Rect, 2> ColonRects(const std::vector<DigitCell> &cells, int j, const LedStyle &style) {
    if (!HasCell(cells, j))
        return {};
    const Dot dot = MeasureDot(cells, j, style);
    const DigitCell &first = cells.front();
    // The squares are centred at one and two thirds of the height.
    const double upper = double(first.Top) + first.Height / 3.0 - dot.half + double(dot.dy);
    const double lower = double(first.Top) + 2.0 * first.Height / 3 - dot.half + double(dot.dy);
    return {Square(dot.x, Nearest(upper), dot.size), Square(dot.x, Nearest(lower), dot.size)};
}

std::array<Rect, 3> SignBars(const std::vector<DigitCell> &cells, const LedStyle &style) {
    if (cells.empty())
        return {};
    // The two plus bars share a centre. With LedPosX 10, LedPosY and Top 5, a first cell 40 by 66
    // and SegmentWidth 4, len is 22 and gap 3: the upright bar starts at (28, 9), the level one at
    // (19, 18), both centred on (30, 20), and the minus bar starts at (19, 57).
    const DigitCell &first = cells.front();
    const double w = style.SegmentWidth;
    const qint64 len = Nearest(first.Height / 3.0);
    const qint64 gap = Nearest(first.Height / 23.0);
    const qint64 x1 = Nearest(double(style.LedPosX) + first.Width / 2.0 - w / 2);
    const qint64 y1 = qint64(style.LedPosY) + gap + 1;
    const qint64 x2 = Nearest(double(x1) + w / 2 - len / 2.0);
    const qint64 y2 = Nearest(double(y1) + len / 2.0 - w / 2);
    const qint64 y3 =
        Nearest(double(first.Top) + first.Height - double(gap) - len / 2.0 - w / 2 + 2);
    const qint64 width = style.SegmentWidth;
    return {Rect{Saturate(x1), Saturate(y1), Saturate(x1 + width), Saturate(y1 + len)},
            Rect{Saturate(x2), Saturate(y2), Saturate(x2 + len), Saturate(y2 + width)},
            Rect{Saturate(x2), Saturate(y3), Saturate(x2 + len), Saturate(y3 + width)}};
}

void DrawTextRow(DrawingSurface &surface, std::vector<DigitCell> &cells, const QString &text,
                 const LedStyle &style) {
    if (cells.empty())
        return;
    const qsizetype last = qsizetype(cells.size()) - 1;
    qsizetype p = text.size();
    qsizetype filled = 0;
    static const QString blank = QStringLiteral(" ");
    while (filled <= last) {
        // Only a painted glyph uses up a cell. For "1.5" in three cells, 5 goes into cell 2, the
        // point into the gap after cell 1, 1 into cell 1 and a blank into cell 0. A character
        // without a glyph is skipped, and text left over once the cells are full is dropped.
        DigitCell &cell = cells[size_t(last - filled)];
        if (p <= 0) {
            if (DrawGlyph(surface, cell, blank, style) == 1) {
                cell.Char = blank;
                ++filled;
            }
        } else {
            const QChar c = text[p - 1];
            if (c == u'.' || c == u':') {
                DrawPointOrColon(surface, cells, int(last - filled), c, style);
            } else {
                const QString character(c);
                if (DrawGlyph(surface, cell, character, style) == 1) {
                    cell.Char = character;
                    ++filled;
                }
            }
        }
        // Once p reaches zero only blanks follow, so the loop ends only because the glyph table
        // has a row for the blank.
        --p;
    }
    // FormatNumberText adds no sign character when PlusMinuMode is 2; these bars show it instead.
    if (style.PlusMinuMode == 2 && style.Mode == 1)
        DrawSignIndicator(surface, cells, style);
}

void DrawPointOrColon(DrawingSurface &surface, const std::vector<DigitCell> &cells, int j,
                      QChar character, const LedStyle &style) {
    if (!HasCell(cells, j))
        return;
    if (character == u'.') {
        Paint(surface, PointRect(cells, j, style), style.LitColor);
    } else if (character == u':') {
        for (const Rect &square : ColonRects(cells, j, style))
            Paint(surface, square, style.LitColor);
    }
}

void DrawSignIndicator(DrawingSurface &surface, const std::vector<DigitCell> &cells,
                       const LedStyle &style) {
    if (cells.empty())
        return;
    const std::array<Rect, 3> bars = SignBars(cells, style);
    // All bars go dark first, so the sign not in use shows as unlit segments.
    for (const Rect &bar : bars)
        Paint(surface, bar, style.LedOffColor);
    if (style.LitColor == style.LedOffColor)
        return;
    // Zero counts as positive.
    if (style.Value >= 0) {
        Paint(surface, bars[0], style.LitColor);
        Paint(surface, bars[1], style.LitColor);
    } else {
        Paint(surface, bars[2], style.LitColor);
    }
}

} // namespace Tarvelink
