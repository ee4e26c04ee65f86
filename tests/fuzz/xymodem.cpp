#include "tests/transfer/memoryfiles.h"
#include "transfer/receiveengine.h"
#include "transfer/sendengine.h"

#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

namespace {

// Whatever the far end sends, an end answers with a bounded step, tells at
// most one ending, and says nothing more once it has ended.
void Play(TransferEngine &engine, QByteArrayView input, uint8_t cut) {
    bool ended = false;
    qint64 now = 0;
    const auto take = [&](const TransferStep &step) {
        if (step.send.size() > 2 * 1029)
            std::abort();
        for (const TransferEvent &event : step.events) {
            const bool ending = event.kind == TransferEvent::Kind::Finished ||
                                event.kind == TransferEvent::Kind::Failed ||
                                event.kind == TransferEvent::Kind::Cancelled;
            if (ended)
                std::abort();
            ended = ending;
        }
        if (ended != !engine.Running())
            std::abort();
    };
    take(engine.Start(now));
    qsizetype at = 0;
    qsizetype step = cut % 13 + 1;
    while (at < input.size()) {
        const qsizetype n = qMin(step, input.size() - at);
        take(engine.Received(input.sliced(at, n), now));
        at += n;
        // Now and then the line goes quiet long enough for a deadline.
        if (quint8(input[at - 1]) % 5 == 0) {
            now = engine.Deadline();
            take(engine.Tick(now));
        }
        step = step % 1031 + 1;
    }
    take(engine.Cancel());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView input(data + 1, qsizetype(size - 1));
    const auto protocol = TransferProtocol(data[0] % 3);
    auto sink = std::make_unique<MemorySink>();
    MemorySink *files = sink.get();
    ReceiveEngine receiver(protocol, std::move(sink));
    Play(receiver, input, data[0]);
    for (const auto &[name, bytes] : files->files) {
        // A file never holds more than one block past what was offered.
        if (bytes.size() > input.size())
            std::abort();
    }
    SendEngine sender(
        protocol,
        std::make_unique<MemorySource>(std::vector<std::pair<QString, QByteArray>>{
            {QStringLiteral("a"), QByteArray(3000, 'a')}, {QStringLiteral("b"), QByteArray()}}));
    Play(sender, input, data[0]);
    return 0;
}
