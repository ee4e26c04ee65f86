#include "readout/autosetup.h"
#include "readout/lineparse.h"
#include "readout/linesplitter.h"
#include "readout/readout.h"

#include <QByteArrayList>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Tarvelink;

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

ChannelList Channels() {
    ChannelList channels(4);
    channels[1].Field = 3;
    channels[1].Separator = FieldSeparator::Spaces;
    channels[2].Key = QStringLiteral("t");
    channels[3].Field = 2;
    channels[3].Separator = FieldSeparator::Semicolon;
    channels[3].Scale = 1e300;
    return channels;
}

} // namespace

// The first byte sets the read size. Both walks over the lines see the same
// lines, none holds an LF or an outer CR or passes the bound, and every
// value read is a finite number.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype chunk = qsizetype(data[0]) + 1;
    const QByteArrayView input(data + 1, qsizetype(size - 1));
    LineSplitter oldest, newest;
    Readout readout(Channels());
    Readout zeroSetUp({});
    AutoSetup setup;
    const ChannelList channels = Channels();
    for (qsizetype at = 0; at < input.size(); at += chunk) {
        const QByteArrayView block = input.sliced(at, qMin(chunk, input.size() - at));
        QByteArrayList forward, backward;
        oldest.Feed(block, [&](QByteArrayView line) {
            Check(line.size() <= LineSplitter::MaxLine && !line.contains('\n'));
            Check(line.isEmpty() || (line.front() != '\r' && line.back() != '\r'));
            forward << line.toByteArray();
            for (const ChannelSpec &channel : channels)
                if (const std::optional<double> value = ChannelValue(channel, line))
                    Check(std::isfinite(*value));
            if (const std::optional<ChannelList> found = setup.Take(line))
                Check(!found->empty() && int(found->size()) <= AutoSetup::MaxChannels);
            return true;
        });
        newest.FeedNewestFirst(block, [&](QByteArrayView line) {
            backward.prepend(line.toByteArray());
            return true;
        });
        Check(forward == backward);
        Check(oldest.pending() <= LineSplitter::MaxLine);
        const QByteArray bytes = block.toByteArray();
        readout.TakeBlock(bytes);
        zeroSetUp.TakeBlock(bytes);
        for (const std::optional<double> &value : readout.values())
            Check(!value || std::isfinite(*value));
    }
    return 0;
}
