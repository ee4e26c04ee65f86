/*
 * Checks how DrawGlyph turns a one-character string into seven-segment bars. A DrawingSurface in
 * recording mode keeps the paint operations, and the tests compare them with the table of
 * characters, lit bars and paint order, for both bar shapes. The polygons expected come from
 * BevelSegment and HexSegment themselves, so what is tested here is the choice, order and colour
 * of bars, not their geometry. Other tests pin down which strings are refused and that a glyph
 * with equal lit and off colours looks blank.
 */
#include "geometryfixture.h"
#include "ledcontrol/glyphs.h"
#include "ledcontrol/ledstyle.h"
#include "ledcontrol/segments.h"

#include <QTest>

using namespace Tarvelink;

namespace {

// The two colours must differ, or a lit bar could not be told from an unlit one in the recorded
// operations.
constexpr WinColor Lit = 0x00FFFF;
constexpr WinColor Off = 0xFF0000;

// Type 0 is compared with HexSegment and is the one drawn italic here; type 1 is compared with
// BevelSegment.
LedStyle StyleWithType(int ledType) {
    LedStyle style;
    style.LedType = ledType;
    style.Italic = ledType == 0;
    style.LitColor = Lit;
    style.LedOffColor = Off;
    return style;
}

// The cell ends at x 94 and y 70, inside the 120 by 80 surfaces used below.
const DigitCell Cell{59, 10, 35, 60, {}};

} // namespace

class TestGlyphs : public QObject {
    Q_OBJECT

private slots:
    void paintsTableRow_data();
    void paintsTableRow();
    void repertoireIsExactlyTheTable();
    void refusedStringsPaintNothing_data();
    void refusedStringsPaintNothing();
    void darkPhaseLooksBlank();
};

// The repertoire as the display's users know it: characters, lit bars, order.
void TestGlyphs::paintsTableRow_data() {
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("lit");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("ledType");
    // The order column names unlit bars too, since they are painted in the off colour. In the
    // digit rows the unlit bars come first, so lit ones lie on top where bars meet: 7 paints b, c,
    // d, g off, then a, f, e lit. The plus sign has an eighth bar, named +.
    const char *rows[][3] = {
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
    for (const auto &row : rows)
        for (int ledType : {1, 0})
            QTest::addRow("\"%s\" %s", row[0], ledType ? "bevel" : "hexagon")
                << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                << QString::fromLatin1(row[2]) << ledType;
}

void TestGlyphs::paintsTableRow() {
    QFETCH(QString, chars);
    QFETCH(QString, lit);
    QFETCH(QString, order);
    QFETCH(int, ledType);
    const LedStyle style = StyleWithType(ledType);
    for (QChar c : chars) {
        // A fresh surface per character keeps the operations of the previous one out of the count.
        DrawingSurface surface(QSize(120, 80));
        surface.setRecording(true);
        QCOMPARE(DrawGlyph(surface, Cell, QString(c), style), 1);
        const std::vector<DrawingSurface::Op> &ops = surface.ops();
        // This must come before the loop: on a mismatch QCOMPARE leaves the function, so order is
        // not indexed past its end.
        QCOMPARE(ops.size(), size_t(order.size()));
        for (size_t i = 0; i < ops.size(); ++i) {
            const char name = order[qsizetype(i)].toLatin1();
            const WinColor color = lit.contains(QLatin1Char(name)) ? Lit : Off;
            const SegmentPolygon expected = ledType ? BevelSegment(Cell.rect(), name, style)
                                                    : HexSegment(Cell.rect(), name, style);
            QCOMPARE(ops[i].kind, DrawingSurface::Op::Kind::Polygon);
            QCOMPARE(QList<QPoint>(ops[i].points.begin(), ops[i].points.end()), ToList(expected));
            QCOMPARE(ops[i].fillColor, color);
            QCOMPARE(ops[i].foreColor, color);
        }
    }
}

void TestGlyphs::repertoireIsExactlyTheTable() {
    QString known;
    for (const GlyphRow &row : GlyphTable())
        known += row.chars;
    // Space, plus and minus, ten digits, and 26 letters in both cases. A character listed twice
    // would raise the sum and fail here.
    QCOMPARE(known.size(), 3 + 10 + 52);
    DrawingSurface surface(QSize(120, 80));
    const LedStyle style = StyleWithType(1);
    // Scans U+0001 to U+02FF, so accented Latin letters must be refused as well as unknown
    // punctuation.
    for (char16_t u = 1; u < 0x300; ++u) {
        const QString character(QChar{u});
        QCOMPARE(DrawGlyph(surface, Cell, character, style), known.contains(character) ? 1 : 0);
    }
}

void TestGlyphs::refusedStringsPaintNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("question mark") << "?";
    QTest::newRow("point") << ".";
    QTest::newRow("colon") << ":";
    QTest::newRow("empty") << "";
    // Both characters are known on their own; the string is refused because it is longer than one.
    QTest::newRow("two digits") << "88";
    QTest::newRow("letter and space") << "a ";
    QTest::newRow("non-latin") << QStringLiteral("\u0416");
}

void TestGlyphs::refusedStringsPaintNothing() {
    QFETCH(QString, text);
    for (int ledType : {1, 0}) {
        DrawingSurface surface(QSize(120, 80));
        surface.setRecording(true);
        QCOMPARE(DrawGlyph(surface, Cell, text, StyleWithType(ledType)), 0);
        QVERIFY(surface.ops().empty());
    }
}

void TestGlyphs::darkPhaseLooksBlank() {
    LedStyle dark = StyleWithType(1);
    // Every bar now gets the same colour. Space and 8 share the paint order abcdefg, so even the
    // recorded operations must match, not just the pixels.
    dark.LitColor = dark.LedOffColor;
    DrawingSurface blank(QSize(120, 80)), eight(QSize(120, 80));
    blank.setRecording(true);
    eight.setRecording(true);
    DrawGlyph(blank, Cell, QStringLiteral(" "), dark);
    DrawGlyph(eight, Cell, QStringLiteral("8"), dark);
    QCOMPARE(eight.ops(), blank.ops());
    QCOMPARE(eight.image(), blank.image());
}

QTEST_GUILESS_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
