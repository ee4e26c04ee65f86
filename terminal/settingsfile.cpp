/*
 * Finds, creates and rewrites the settings file, and converts values to and from their quoted
 * form. Both write functions end in one ReplaceFile call, whose callback merges the given sections
 * into the old content. QuoteValue and UnquoteValue must change together, or values already stored
 * would read back differently.
 */
#include "settingsfile.h"

#include "platform/core/ansi.h"
#include "platform/core/profile.h"
#include "terminal.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace Tarvelink {

QString SettingsFilePath(const QString &exeFolder, const QString &exeFileName) {
    QString path = exeFolder;
    if (!path.endsWith(u'/'))
        path += u'/';
    // Only the last suffix is dropped, so a program named tool.v2.exe gets tool.v2.ini.
    return path + QFileInfo(exeFileName).completeBaseName() + QStringLiteral(".ini");
}

namespace {

std::optional<QChar> Unescaped(QChar c) {
    switch (c.unicode()) {
    case u'\\':
        return QChar(u'\\');
    case u'r':
        return QChar(u'\r');
    case u'n':
        return QChar(u'\n');
    case u'0':
        return QChar(0);
    default:
        // Tells UnquoteValue to keep the backslash as an ordinary character.
        return std::nullopt;
    }
}

} // namespace

FileWrite WriteProfileKeys(const QString &section,
                           const std::vector<std::pair<QString, QString>> &keys,
                           const QString &path) {
    return WriteProfileSections({{section, keys}}, path);
}

FileWrite WriteProfileSections(const std::vector<ProfileSection> &sections, const QString &path) {
    return ReplaceFile(path, MaxProfileFileSize, [&](const std::optional<QByteArray> &old) {
        // With no old file the merge starts from empty text, so the new file holds just these
        // sections.
        const QString content = old ? DecodeAnsi(*old) : QString();
        return std::optional(EncodeAnsi(WithProfileSections(content, sections)));
    });
}

bool CreateFromDefaults(const QString &path, const QString &defaults) {
    // exists() follows links and is false for a dangling one, so the link itself is tested as
    // well.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink() || !QFile::copy(defaults, path))
        return false;
    // A copy of a compiled-in file comes read-only.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther);
}

QString QuoteValue(const QString &value) {
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted += u'"';
    // A quote inside the value is not escaped, since UnquoteValue strips just the outermost pair:
    // a"b is stored as "a"b" and comes back whole.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            quoted += QLatin1StringView("\\\\");
            break;
        case u'\r':
            quoted += QLatin1StringView("\\r");
            break;
        case u'\n':
            quoted += QLatin1StringView("\\n");
            break;
        case 0:
            quoted += QLatin1StringView("\\0");
            break;
        default:
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

// A value cut at the reader's buffer has lost its closing quote; it reads as
// the part that is left, without a quote added at either end.
QString UnquoteValue(const QString &value) {
    if (!value.startsWith(u'"'))
        return value;
    // The opening quote goes first, so a value that is a single quote leaves an empty body and is
    // not counted as its own closing quote.
    QStringView body = QStringView(value).sliced(1);
    if (body.endsWith(u'"'))
        body.chop(1);
    QString text;
    text.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == u'\\' && i + 1 < body.size()) {
            if (const std::optional<QChar> c = Unescaped(body[i + 1])) {
                text += *c;
                // Skips the escaped character, so that a stored \\n reads as a backslash and an n,
                // not as a backslash and a line feed.
                ++i;
                continue;
            }
        }
        text += body[i];
    }
    return text;
}

} // namespace Tarvelink
