/*
 * Computes where the digit cells and the frame polygons go, without drawing them. LayoutCells
 * derives count, width and spacing in turn, then places the cells at a constant pitch. Positions
 * are worked out in 64 bits and saturated only when stored, so extreme property values cannot wrap
 * around.
 */
#include "ledlayout.h"

#include "platform/core/errors.h"
#include "platform/core/numeric.h"

#include <cstdlib>

namespace Tarvelink {

namespace {

QPoint At(qint64 x, qint64 y) {
    return {Saturate(x), Saturate(y)};
}

} // namespace

qint32 CellCount(qint32 mode, qint32 timePatten, qint32 ledBitNum) {
    if (mode != 0)
        return ledBitNum;
    return timePatten != 0 ? 16 : 6;
}

qint32 CellWidth(qint32 ledSize) {
    // The product is exact in 64 bits; for every size whose product fits 32
    // bits this is the 32-bit product, and larger sizes saturate instead of
    // wrapping.
    const qint64 product = qint64(ledSize) * 60;
    return Nearest(double(product) / 105 + 1);
}

// At the default size of 60 the width is 35 and the automatic spacing 35 * 0.4 = 14, the same as
// the default HSpace.
qint32 CellSpacing(qint32 cellWidth, qint32 adjustMode, qint32 hSpace) {
    if (adjustMode != 0)
        return hSpace;
    return Nearest(cellWidth * 0.4);
}

std::vector<DigitCell> LayoutCells(const CellLayout &layout) {
    const qint32 count = CellCount(layout.Mode, layout.TimePatten, layout.LEDBitNum);
    // Checked before the vector is made: a negative count cast to size_t would ask for a huge
    // array.
    if (count < 0 || count > MaxCellCount)
        throw Error(QStringLiteral("Subscript out of range"));
    const qint32 width = CellWidth(layout.LedSize);
    const qint64 pitch = qint64(width) + CellSpacing(width, layout.AdjustMode, layout.HSpace);
    std::vector<DigitCell> cells(static_cast<size_t>(count));
    for (qint32 i = 0; i < count; ++i) {
        // With the defaults the pitch is 35 + 14 = 49, so cells start at 10, 59, 108; with the
        // sign's place kept free they start at 59.
        const qint64 k = layout.PlusMinuMode == 2 ? i + 1 : i;
        DigitCell &cell = cells[size_t(i)];
        cell.Height = layout.LedSize;
        cell.Width = width;
        cell.Top = layout.LedPosY;
        cell.Left = Saturate(layout.LedPosX + k * pitch);
    }
    return cells;
}

std::vector<FramePiece> FramePolygons(qint32 width, qint32 height, qint32 outLineWidth,
                                      qint32 borderWidth, qint32 inLineWidth, qint32 inLineStyle,
                                      qint32 outLineStyle, const FrameColors &colors) {
    const qint64 W = width;
    // Widened before taking the absolute value, since the lowest 32-bit integer has no positive
    // counterpart in 32 bits.
    const qint64 H = std::llabs(qint64(height));
    const qint64 o = outLineWidth;
    const qint64 b = borderWidth;
    // c is the inner edge of the flat band and m that of the inner bevel. The default widths 2, 1
    // and 3 give o = 2, c = 3 and m = 6.
    const qint64 c = o + b;
    const qint64 m = c + inLineWidth;

    std::vector<FramePiece> pieces;
    // Each ring is two L-shaped pieces, one for top and left, one for bottom and right, which meet
    // at the top-right and bottom-left corners.
    pieces.push_back(
        {{At(o, o), At(W - o, o), At(W - o - b, c), At(c, c), At(c, H - o - b), At(o, H - o)},
         colors.BorderColor});
    pieces.push_back({{At(o, H - o), At(W - o, H - o), At(W - o, o), At(W - o - b, c),
                       At(W - o - b, H - o - b), At(c, H - o - b)},
                      colors.BorderColor});

    if (outLineStyle == 1 || outLineStyle == 2) {
        const bool raised = outLineStyle == 1;
        pieces.push_back({{At(0, 0), At(W, 0), At(W - o, o), At(o, o), At(o, H - o), At(0, H)},
                          raised ? colors.BorderLight : colors.BorderShadow});
        pieces.push_back(
            {{At(0, H), At(W, H), At(W, 0), At(W - o, o), At(W - o, H - o), At(o, H - o)},
             raised ? colors.BorderShadow : colors.BorderLight});
    }

    // Raised and sunken share their shapes and only swap the two colours. Sunken puts the shadow
    // at the top and left.
    if (inLineStyle == 1 || inLineStyle == 2) {
        const bool sunken = inLineStyle == 2;
        pieces.push_back({{At(c, H - c), At(W - c, H - c), At(W - c, c), At(W - m, m),
                           At(W - m, H - m), At(m, H - m)},
                          sunken ? colors.BorderLight : colors.BorderShadow});
        pieces.push_back(
            {{At(c, c), At(W - c, c), At(W - m, m), At(m, m), At(m, H - m), At(c, H - c)},
             sunken ? colors.BorderShadow : colors.BorderLight});
    }
    return pieces;
}

} // namespace Tarvelink
