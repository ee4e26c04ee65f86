#pragma once

#include "channel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace Tarvelink {

// Every channel's value from one line at a time, each as ChannelValue gives
// it; but the channels that read fields after the same prefix and separator
// walk the line's fields once together, and the text of keys and prefixes
// is made once, not once a line.
class ChannelReader {
public:
    explicit ChannelReader(const ChannelList &channels = {});

    // values[i] becomes channel i's value from line, or none; values has
    // one place a channel. Returns whether any channel has a value.
    bool Read(QByteArrayView line, std::vector<std::optional<double>> &values) const;

private:
    struct Reading {
        std::size_t channel;
        int field;
    };
    // The channels reading fields after one prefix, by field.
    struct Walk {
        QByteArray prefix;
        FieldSeparator separator;
        std::vector<Reading> readings;
    };
    struct Keyed {
        std::size_t channel;
        QByteArray prefix;
        QByteArray key;
    };
    void ReadFields(const Walk &walk, QByteArrayView line,
                    std::vector<std::optional<double>> &values) const;

    ChannelList m_channels;
    std::vector<Walk> m_walks;
    std::vector<Keyed> m_keyed;
};

} // namespace Tarvelink
