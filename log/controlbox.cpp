/*
 * Picks the characters of a log row that are drawn as boxes, lists the pixels of such a box and
 * measures the text's width. A result of BoxedCode other than -1 is what ControlBoxDots takes as
 * its code, and the dots count from the cell's top left corner.
 */
#include "controlbox.h"

#include <array>
#include <cmath>

namespace Tarvelink {

namespace {

// Five rows of three bits, the leftmost the highest.
constexpr std::array<quint16, 16> HexDigitBits = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'001'001'001,
    0b111'101'111'101'111, 0b111'101'111'001'111, 0b010'101'111'101'101, 0b110'101'110'101'110,
    0b011'100'100'100'011, 0b110'101'101'101'110, 0b111'100'111'100'111, 0b111'100'111'100'100};

// Two frame columns, a blank column inside each, and three for the digit.
constexpr int BoxWidth = 7;
constexpr int MostBoxHeight = 15;

} // namespace

int BoxedCode(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x2400 && u < 0x2420)
        return u - 0x2400;
    if (u == 0x2421)
        return 0x7F;
    if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
        return u;
    return -1;
}

std::vector<QPoint> ControlBoxDots(int code, int width, int height) {
    std::vector<QPoint> dots;
    const int boxHeight = qMin(MostBoxHeight, height - 1);
    if (boxHeight < 2)
        return dots;
    // Fifteen rows leave a blank row above and below the digits; thirteen just hold them.
    const int pad = boxHeight >= MostBoxHeight ? 1 : 0;
    const int boxTop = (height - boxHeight) / 2;
    const int boxLeft = (qMax(width, BoxWidth) - BoxWidth) / 2;
    for (int x = 0; x < BoxWidth; ++x) {
        dots.emplace_back(boxLeft + x, boxTop);
        dots.emplace_back(boxLeft + x, boxTop + boxHeight - 1);
    }
    // The corners are already in the top and bottom rows, so the sides skip them.
    for (int y = 1; y + 1 < boxHeight; ++y) {
        dots.emplace_back(boxLeft, boxTop + y);
        dots.emplace_back(boxLeft + BoxWidth - 1, boxTop + y);
    }
    const int digits[2] = {(code >> 4) & 0xF, code & 0xF};
    for (int d = 0; d < 2; ++d) {
        // Each digit takes five rows and a blank one. In a box under 13 rows, dots that would
        // reach the bottom frame are dropped.
        const int top = boxTop + 1 + pad + d * 6;
        const quint16 bits = HexDigitBits[size_t(digits[d])];
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                if ((bits & (1 << (14 - y * 3 - x))) && top + y < boxTop + boxHeight - 1)
                    dots.emplace_back(boxLeft + 2 + x, top + y);
    }
    return dots;
}

int ContentWidth(qsizetype chars, qreal cellWidth, int margin) {
    // Rounding the total, not each cell, avoids drift: 3 cells of 7.5 take 23.
    return int(std::ceil(double(chars) * cellWidth)) + 2 * margin;
}

} // namespace Tarvelink
