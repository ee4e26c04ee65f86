#pragma once

#include "lineparse.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <array>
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
    void Clear();
    // The names of the last header of that shape.
    std::optional<QStringList> Names(const NumberLine &shape) const;
    std::size_t size() const;

private:
    // The line kept for each separator and field count, empty for none.
    std::array<QByteArray, 4 * MaxFields> m_lines;
};

// A name as the device wrote it, blanks at the ends and every control
// character dropped, so received text never spreads over lines.
QString ReceivedName(QByteArrayView text);

} // namespace Tarvelink
