#include "headerbook.h"

#include "platform/core/ansi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Tarvelink {

namespace {

// What a byte is to a header: bits 0-3 the separators (in FieldSeparator
// order) whose field it gives a name, that is a character that is neither
// a control nor a blank; then the cuts it makes, and whether the ends of a
// line lose it as space and whether it shows Spaces as a separator.
enum ByteRole : quint16 {
    Names = 0xF,
    CutsComma = 1 << 4,
    CutsSemicolon = 1 << 5,
    CutsTab = 1 << 6,
    CutsBlanks = 1 << 7, // a blank of a Spaces line: blank, tab or CR
    EndSpace = 1 << 8,   // what QByteArrayView::trimmed() drops
    InnerBlank = 1 << 9, // a blank or tab between texts makes a Spaces line
};

constexpr quint16 Unusual = CutsComma | CutsSemicolon | CutsTab | CutsBlanks | EndSpace;

std::array<quint16, 256> ByteRoles() {
    std::array<quint16, 256> roles{};
    for (int b = 0; b < 256; ++b) {
        const QChar c = AnsiToChar(quint8(b));
        quint16 role = c.category() != QChar::Other_Control && !c.isSpace() ? Names : 0;
        // A cut names nothing of the fields it cuts; a comma is a name in a
        // field of semicolons.
        if (b == ',')
            role = (role & ~1) | CutsComma;
        if (b == ';')
            role = (role & ~2) | CutsSemicolon;
        if (b == '\t')
            role |= CutsTab | CutsBlanks | InnerBlank;
        if (b == ' ')
            role |= CutsBlanks | InnerBlank;
        if (b == '\r')
            role |= CutsBlanks;
        if (b == ' ' || (b >= '\t' && b <= '\r'))
            role |= EndSpace;
        roles[size_t(b)] = role;
    }
    return roles;
}

const std::array<quint16, 256> Roles = ByteRoles();

bool HasName(QByteArrayView text) {
    return std::any_of(text.begin(), text.end(),
                       [](char b) { return (Roles[quint8(b)] & Names) == Names; });
}

// Where the first byte from at on lies that is not plain, that is one of
// Unusual, else the size. Sixteen bytes are looked at in one step: text
// has few such bytes.
qsizetype NextUnusual(QByteArrayView line, qsizetype at) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    const qsizetype size = line.size();
    for (; at + 16 <= size; at += 16) {
        Bytes v;
        std::memcpy(&v, line.data() + at, sizeof v);
        // Tab, LF, VT, FF and CR are 9 to 13.
        const Bytes hit = (v == ',') | (v == ';') | (v == ' ') | (Bytes(v - 9) <= 4);
        std::array<quint64, 2> halves;
        std::memcpy(halves.data(), &hit, sizeof hit);
        for (int h = 0; h < 2; ++h)
            if (halves[size_t(h)] != 0)
                return at + 8 * h +
                       (std::endian::native == std::endian::little
                            ? std::countr_zero(halves[size_t(h)])
                            : std::countl_zero(halves[size_t(h)])) /
                           8;
    }
    while (at < size && !(Roles[quint8(line[at])] & Unusual))
        ++at;
    return at;
}

// The walk of one separator's fields: where the field under way starts
// (-1 between the fields of Spaces), the fields so far, whether every one
// was a name.
struct FieldCount {
    qsizetype start = 0;
    int fields = 0;
    bool header = true;
};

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

void EndField(FieldCount &walk, QByteArrayView line, qsizetype end, FieldSeparator separator,
              quint16 &named) {
    const quint16 bit = quint16(1) << int(separator);
    if (walk.header) {
        const QByteArrayView field = line.sliced(walk.start, end - walk.start);
        walk.header = ++walk.fields <= HeaderBook::MaxFields && (named & bit) &&
                      !(MayBeNumber(field) && ReadValue(field, separator != FieldSeparator::Comma));
    }
    named &= quint16(~bit);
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

// One pass over the bytes walks the fields of all four separators: a flood
// of text makes nearly every line a header of some of them.
HeaderShapes HeaderFieldCounts(QByteArrayView line) {
    std::array<FieldCount, 4> walks;
    FieldCount &blanks = walks[int(FieldSeparator::Spaces)];
    blanks.start = -1;
    bool cut[3] = {false, false, false};
    quint16 named = 0;
    qsizetype lastText = -1, innerBlank = -1;
    const qsizetype size = line.size();
    for (qsizetype i = 0;; ++i) {
        const qsizetype plain = i;
        i = NextUnusual(line, i);
        // Plain bytes lie in the field under way of every separator.
        if (i > plain) {
            if (named != Names && HasName(line.sliced(plain, i - plain)))
                named = Names;
            lastText = i - 1;
            if (blanks.start < 0)
                blanks.start = plain;
        }
        if (i == size)
            break;
        const quint16 role = Roles[quint8(line[i])];
        named |= role & Names;
        for (int s = 0; s < 3; ++s) {
            if (role & (CutsComma << s)) {
                cut[s] = true;
                EndField(walks[s], line, i, FieldSeparator(s), named);
                walks[s].start = i + 1;
            }
        }
        if (role & CutsBlanks) {
            if (blanks.start >= 0) {
                EndField(blanks, line, i, FieldSeparator::Spaces, named);
                blanks.start = -1;
            }
        } else if (blanks.start < 0) {
            blanks.start = i;
        }
        if (!(role & EndSpace))
            lastText = i;
        else if ((role & InnerBlank) && lastText >= 0 && innerBlank < 0)
            innerBlank = i;
    }
    for (int s = 0; s < 3; ++s)
        EndField(walks[s], line, size, FieldSeparator(s), named);
    if (blanks.start >= 0)
        EndField(blanks, line, size, FieldSeparator::Spaces, named);
    const bool spaces = innerBlank >= 0 && lastText > innerBlank;
    // A line without a separator names the one channel of a line of one
    // number, which reads as a comma line.
    const bool alone = !cut[0] && !cut[1] && !cut[2] && !spaces;
    const bool counts[4] = {cut[0] || alone, cut[1], cut[2], spaces};
    HeaderShapes shapes{};
    for (int s = 0; s < 4; ++s)
        if (counts[s] && walks[size_t(s)].header && walks[size_t(s)].fields > 0)
            shapes[size_t(s)] = walks[size_t(s)].fields;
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
