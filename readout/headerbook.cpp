#include "headerbook.h"

#include "platform/core/ansi.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tarvelink {

namespace {

constexpr int LineWords = HeaderBook::MaxLine / 64;
using LineBits = std::array<quint64, LineWords>;

// One bit a byte of a line (the first byte lowest): where it cuts the
// fields of a separator, which bytes name (neither a control nor a blank),
// which the ends of a line lose as space (what QByteArrayView::trimmed()
// drops), and the blanks and tabs that make a Spaces line between texts.
struct LineMasks {
    LineBits comma, semicolon, tab, blanks, named, space, inner;
};

using Bytes = unsigned char __attribute__((vector_size(16)));

// Sixteen lanes, each all ones or all zeros, as sixteen bits.
quint64 LaneBits(Bytes lanes) {
#if defined(__SSE2__)
    return quint64(quint32(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes))));
#else
    quint64 bits = 0;
    for (int half = 0; half < 2; ++half) {
        const quint64 x =
            qFromLittleEndian<quint64>(reinterpret_cast<const uchar *>(&lanes) + 8 * half);
        bits |= ((x & 0x8080808080808080ULL) * 0x0002040810204081ULL) >> 56 << (8 * half);
    }
    return bits;
#endif
}

// The masks' bits of sixteen bytes, the first lowest.
struct LaneMasks {
    quint64 comma, semicolon, tab, blanks, named, space, inner;
};

LaneMasks Lanes(Bytes v) {
    const Bytes blank = Bytes(v == ' ');
    const Bytes tab = Bytes(v == '\t');
    // Windows-1252's undefined bytes are controls, its 0xA0 a blank.
    const Bytes named = Bytes(v > 0x20) & Bytes(v != 0x7F) & Bytes(v != 0x81) & Bytes(v != 0x8D) &
                        Bytes(v != 0x8F) & Bytes(v != 0x90) & Bytes(v != 0x9D) & Bytes(v != 0xA0);
    // Tab, LF, VT, FF and CR are 9 to 13.
    return {LaneBits(Bytes(v == ',')),
            LaneBits(Bytes(v == ';')),
            LaneBits(tab),
            LaneBits(blank | tab | Bytes(v == '\r')),
            LaneBits(named),
            LaneBits(blank | Bytes(Bytes(v - 9) <= 4)),
            LaneBits(blank | tab)};
}

// Sixteen bytes at a step and no branch on them: a flood of text makes
// nearly every line a header of some separator. Only the words the line
// covers are written, and only they are read.
LineMasks Masks(QByteArrayView line) {
    LineMasks m;
    const qsizetype size = line.size();
    for (qsizetype word = 0; word * 64 < size; ++word) {
        LaneMasks w{};
        for (int lane = 0; lane < 64 && word * 64 + lane < size; lane += 16) {
            const qsizetype at = word * 64 + lane;
            // A short last step looks at the line's last sixteen bytes and
            // drops the lanes already seen; a line shorter than that is
            // padded with 0, which neither cuts, names nor is space.
            Bytes v{};
            int drop = 0;
            if (size - at >= 16) {
                std::memcpy(&v, line.data() + at, sizeof v);
            } else if (size >= 16) {
                drop = int(16 - (size - at));
                std::memcpy(&v, line.data() + size - 16, sizeof v);
            } else {
                std::memcpy(&v, line.data() + at, size_t(size - at));
            }
            const LaneMasks l = Lanes(v);
            const auto place = [&](quint64 bits) { return bits >> drop << lane; };
            w.comma |= place(l.comma);
            w.semicolon |= place(l.semicolon);
            w.tab |= place(l.tab);
            w.blanks |= place(l.blanks);
            w.named |= place(l.named);
            w.space |= place(l.space);
            w.inner |= place(l.inner);
        }
        const auto at = size_t(word);
        m.comma[at] = w.comma;
        m.semicolon[at] = w.semicolon;
        m.tab[at] = w.tab;
        m.blanks[at] = w.blanks;
        m.named[at] = w.named;
        m.space[at] = w.space;
        m.inner[at] = w.inner;
    }
    return m;
}

// The first bit from on before limit that is set (or clear), else limit.
template <bool Set> qsizetype NextBit(const LineBits &bits, qsizetype from, qsizetype limit) {
    while (from < limit) {
        const auto w = size_t(from >> 6);
        const quint64 word = (Set ? bits[w] : ~bits[w]) & (~quint64(0) << (from & 63));
        if (word != 0)
            return qMin(limit, qsizetype(w << 6) + std::countr_zero(word));
        from = qsizetype(w + 1) << 6;
    }
    return limit;
}

bool AnyBit(const LineBits &bits, qsizetype from, qsizetype to) {
    return NextBit<true>(bits, from, to) < to;
}

// Whether ReadValue() may read a number in text: its first byte but blanks
// begins one. Most fields of text fail here.
bool MayBeNumber(QByteArrayView text) {
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
    }
    return false;
}

bool NamesField(QByteArrayView line, const LineMasks &m, qsizetype from, qsizetype to,
                bool decimalComma) {
    if (!AnyBit(m.named, from, to))
        return false;
    const QByteArrayView field = line.sliced(from, to - from);
    return !(MayBeNumber(field) && ReadValue(field, decimalComma));
}

// The field count of the line cut at every bit of cuts when every field is
// a name, else 0.
int CutFieldCount(QByteArrayView line, const LineMasks &m, const LineBits &cuts,
                  bool decimalComma) {
    const qsizetype size = line.size();
    int fields = 0;
    for (qsizetype from = 0;;) {
        const qsizetype cut = NextBit<true>(cuts, from, size);
        if (++fields > HeaderBook::MaxFields || !NamesField(line, m, from, cut, decimalComma))
            return 0;
        if (cut == size)
            return fields;
        from = cut + 1;
    }
}

// The same for Spaces: the fields are the runs between blanks, tabs and CRs.
int BlankFieldCount(QByteArrayView line, const LineMasks &m) {
    const qsizetype size = line.size();
    int fields = 0;
    for (qsizetype from = NextBit<false>(m.blanks, 0, size); from < size;) {
        const qsizetype end = NextBit<true>(m.blanks, from, size);
        if (++fields > HeaderBook::MaxFields || !NamesField(line, m, from, end, true))
            return 0;
        from = NextBit<false>(m.blanks, end, size);
    }
    return fields;
}

// A blank or tab with text on both sides.
bool CutAtBlanks(qsizetype size, const LineMasks &m) {
    const qsizetype inner = NextBit<true>(m.inner, NextBit<false>(m.space, 0, size), size);
    return inner < size && NextBit<false>(m.space, inner, size) < size;
}

// Where the line of a separator and field count (1 to MaxFields) is kept.
std::size_t Slot(FieldSeparator separator, int fields) {
    return std::size_t(int(separator) * HeaderBook::MaxFields + fields - 1);
}

// resize(0) keeps the buffer for the next header of the same shape.
void Keep(QByteArray &kept, QByteArrayView line) {
    kept.resize(0);
    kept.append(line.data(), line.size());
}

} // namespace

HeaderShapes HeaderFieldCounts(QByteArrayView line) {
    const qsizetype size = line.size();
    if (size > HeaderBook::MaxLine)
        return {};
    const LineMasks m = Masks(line);
    const bool cut[3] = {AnyBit(m.comma, 0, size), AnyBit(m.semicolon, 0, size),
                         AnyBit(m.tab, 0, size)};
    const bool spaces = CutAtBlanks(size, m);
    // A line without a separator names the one channel of a line of one
    // number, which reads as a comma line.
    const bool alone = !cut[0] && !cut[1] && !cut[2] && !spaces;
    HeaderShapes shapes{};
    if (cut[0] || alone)
        shapes[0] = CutFieldCount(line, m, m.comma, false);
    if (cut[1])
        shapes[1] = CutFieldCount(line, m, m.semicolon, true);
    if (cut[2])
        shapes[2] = CutFieldCount(line, m, m.tab, true);
    if (spaces)
        shapes[3] = BlankFieldCount(line, m);
    return shapes;
}

QString ReceivedName(QByteArrayView text) {
    QString name = DecodeAnsi(text);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return name.trimmed();
}

void HeaderBook::Take(QByteArrayView line) {
    Shapes none;
    keep(line, none);
}

// Newest first, a flood of text copies a line only for the shapes no newer
// line of the block took.
void HeaderBook::TakeBlock(QByteArrayView block) {
    Shapes newer;
    m_splitter.FeedNewestFirst(block, [&](QByteArrayView line) {
        keep(line, newer);
        return true;
    });
}

void HeaderBook::keep(QByteArrayView line, Shapes &newer) {
    if (line.isEmpty() || line.size() > MaxLine)
        return;
    const HeaderShapes shapes = HeaderFieldCounts(line);
    for (int s = 0; s < 4; ++s) {
        if (shapes[size_t(s)] == 0)
            continue;
        const std::size_t slot = Slot(FieldSeparator(s), shapes[size_t(s)]);
        if (!newer[slot])
            Keep(m_lines[slot], line);
        newer[slot] = true;
    }
}

void HeaderBook::Clear() {
    for (QByteArray &line : m_lines)
        line.clear();
    m_splitter = LineSplitter();
}

std::size_t HeaderBook::size() const {
    return std::size_t(std::count_if(m_lines.begin(), m_lines.end(),
                                     [](const QByteArray &line) { return !line.isEmpty(); }));
}

std::optional<QStringList> HeaderBook::Names(const NumberLine &shape) const {
    if (shape.fields < 1 || shape.fields > MaxFields)
        return std::nullopt;
    const QByteArray &line = m_lines[Slot(shape.separator, shape.fields)];
    if (line.isEmpty())
        return std::nullopt;
    QStringList names;
    FieldWalk walk(line, shape.separator);
    for (QByteArrayView field; walk.Next(field);)
        names << ReceivedName(field);
    return names;
}

} // namespace Tarvelink
