/*
 * Converts the terminal options to and from their section of the settings file, and works out the
 * length of the gap in nanoseconds. Enumerations are stored as names through tables shared by
 * reader and writer, so what TerminalOptionsSection writes, ReadTerminalOptions can match again.
 * An unknown name gives the default instead of an error.
 */
#include "terminaloptions.h"

#include "platform/core/errors.h"
#include "platform/core/linesettings.h"
#include "platform/core/profile.h"

#include <array>
#include <utility>

namespace Tarvelink {

namespace {

const QString Section = QStringLiteral("Tools");

// The names are the file format: after one is changed, files with the old spelling fall back to
// the default, while reordering the enumerators does no harm. N must equal the number of rows,
// since a larger N adds rows with a null name.
template <typename Enum, std::size_t N>
using NameTable = std::array<std::pair<Enum, const char *>, N>;

constexpr NameTable<LineBreakRule, 3> LineBreakNames{{
    {LineBreakRule::Block, "Block"},
    {LineBreakRule::Newline, "Newline"},
    {LineBreakRule::Gap, "Gap"},
}};
constexpr NameTable<SendLineMode, 2> SendModeNames{{
    {SendLineMode::Text, "Text"},
    {SendLineMode::Hex, "Hex"},
}};
constexpr NameTable<LineEnding, 4> LineEndNames{{
    {LineEnding::None, "None"},
    {LineEnding::CR, "CR"},
    {LineEnding::LF, "LF"},
    {LineEnding::CRLF, "CRLF"},
}};

constexpr NameTable<TimeFormat, 3> TimeFormatNames{{
    {TimeFormat::Time, "Time"},
    {TimeFormat::DateTime, "DateTime"},
    {TimeFormat::Delta, "Delta"},
}};
constexpr NameTable<FlowControl, 3> FlowNames{{
    {FlowControl::None, "None"},
    {FlowControl::RtsCts, "RtsCts"},
    {FlowControl::XonXoff, "XonXoff"},
}};
// Indices of the toolbar's data type list.
constexpr NameTable<int, 3> DataTypeNames{{
    {0, "Ascii"},
    {1, "Dec"},
    {2, "Hex"},
}};

constexpr int ValueBufferSize = 64;
constexpr int DeviceBufferSize = 1024;

QString RecentKey(int index) {
    return QStringLiteral("Recent%1").arg(index + 1);
}

constexpr char AutoGap[] = "Auto";

// Ignores case, so "hex" and "HEX" both give SendLineMode::Hex; text that matches no row gives
// fallback.
template <typename Enum, std::size_t N>
Enum ReadName(const ProfileSectionReader &r, const QString &key, const NameTable<Enum, N> &names,
              Enum fallback) {
    const QString text = r.text(key, ValueBufferSize);
    for (const auto &[value, name] : names) {
        if (text.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return value;
    }
    return fallback;
}

// A value without a row, such as a DataType of 3, gives a null string, which matches no name when
// read back.
template <typename Enum, std::size_t N>
QString NameOf(Enum value, const NameTable<Enum, N> &names) {
    for (const auto &[candidate, name] : names) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    return QString();
}

int ReadInt(const ProfileSectionReader &r, const QString &key, int fallback, int low, int high) {
    return r.number(key, ValueBufferSize, fallback, low, high);
}

// Read as an integer with the range 0 to 1, matching the "1" and "0" that Flag writes.
bool ReadBool(const ProfileSectionReader &r, const QString &key, bool fallback) {
    return ReadInt(r, key, fallback ? 1 : 0, 0, 1) == 1;
}

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TerminalOptions ReadTerminalOptions(const QString &path) {
    const ProfileSectionReader r(Section, path);
    const TerminalOptions defaults;
    TerminalOptions s;
    s.Follow = ReadBool(r, QStringLiteral("Follow"), defaults.Follow);
    s.Timestamps = ReadBool(r, QStringLiteral("Timestamps"), defaults.Timestamps);
    s.TimeFormat = ReadName(r, QStringLiteral("TimeFormat"), TimeFormatNames, defaults.TimeFormat);
    s.LineBreak = ReadName(r, QStringLiteral("LineBreak"), LineBreakNames, defaults.LineBreak);
    // GapMs holds either the word Auto or a number, so the key is read twice, as text here and as
    // milliseconds next. Text other than Auto makes GapAuto false, whatever its default.
    s.GapAuto = r.text(QStringLiteral("GapMs"), ValueBufferSize)
                    .compare(QLatin1StringView(AutoGap), Qt::CaseInsensitive) == 0;
    s.GapMs = ReadInt(r, QStringLiteral("GapMs"), defaults.GapMs, 1, 60000);
    s.SendMode = ReadName(r, QStringLiteral("SendMode"), SendModeNames, defaults.SendMode);
    s.LineEnd = ReadName(r, QStringLiteral("LineEnd"), LineEndNames, defaults.LineEnd);
    s.Checksum = checksumKindFromName(r.text(QStringLiteral("Checksum"), ValueBufferSize))
                     .value_or(defaults.Checksum);
    s.Reopen = ReadBool(r, QStringLiteral("Reopen"), defaults.Reopen);
    s.LogLimitMB = ReadInt(r, QStringLiteral("LogLimitMB"), defaults.LogLimitMB, 1, 1 << 20);
    s.InBufferLimit =
        ReadInt(r, QStringLiteral("InBufferLimit"), defaults.InBufferLimit, 4096, 1 << 30);
    s.Flow = ReadName(r, QStringLiteral("Flow"), FlowNames, defaults.Flow);
    s.RememberMode = ReadBool(r, QStringLiteral("RememberMode"), defaults.RememberMode);
    s.DataType = ReadName(r, QStringLiteral("DataType"), DataTypeNames, defaults.DataType);
    s.Resizable = ReadBool(r, QStringLiteral("Resizable"), defaults.Resizable);
    // Empty and repeated devices are dropped and the rest close up: a, an empty entry and b become
    // the list a, b, which is written back as Recent1 and Recent2.
    for (int i = 0; i < RecentCount; ++i) {
        const QString device = r.text(RecentKey(i), DeviceBufferSize);
        if (!device.isEmpty() && !s.Recent.contains(device))
            s.Recent.append(device);
    }
    s.Protocol = ProtocolFromKey(r.text(QStringLiteral("Protocol"), ValueBufferSize))
                     .value_or(defaults.Protocol);
    return s;
}

qint64 LineGapNs(const TerminalOptions &options, const QString &lineSettings) {
    // Line settings that cannot be parsed raise Error; the empty handler lets control fall through
    // to the fixed gap, so the caller gets a usable length either way.
    if (options.GapAuto) {
        try {
            return SilentIntervalNs(ParseLineSettings(lineSettings));
        } catch (const Error &) {
        }
    }
    // Widened before multiplying, because the longest gap read from the file, 60000 ms, is
    // 60000000000 ns and exceeds a 32-bit int.
    return qint64(options.GapMs) * 1000000;
}

// While GapAuto is set, Auto takes the place of the number, so the milliseconds are not kept for
// the next run.
ProfileSection TerminalOptionsSection(const TerminalOptions &s) {
    ProfileSection section{
        Section,
        {
            {QStringLiteral("Follow"), Flag(s.Follow)},
            {QStringLiteral("Timestamps"), Flag(s.Timestamps)},
            {QStringLiteral("TimeFormat"), NameOf(s.TimeFormat, TimeFormatNames)},
            {QStringLiteral("LineBreak"), NameOf(s.LineBreak, LineBreakNames)},
            {QStringLiteral("GapMs"),
             s.GapAuto ? QString::fromLatin1(AutoGap) : QString::number(s.GapMs)},
            {QStringLiteral("SendMode"), NameOf(s.SendMode, SendModeNames)},
            {QStringLiteral("LineEnd"), NameOf(s.LineEnd, LineEndNames)},
            {QStringLiteral("Checksum"), checksumName(s.Checksum)},
            {QStringLiteral("Reopen"), Flag(s.Reopen)},
            {QStringLiteral("LogLimitMB"), QString::number(s.LogLimitMB)},
            {QStringLiteral("InBufferLimit"), QString::number(s.InBufferLimit)},
            {QStringLiteral("Flow"), NameOf(s.Flow, FlowNames)},
            {QStringLiteral("RememberMode"), Flag(s.RememberMode)},
            {QStringLiteral("DataType"), NameOf(s.DataType, DataTypeNames)},
            {QStringLiteral("Protocol"), ProtocolKey(s.Protocol)},
            {QStringLiteral("Resizable"), Flag(s.Resizable)},
        }};
    // Stops at RecentCount because the reader asks for no key beyond it; a shorter list adds just
    // the keys it fills.
    for (int i = 0; i < s.Recent.size() && i < RecentCount; ++i)
        section.keys.emplace_back(RecentKey(i), s.Recent[i]);
    return section;
}

} // namespace Tarvelink
