/*
 * Paints a single character as a pattern of lit and unlit segments. GlyphTable holds the patterns
 * as text, and the first lookup through StrokesOf compiles them into lists indexed by character
 * code. DrawGlyph then walks one list in order, picking the colour by stroke and the segment shape
 * by LedType. Its result tells DrawTextRow whether a cell was used.
 */
#include "glyphs.h"

#include "segments.h"

#include <array>

namespace Tarvelink {

namespace {

struct Stroke {
    char segment;
    bool lit;
};

// The table resolved once into a per-character list of strokes, so a redraw
// does no string searching.
struct CompiledGlyphs {
    std::array<std::vector<Stroke>, 128> strokes;

    CompiledGlyphs() {
        for (const GlyphRow &row : GlyphTable()) {
            std::vector<Stroke> list;
            // A segment must stand in order to be painted at all; one named only in lit is lost.
            for (QChar segment : row.order)
                list.push_back({segment.toLatin1(), row.lit.contains(segment)});
            // Characters index the array directly, so their codes must stay below 128. A character
            // in two rows would take the later one.
            for (QChar c : row.chars)
                strokes[c.unicode()] = list;
        }
    }
};

const std::vector<Stroke> *StrokesOf(const QString &character) {
    static const CompiledGlyphs compiled;
    if (character.size() != 1 || character[0].unicode() >= compiled.strokes.size())
        return nullptr;
    const std::vector<Stroke> &list = compiled.strokes[character[0].unicode()];
    // An empty list means the character is in no row. The blank therefore lists its seven bars as
    // unlit strokes, or it would count as unknown.
    return list.empty() ? nullptr : &list;
}

} // namespace

// The letters follow their own layout: 1 lights "ef" and L lights "bcd", so b and c are the left
// bars, e and f the right ones.
const std::vector<GlyphRow> &GlyphTable() {
    // Blank, signs and digits paint their unlit bars first; the letter rows
    // paint "a" to "g" in order whatever their colour.
    static const std::vector<GlyphRow> table = {
        {" ", "", "abcdefg"},           {"+", "g+", "abcdefg+"},
        {"-", "g", "abcdefg"},          {"0Oo", "abcdef", "gabcdef"},
        {"1Ii", "ef", "abcdgfe"},       {"2Zz", "acdfg", "beafgcd"},
        {"3", "adefg", "bcafged"},      {"4", "befg", "acdbgfe"},
        {"5Ss", "abdeg", "cfabged"},    {"6", "abcdeg", "fabcdeg"},
        {"7", "aef", "bcdgafe"},        {"8", "abcdefg", "abcdefg"},
        {"9", "abdefg", "cabdefg"},     {"Aa", "abcefg", "abcdefg"},
        {"Bb", "bcdeg", "abcdefg"},     {"Cc", "abcd", "abcdefg"},
        {"Dd", "cdefg", "abcdefg"},     {"Ee", "abcdg", "abcdefg"},
        {"Ff", "abcg", "abcdefg"},      {"Gg", "abcde", "abcdefg"},
        {"HhKkXx", "bcefg", "abcdefg"}, {"Jj", "def", "abcdefg"},
        {"Ll", "bcd", "abcdefg"},       {"MmNn", "ceg", "abcdefg"},
        {"Pp", "abcfg", "abcdefg"},     {"Qq", "abefg", "abcdefg"},
        {"Rr", "cg", "abcdefg"},        {"Tt", "efg", "abcdefg"},
        {"UuVvWw", "bcdef", "abcdefg"}, {"Yy", "bdefg", "abcdefg"},
    };
    return table;
}

int DrawGlyph(DrawingSurface &surface, const DigitCell &cell, const QString &character,
              const LedStyle &style) {
    const std::vector<Stroke> *strokes = StrokesOf(character);
    if (!strokes)
        return 0;
    const Rect rect = cell.rect();
    for (const Stroke &stroke : *strokes) {
        const WinColor color = stroke.lit ? style.LitColor : style.LedOffColor;
        if (style.LedType != 0)
            DrawBevelSegment(surface, rect, stroke.segment, color, style);
        else
            DrawHexSegment(surface, rect, stroke.segment, color, style);
    }
    return 1;
}

} // namespace Tarvelink
