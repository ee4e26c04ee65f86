#include "platform/core/telnet.h"

#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

namespace {

// The output queue of the Telnet client and the most it reads at once: the
// room left under this bound.
constexpr qsizetype QueueBound = 64;

using State = TelnetOptions::State;

State Before(const TelnetOptions &options, quint8 command, quint8 option) {
    return command == Telnet::Will || command == Telnet::Wont ? options.remote(option)
                                                              : options.local(option);
}

bool InForce(quint8 command, State state) {
    switch (command) {
    case Telnet::Will:
    case Telnet::Do:
        return state == State::Yes;
    case Telnet::Wont:
    case Telnet::Dont:
        return state == State::No;
    default:
        return false;
    }
}

} // namespace

// A server's stream of any bytes, read the way the client reads it: never
// more than the room its reply queue has left, the queue draining by some
// amount between reads. Each request gets at most one command back, none
// when it asks for the state already in force, so the replies to a read
// never exceed what was read and the queue never passes its bound by more
// than a command cut between two reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView stream(data + 1, qsizetype(size - 1));
    TelnetOptions options({Telnet::Binary, Telnet::SuppressGoAhead, Telnet::ComPortOption},
                          {Telnet::Binary, Telnet::SuppressGoAhead});
    qsizetype queued = (data[0] & 1) ? options.offer().size() : 0;
    TelnetDecoder decoder;
    qsizetype at = 0;
    quint8 drain = data[0];
    while (at < stream.size()) {
        const qsizetype room = QueueBound - queued;
        if (room <= 0) {
            drain = quint8(drain * 31 + 7);
            queued -= qMin<qsizetype>(queued, drain % 16 + 1);
            continue;
        }
        const qsizetype n = qMin(room, stream.size() - at);
        const TelnetChunk chunk = decoder.feed(stream.sliced(at, n));
        at += n;
        for (const TelnetEvent &event : chunk.events) {
            const State before = Before(options, event.command, event.option);
            const QByteArray reply = options.answer(event.command, event.option);
            if (reply.size() > 3 || (!reply.isEmpty() && InForce(event.command, before)))
                std::abort();
            queued += reply.size();
        }
        if (queued > QueueBound + 2)
            std::abort();
        drain = quint8(drain * 17 + 3);
        queued -= qMin<qsizetype>(queued, drain % 8);
    }
    return 0;
}
