#pragma once

#include "log/logmodel.h"

#include <QByteArrayView>

namespace Tarvelink {

// A log line given as the text it shows: "Received: " or "Sending: " and
// the rest as Ascii bytes, as a block of text logged in Ascii would give it.
inline void AppendShown(LogModel &log, QByteArrayView text, qint64 time = 0) {
    constexpr QByteArrayView Received("Received: ");
    constexpr QByteArrayView Sent("Sending: ");
    const bool sent = text.startsWith(Sent);
    const QByteArrayView prefix = sent ? Sent : Received;
    if (text.startsWith(prefix))
        text = text.sliced(prefix.size());
    log.append(sent, DataTypeAscii, text, time);
}

} // namespace Tarvelink
