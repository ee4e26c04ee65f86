/*
 * Translates between the profile section named by Section and a ToolSettings. Each value is
 * fetched as text, then matched against a name table or parsed as a number within bounds; whatever
 * fails its test gives the default of a freshly built ToolSettings, so bad content raises no error
 * here. Writing goes through the same name tables, which keeps the written words readable at the
 * next start.
 */
#include "toolsettings.h"

#include "profile.h"

#include <array>
#include <utility>

namespace Tarvelink {

namespace {

const QString Section = QStringLiteral("Tools");

template <typename Enum, std::size_t N>
using NameTable = std::array<std::pair<Enum, const char *>, N>;

// Names are written as spelled here and matched in any case on reading. Changing one makes files
// that hold the old word fall back to the default.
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

QString Read(const QString &key, const QString &path) {
    return GetPrivateProfileString(Section, key, QString(), 64, path);
}

template <typename Enum, std::size_t N>
Enum ReadName(const QString &key, const NameTable<Enum, N> &names, Enum fallback,
              const QString &path) {
    const QString text = Read(key, path);
    for (const auto &[value, name] : names) {
        if (text.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return value;
    }
    // A missing key arrives as an empty text, which equals no name in the tables.
    return fallback;
}

template <typename Enum, std::size_t N>
QString NameOf(Enum value, const NameTable<Enum, N> &names) {
    for (const auto &[candidate, name] : names) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    // Reached for a value that is not in the table; ReadName takes the empty text as the default.
    return QString();
}

// The whole text must be a number from low to high. Out of range means fallback, not the nearest
// bound: GapMs=70000 gives 20, not 60000, and "50ms" gives 20 as well because toInt rejects it.
int ReadInt(const QString &key, int fallback, int low, int high, const QString &path) {
    bool ok = false;
    const int value = Read(key, path).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

// Just 0 and 1 are accepted; 2 or "true" leaves the fallback in force.
bool ReadBool(const QString &key, bool fallback, const QString &path) {
    return ReadInt(key, fallback ? 1 : 0, 0, 1, path) == 1;
}

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

ToolSettings ReadToolSettings(const QString &path) {
    const ToolSettings defaults;
    ToolSettings s;
    s.Follow = ReadBool(QStringLiteral("Follow"), defaults.Follow, path);
    s.Timestamps = ReadBool(QStringLiteral("Timestamps"), defaults.Timestamps, path);
    s.LineBreak = ReadName(QStringLiteral("LineBreak"), LineBreakNames, defaults.LineBreak, path);
    s.GapMs = ReadInt(QStringLiteral("GapMs"), defaults.GapMs, 1, 60000, path);
    s.SendMode = ReadName(QStringLiteral("SendMode"), SendModeNames, defaults.SendMode, path);
    s.LineEnd = ReadName(QStringLiteral("LineEnd"), LineEndNames, defaults.LineEnd, path);
    s.Reopen = ReadBool(QStringLiteral("Reopen"), defaults.Reopen, path);
    s.LogLimitMB = ReadInt(QStringLiteral("LogLimitMB"), defaults.LogLimitMB, 1, 1 << 20, path);
    s.InBufferLimit =
        ReadInt(QStringLiteral("InBufferLimit"), defaults.InBufferLimit, 4096, 1 << 30, path);
    return s;
}

ProfileSection ToolSettingsSection(const ToolSettings &s) {
    return {Section,
            {
                {QStringLiteral("Follow"), Flag(s.Follow)},
                {QStringLiteral("Timestamps"), Flag(s.Timestamps)},
                {QStringLiteral("LineBreak"), NameOf(s.LineBreak, LineBreakNames)},
                {QStringLiteral("GapMs"), QString::number(s.GapMs)},
                {QStringLiteral("SendMode"), NameOf(s.SendMode, SendModeNames)},
                {QStringLiteral("LineEnd"), NameOf(s.LineEnd, LineEndNames)},
                {QStringLiteral("Reopen"), Flag(s.Reopen)},
                {QStringLiteral("LogLimitMB"), QString::number(s.LogLimitMB)},
                {QStringLiteral("InBufferLimit"), QString::number(s.InBufferLimit)},
            }};
}

} // namespace Tarvelink
