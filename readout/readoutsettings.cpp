/*
 * Converts the window's settings to and from the keys of one section of the settings file. Reading
 * starts from a default-constructed ReadoutSettings and replaces what the file gives in usable
 * form; writing produces the same keys from the current values. Channels are stored as a count
 * followed by keys that carry the channel's number, from 1 up. The two directions must stay in
 * step: a key or name changed in one is lost on the next start unless the other follows.
 */
#include "readoutsettings.h"

#include "platform/core/profile.h"
#include "terminal/sidewindowplace.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <utility>

namespace Tarvelink {

namespace {

const QString Section = QStringLiteral("Readout");
// Bounds both the count read and the count written, so a saved section stays within what reading
// accepts.
constexpr int MaxChannels = 64;
constexpr int ValueBufferSize = 256;
// 100 million values of 16 bytes is as much memory as a channel may take.
constexpr int MaxHistoryPoints = 100'000'000;

// Used in both directions: reading looks up the name, writing looks up the value.
constexpr std::array<std::pair<FieldSeparator, const char *>, 4> SeparatorNames{{
    {FieldSeparator::Comma, "Comma"},
    {FieldSeparator::Semicolon, "Semicolon"},
    {FieldSeparator::Tab, "Tab"},
    {FieldSeparator::Spaces, "Spaces"},
}};

class Reader {
public:
    explicit Reader(const QString &path) : m_section(Section, path) {}

    QString text(const QString &key) const { return m_section.text(key, ValueBufferSize); }
    int number(const QString &key, int fallback, int low, int high) const {
        return m_section.number(key, ValueBufferSize, fallback, low, high);
    }
    std::optional<double> real(const QString &key) const {
        bool ok = false;
        const double value = text(key).toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    std::optional<WinColor> color(const QString &key) const {
        bool ok = false;
        const uint value = text(key).toUInt(&ok);
        // A colour has three bytes, so 16777215 is the largest number taken; a larger one counts
        // as missing.
        return ok && value <= 0xFFFFFF ? std::optional<WinColor>(value) : std::nullopt;
    }

    const ProfileSectionReader &section() const { return m_section; }

private:
    ProfileSectionReader m_section;
};

QString Indexed(const char *key, int i) {
    // Indexed("Name", 2) gives "Name2".
    return QLatin1StringView(key) + QString::number(i);
}

QString Real(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString Optional(const std::optional<double> &value) {
    // An unset value is written as empty text, which real() reads back as unset.
    return value ? Real(*value) : QString();
}

QString Optional(const std::optional<WinColor> &value) {
    return value ? QString::number(*value) : QString();
}

ChannelSpec ReadChannel(const Reader &r, int i) {
    ChannelSpec c;
    c.Name = r.text(Indexed("Name", i));
    c.Unit = r.text(Indexed("Unit", i));
    c.Field = r.number(Indexed("Field", i), c.Field, 1, 1000);
    c.Key = r.text(Indexed("Key", i));
    c.Prefix = r.text(Indexed("Prefix", i));
    const QString separator = r.text(Indexed("Separator", i));
    // A name that is not in the table leaves the default separator.
    for (const auto &[value, name] : SeparatorNames)
        if (separator.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            c.Separator = value;
    c.Scale = r.real(Indexed("Scale", i)).value_or(c.Scale);
    c.Offset = r.real(Indexed("Offset", i)).value_or(c.Offset);
    c.Decimals = r.number(Indexed("Decimals", i), c.Decimals, 0, 9);
    c.Digits = r.number(Indexed("Digits", i), c.Digits, 1, 20);
    // No fallback here, unlike the scale: a missing limit or colour stays unset, which is a
    // setting of its own.
    c.Low = r.real(Indexed("Low", i));
    c.High = r.real(Indexed("High", i));
    c.OnColor = r.color(Indexed("OnColor", i));
    c.OffColor = r.color(Indexed("OffColor", i));
    return c;
}

} // namespace

ReadoutSettings ReadReadoutSettings(const QString &path) {
    const Reader r(path);
    ReadoutSettings s;
    s.Geometry = ReadPlaceKeys(r.section());
    const int span = r.number(QStringLiteral("Span"), 10, 1, 100000);
    // The file holds seconds: 60 is compared as 60000 ms. A number that equals none of the spans
    // leaves the default.
    for (ChartSpan candidate : ChartSpans)
        if (SpanMs(candidate) == span * 1000LL)
            s.Span = candidate;
    if (r.text(QStringLiteral("Layout"))
            .compare(QLatin1StringView("Shared"), Qt::CaseInsensitive) == 0)
        s.Layout = ChartLayout::Shared;
    s.HistoryPoints =
        r.number(QStringLiteral("HistoryPoints"), int(s.HistoryPoints), 1, MaxHistoryPoints);
    s.AlarmColor = r.color(QStringLiteral("AlarmColor")).value_or(s.AlarmColor);
    // Without the key the count is 0, and an empty channel list makes the readout set itself up
    // from the lines.
    const int count = r.number(QStringLiteral("Channels"), 0, 0, MaxChannels);
    for (int i = 1; i <= count; ++i)
        s.Channels.push_back(ReadChannel(r, i));
    return s;
}

ProfileSection ReadoutSettingsSection(const ReadoutSettings &s) {
    ProfileSection section{Section, {}};
    AddPlaceKeys(section, s.Geometry);
    auto &keys = section.keys;
    keys.emplace_back(QStringLiteral("Span"), QString::number(SpanMs(s.Span) / 1000));
    keys.emplace_back(QStringLiteral("Layout"), s.Layout == ChartLayout::Shared
                                                    ? QStringLiteral("Shared")
                                                    : QStringLiteral("Lanes"));
    keys.emplace_back(QStringLiteral("HistoryPoints"), QString::number(s.HistoryPoints));
    keys.emplace_back(QStringLiteral("AlarmColor"), QString::number(s.AlarmColor));
    // The count must equal the number of key groups that follow: 70 channels are saved as a count
    // of 64 and the first 64 groups.
    const int count = qMin(int(s.Channels.size()), MaxChannels);
    keys.emplace_back(QStringLiteral("Channels"), QString::number(count));
    // The keys count from 1 and the vector from 0. An unset limit or colour still gets its key,
    // with empty text.
    for (int i = 1; i <= count; ++i) {
        const ChannelSpec &c = s.Channels[i - 1];
        QString separator;
        for (const auto &[value, name] : SeparatorNames)
            if (value == c.Separator)
                separator = QLatin1StringView(name);
        keys.emplace_back(Indexed("Name", i), c.Name);
        keys.emplace_back(Indexed("Unit", i), c.Unit);
        keys.emplace_back(Indexed("Field", i), QString::number(c.Field));
        keys.emplace_back(Indexed("Key", i), c.Key);
        keys.emplace_back(Indexed("Prefix", i), c.Prefix);
        keys.emplace_back(Indexed("Separator", i), separator);
        keys.emplace_back(Indexed("Scale", i), Real(c.Scale));
        keys.emplace_back(Indexed("Offset", i), Real(c.Offset));
        keys.emplace_back(Indexed("Decimals", i), QString::number(c.Decimals));
        keys.emplace_back(Indexed("Digits", i), QString::number(c.Digits));
        keys.emplace_back(Indexed("Low", i), Optional(c.Low));
        keys.emplace_back(Indexed("High", i), Optional(c.High));
        keys.emplace_back(Indexed("OnColor", i), Optional(c.OnColor));
        keys.emplace_back(Indexed("OffColor", i), Optional(c.OffColor));
    }
    return section;
}

} // namespace Tarvelink
