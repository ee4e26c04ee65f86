#include "readout/autosetup.h"
#include "readout/channelreader.h"
#include "readout/headerbook.h"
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
    // Channels that walk a line's fields together, and one after a prefix.
    channels.resize(7);
    channels[4].Field = 3;
    channels[5].Field = 2;
    channels[5].Separator = FieldSeparator::Tab;
    channels[6].Field = 2;
    channels[6].Prefix = QStringLiteral("$A");
    return channels;
}

// The shapes a line is a header of, by the rule itself: each separator
// that cuts the line, its fields every one a name and none a number.
HeaderShapes ShapesByFields(QByteArrayView line) {
    HeaderShapes shapes{};
    if (line.size() > HeaderBook::MaxLine)
        return shapes;
    const QByteArrayView trimmed = line.trimmed();
    const bool cuts[4] = {line.contains(','), line.contains(';'), line.contains('\t'),
                          trimmed.contains(' ') || trimmed.contains('\t')};
    const bool alone = !cuts[0] && !cuts[1] && !cuts[2] && !cuts[3];
    for (int s = 0; s < 4; ++s) {
        if (!cuts[s] && !(s == 0 && alone))
            continue;
        const auto separator = FieldSeparator(s);
        const std::vector<QByteArrayView> fields = SplitFields(line, separator);
        bool header = !fields.empty() && int(fields.size()) <= HeaderBook::MaxFields;
        for (QByteArrayView field : fields)
            header = header && !ReceivedName(field).isEmpty() &&
                     !ReadValue(field, separator != FieldSeparator::Comma);
        if (header)
            shapes[size_t(s)] = int(fields.size());
    }
    return shapes;
}

} // namespace

// The first byte sets the read size. Both walks over the lines see the same
// lines, none holds an LF or an outer CR or passes the bound, every value
// read is a finite number, and the reader of all channels at once reads
// what each channel reads alone, and a line is a header of the shapes its
// fields make.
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
    const ChannelReader reader(channels);
    std::vector<std::optional<double>> values(channels.size());
    for (qsizetype at = 0; at < input.size(); at += chunk) {
        const QByteArrayView block = input.sliced(at, qMin(chunk, input.size() - at));
        QByteArrayList forward, backward;
        oldest.Feed(block, [&](QByteArrayView line) {
            Check(line.size() <= LineSplitter::MaxLine && !line.contains('\n'));
            Check(line.isEmpty() || (line.front() != '\r' && line.back() != '\r'));
            forward << line.toByteArray();
            reader.Read(line, values);
            for (std::size_t c = 0; c < channels.size(); ++c) {
                const std::optional<double> value = ChannelValue(channels[c], line);
                Check(!value || std::isfinite(*value));
                Check(values[c] == value);
            }
            Check(HeaderFieldCounts(line) == ShapesByFields(line));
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
