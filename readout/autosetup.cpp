#include "autosetup.h"

#include "platform/core/ansi.h"

namespace Tarvelink {

namespace {

// Names from a header line, when it has the fields' count and none of them
// reads as a number; control characters are left out.
std::optional<QStringList> HeaderNames(QByteArrayView header, const NumberLine &numbers) {
    if (header.isEmpty())
        return std::nullopt;
    const std::vector<QByteArrayView> fields = SplitFields(header, numbers.separator);
    if (int(fields.size()) != numbers.fields)
        return std::nullopt;
    QStringList names;
    for (QByteArrayView field : fields) {
        QString name = DecodeAnsi(field);
        // A name goes into the settings file and onto the window; a device's
        // line breaks or escapes inside it belong in neither.
        name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        name = name.trimmed();
        if (name.isEmpty() || ReadValue(field, numbers.separator != FieldSeparator::Comma))
            return std::nullopt;
        names << name;
    }
    return names;
}

// The digits after the point as the device writes them, so a display shows
// what came.
int DecimalsOf(QByteArrayView field) {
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
        m_previous.reset();
        if (!line.trimmed().isEmpty() && line.size() <= 1024)
            m_header = line.toByteArray();
        return std::nullopt;
    }
    if (numbers->fields > MaxChannels || m_previous != numbers) {
        m_previous = numbers;
        return std::nullopt;
    }
    const std::optional<QStringList> names = HeaderNames(m_header, *numbers);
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
