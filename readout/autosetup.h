#pragma once

#include "channel.h"
#include "headerbook.h"
#include "lineparse.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace Tarvelink {

// Sets channels up by itself from the lines while none is defined: two lines
// running of numbers with the same separator and field count give one channel
// per field, showing the decimals the device writes. The first may be the
// cut-off end of a line, which is why one is not enough. The channels are
// named after the last header of their separator and field count, else
// "Field n". The headers are those of its own lines, or of a book kept
// elsewhere that sees every line.
class AutoSetup {
public:
    // The channels once the line completes a set-up, else none.
    std::optional<ChannelList> Take(QByteArrayView line);
    // A book fed with the same lines and more, or none.
    void setHeaders(const HeaderBook *headers) { m_known = headers; }

    static constexpr int MaxChannels = HeaderBook::MaxFields;

private:
    std::optional<NumberLine> m_previous;
    HeaderBook m_headers;
    const HeaderBook *m_known = nullptr;
};

} // namespace Tarvelink
