#pragma once

#include "lineparse.h"
#include "linesplitter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <array>
#include <bitset>
#include <optional>

namespace Tarvelink {

// The header lines seen, the last one of each separator and field count: a
// line of names that no number is among ("temp,hum,pres"). A board prints it
// once at boot, long before the window that names its channels is opened.
// At most four separators times MaxFields entries, each of at most MaxLine
// bytes. A flood of text makes nearly every line a header, so a line is
// judged on its bytes and kept as they are; its names are made only when
// asked for.
class HeaderBook {
public:
    static constexpr int MaxFields = 32;
    static constexpr qsizetype MaxLine = 1024;

    void Take(QByteArrayView line);
    // The lines a received block completes, cut however the reads fall: of
    // each shape only the newest is kept.
    void TakeBlock(QByteArrayView block);
    // Forgets the headers and the unfinished line.
    void Clear();
    // The names of the last header of that shape.
    std::optional<QStringList> Names(const NumberLine &shape) const;
    std::size_t size() const;

private:
    using Shapes = std::bitset<4 * MaxFields>;
    // Keeps line for each shape it is a header of but those in newer.
    void keep(QByteArrayView line, Shapes &newer);

    // The line kept for each separator and field count, empty for none.
    std::array<QByteArray, 4 * MaxFields> m_lines;
    LineSplitter m_splitter;
};

// The field count of each separator, in FieldSeparator order, of which the
// line is a header (every field a name and none a number, at most
// MaxFields); 0 where it is none. A separator counts where it cuts the line;
// a line that none cuts is one field of a comma line. A line longer than
// MaxLine is a header of none.
using HeaderShapes = std::array<int, 4>;
HeaderShapes HeaderFieldCounts(QByteArrayView line);

// A name as the device wrote it, blanks at the ends and every control
// character dropped, so received text never spreads over lines.
QString ReceivedName(QByteArrayView text);

} // namespace Tarvelink
