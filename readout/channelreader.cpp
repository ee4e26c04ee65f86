/*
 * Sorts the channels at construction into walks, shared by those reading fields after the same
 * prefix and separator, and single key lookups. Each line then clears the results, runs the walks
 * whose prefix it has, and looks up the keys. Results go to the channel's index in the original
 * list, so the grouping never shows outside.
 */
#include "channelreader.h"

#include "lineparse.h"
#include "platform/core/ansi.h"

#include <algorithm>

namespace Tarvelink {

ChannelReader::ChannelReader(const ChannelList &channels) : m_channels(channels) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const ChannelSpec &channel = channels[i];
        const QByteArray prefix = EncodeAnsi(channel.Prefix);
        if (!channel.Key.isEmpty()) {
            m_keyed.push_back({i, prefix, EncodeAnsi(channel.Key)});
            continue;
        }
        // A field before the first is no field of any line.
        if (channel.Field < 1)
            continue;
        auto walk = std::find_if(m_walks.begin(), m_walks.end(), [&](const Walk &w) {
            return w.prefix == prefix && w.separator == channel.Separator;
        });
        if (walk == m_walks.end())
            walk = m_walks.insert(m_walks.end(), {prefix, channel.Separator, {}});
        walk->readings.push_back({i, channel.Field});
    }
    // ReadFields only moves forward, so readings must ascend by field. Channels asking for fields
    // 3, 1, 3 become 1, 3, 3: field 1 is parsed, 2 skipped, 3 parsed once for both.
    for (Walk &walk : m_walks)
        std::stable_sort(walk.readings.begin(), walk.readings.end(),
                         [](const Reading &a, const Reading &b) { return a.field < b.field; });
}

void ChannelReader::ReadFields(const Walk &walk, QByteArrayView line,
                               std::vector<std::optional<double>> &values) const {
    FieldWalk fields(line.sliced(walk.prefix.size()), walk.separator);
    // A comma can be a decimal mark only where it does not already part the fields.
    const bool decimalComma = walk.separator != FieldSeparator::Comma;
    std::size_t next = 0;
    QByteArrayView skipped;
    std::optional<double> raw;
    for (int n = 1; next < walk.readings.size(); ++n) {
        if (walk.readings[next].field != n) {
            // When the line runs out of fields, the channels left keep the empty value Read gave
            // them.
            if (!fields.Next(skipped))
                return;
            continue;
        }
        if (!fields.NextValue(raw, decimalComma))
            return;
        for (; next < walk.readings.size() && walk.readings[next].field == n; ++next) {
            const std::size_t channel = walk.readings[next].channel;
            values[channel] = ScaledValue(m_channels[channel], raw);
        }
    }
}

bool ChannelReader::Read(QByteArrayView line, std::vector<std::optional<double>> &values) const {
    // Clears what the line before left; fill does not resize, so the caller must have sized values
    // already.
    std::fill(values.begin(), values.end(), std::nullopt);
    for (const Walk &walk : m_walks)
        if (line.startsWith(walk.prefix))
            ReadFields(walk, line, values);
    for (const Keyed &keyed : m_keyed)
        if (line.startsWith(keyed.prefix))
            values[keyed.channel] = ScaledValue(
                m_channels[keyed.channel], KeyValue(line.sliced(keyed.prefix.size()), keyed.key));
    return std::any_of(values.begin(), values.end(),
                       [](const std::optional<double> &value) { return value.has_value(); });
}

} // namespace Tarvelink
