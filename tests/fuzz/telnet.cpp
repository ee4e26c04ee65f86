#include "platform/core/telnet.h"

#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

// A Telnet stream from the network decodes to the same device bytes and
// commands however it is cut into segments, and device bytes escaped for the
// wire decode back to themselves with no command.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView input(data, qsizetype(size));
    TelnetDecoder whole;
    const TelnetChunk expected = whole.feed(input);

    TelnetDecoder pieces;
    TelnetChunk got;
    qsizetype at = 0;
    size_t step = size ? data[0] % 7 + 1 : 1;
    while (at < input.size()) {
        const qsizetype n = qMin<qsizetype>(qsizetype(step), input.size() - at);
        const TelnetChunk part = pieces.feed(input.sliced(at, n));
        got.payload += part.payload;
        got.events += part.events;
        at += n;
        step = step % 5 + 1;
    }
    if (got.payload != expected.payload || got.events != expected.events)
        std::abort();

    TelnetDecoder round;
    const TelnetChunk back = round.feed(EscapeIac(expected.payload));
    if (back.payload != expected.payload || !back.events.isEmpty())
        std::abort();
    return 0;
}
