#pragma once

#include "channel.h"
#include "lineparse.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace Tarvelink {

// Sets channels up by itself from the lines while none is defined: two lines
// running of numbers with the same separator and field count give one channel
// per field, showing the decimals the device writes. The first may be the
// cut-off end of a line, which is why one is not enough. The channels are
// named after the last non-numeric line before them when it has as many
// fields, a header; else "Field n".
class AutoSetup {
public:
    // The channels once the line completes a set-up, else none.
    std::optional<ChannelList> Take(QByteArrayView line);

    static constexpr int MaxChannels = 32;

private:
    std::optional<NumberLine> m_previous;
    QByteArray m_header;
};

} // namespace Tarvelink
