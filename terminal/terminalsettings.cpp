/*
 * Turns the keys of one profile section into a TerminalSettings and back into a section ready for
 * saving. Reading fetches the six texts first and converts them afterwards, in field order and
 * straight into the caller's struct. The two directions are tied only by the section and key
 * names, so a name changed in one must change in the other.
 */
#include "terminalsettings.h"

#include "platform/core/numeric.h"
#include "platform/core/profile.h"

namespace Tarvelink {

namespace {

const QString Section = QStringLiteral("Setting");

QString ReadKey(const QString &key, int bufferSize, const QString &path) {
    return GetPrivateProfileString(Section, key, QString(), bufferSize, path);
}

qint32 ReadWholeNumber(const QString &text) {
    return ToInt32(ReadLeadingNumber(text));
}

} // namespace

void ReadTerminalSettings(const QString &path, TerminalSettings &settings) {
    const QString port = ReadKey(QStringLiteral("Port"), 3, path);
    const QString bordRate = ReadKey(QStringLiteral("BordRate"), 20, path);
    const QString sendStr = ReadKey(QStringLiteral("SendStr"), 1024, path);
    const QString autoClear = ReadKey(QStringLiteral("AutoClear"), 10, path);
    const QString clearLines = ReadKey(QStringLiteral("ClearLines"), 10, path);
    const QString lineBytes = ReadKey(QStringLiteral("LineBytes"), 10, path);

    // Texts and numbers are stored in turn: if AutoClear's number is too large, Port, BordRate and
    // SendStr are already replaced while AutoClear, ClearLines and LineBytes keep their former
    // values.
    settings.Port = ReadWholeNumber(port);
    settings.BordRate = bordRate;
    settings.SendStr = sendStr;
    settings.AutoClear = ReadWholeNumber(autoClear);
    settings.ClearLines = ReadWholeNumber(clearLines);
    if (settings.ClearLines <= 0)
        settings.ClearLines = 1;
    settings.LineBytes = ReadWholeNumber(lineBytes);
}

ProfileSection TerminalSettingsSection(const TerminalSettings &settings) {
    return {Section,
            {
                {QStringLiteral("Port"), QString::number(settings.Port)},
                {QStringLiteral("BordRate"), settings.BordRate},
                {QStringLiteral("SendStr"), settings.SendStr},
                {QStringLiteral("AutoClear"), QString::number(settings.AutoClear)},
                {QStringLiteral("ClearLines"), QString::number(settings.ClearLines)},
                {QStringLiteral("LineBytes"), QString::number(settings.LineBytes)},
            }};
}

} // namespace Tarvelink
