/*
 * Proposes a channel list from two like number lines in a row: each line is parsed to its
 * separator and field count, held against the one before, and on a match turned into named
 * channels.
 */
#include "autosetup.h"

namespace Tarvelink {

namespace {

// The digits after the point as the device writes them, so a display shows
// what came.
int DecimalsOf(QByteArrayView field) {
    // A missing mark gives -1, so the later mark wins: in "1,234.50" the point at 5 beats the
    // comma at 1, giving 2 decimals.
    const qsizetype point = qMax(field.indexOf('.'), field.indexOf(','));
    if (point < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = point + 1; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        ++decimals;
    return qMin(decimals, 6);
}

} // namespace

std::optional<ChannelList> AutoSetup::Take(QByteArrayView line) {
    const std::optional<NumberLine> numbers = ReadNumberLine(line);
    if (!numbers) {
        // A line of no numbers breaks the run, so number lines on either side of it do not pair
        // up.
        m_previous.reset();
        if (!m_known)
            m_headers.Take(line);
        return std::nullopt;
    }
    if (numbers->fields > MaxChannels || m_previous != numbers) {
        m_previous = numbers;
        return std::nullopt;
    }
    const std::optional<QStringList> names = (m_known ? *m_known : m_headers).Names(*numbers);
    const std::vector<QByteArrayView> fields = SplitFields(line, numbers->separator);
    ChannelList channels;
    for (int i = 0; i < numbers->fields; ++i) {
        ChannelSpec channel;
        channel.Name = names ? names->at(i) : QStringLiteral("Field %1").arg(i + 1);
        channel.Field = i + 1;
        channel.Separator = numbers->separator;
        channel.Decimals = DecimalsOf(fields[i]);
        channels.push_back(channel);
    }
    m_previous.reset();
    return channels;
}

} // namespace Tarvelink
