#pragma once

#include "digitcell.h"
#include "ledstyle.h"
#include "platform/gui/drawingsurface.h"

#include <QString>
#include <vector>

namespace Tarvelink {

// One row of the character repertoire: the characters that share it, the
// segments lit, and every segment in the order it is painted.
struct GlyphRow {
    QString chars;
    QString lit;
    QString order;
};

const std::vector<GlyphRow> &GlyphTable();

// Paints one character into a cell, unlit segments in LedOffColor and lit ones
// in LitColor, in the table's order. Returns 1, or 0 (nothing painted) for a
// character outside the table or a string of another length than one.
int DrawGlyph(DrawingSurface &surface, const DigitCell &cell, const QString &character,
              const LedStyle &style);

} // namespace Tarvelink
