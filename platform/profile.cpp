#include "profile.h"

#include "ansi.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <optional>

namespace Tarvelink {

namespace {

// A settings file is small; anything larger is not one and is not read.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

struct Line {
    QString text;   // without its line ending
    QString ending; // "\r\n", "\n" or empty for an unterminated last line
};

struct Document {
    std::vector<Line> lines;
    QString newline = QStringLiteral("\n");
};

Document Split(const QString &content) {
    Document doc;
    qsizetype start = 0;
    bool styleFound = false;
    while (start < content.size()) {
        const qsizetype lf = content.indexOf(u'\n', start);
        if (lf < 0) {
            doc.lines.push_back({content.mid(start), QString()});
            break;
        }
        const bool crlf = lf > start && content[lf - 1] == u'\r';
        const qsizetype end = crlf ? lf - 1 : lf;
        doc.lines.push_back({content.mid(start, end - start),
                             crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")});
        if (!styleFound) {
            doc.newline = doc.lines.back().ending;
            styleFound = true;
        }
        start = lf + 1;
    }
    return doc;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QString> SectionName(const QString &line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    const qsizetype end = close < 0 ? t.size() : close;
    return t.mid(1, end - 1).trimmed();
}

bool IsComment(const QString &line) {
    return line.trimmed().startsWith(u';');
}

bool SameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The index of the first line of the section's body and one past its end.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const Document &doc,
                                                               const QString &section) {
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const auto name = SectionName(doc.lines[i].text);
        if (!name || !SameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < doc.lines.size() && !SectionName(doc.lines[end].text))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const Document &doc, std::size_t begin, std::size_t end,
                                   const QString &key) {
    for (std::size_t i = begin; i < end; ++i) {
        const QString &text = doc.lines[i].text;
        if (IsComment(text))
            continue;
        const qsizetype eq = text.indexOf(u'=');
        if (eq >= 0 && SameName(text.left(eq).trimmed(), key))
            return i;
    }
    return std::nullopt;
}

// Reads a regular file whole; devices and folders are never settings files.
std::optional<QString> ReadFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DecodeAnsi(file.readAll());
}

QString Join(const Document &doc) {
    QString content;
    for (const Line &line : doc.lines)
        content += line.text + line.ending;
    return content;
}

bool IsReadOnly(const QFileInfo &info) {
    // The owner is root in many set-ups, for whom access() reports every
    // file writable; a file without any write bit is read-only all the same.
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & writeBits);
}

} // namespace

QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, int bufferSize, const QString &path) {
    if (bufferSize <= 0)
        return QString();
    QString value = defaultValue;
    if (const auto content = ReadFile(path)) {
        const Document doc = Split(*content);
        if (const auto range = FindSection(doc, section)) {
            if (const auto line = FindKey(doc, range->first, range->second, key)) {
                const QString &text = doc.lines[*line].text;
                value = text.mid(text.indexOf(u'=') + 1).trimmed();
            }
        }
    }
    return value.left(bufferSize - 1);
}

QString WithProfileString(const QString &content, const QString &section, const QString &key,
                          const QString &value) {
    Document doc = Split(content);
    const Line entry{key + u'=' + value, doc.newline};
    if (const auto range = FindSection(doc, section)) {
        if (const auto line = FindKey(doc, range->first, range->second, key)) {
            doc.lines[*line].text = entry.text;
        } else {
            // After the section's last non-blank line, so a blank line that
            // separates it from the next section stays where it is.
            std::size_t at = range->second;
            while (at > range->first && doc.lines[at - 1].text.trimmed().isEmpty())
                --at;
            if (doc.lines[at - 1].ending.isEmpty())
                doc.lines[at - 1].ending = doc.newline;
            doc.lines.insert(doc.lines.begin() + qsizetype(at), entry);
        }
    } else {
        if (!doc.lines.empty() && doc.lines.back().ending.isEmpty())
            doc.lines.back().ending = doc.newline;
        doc.lines.push_back({u'[' + section + u']', doc.newline});
        doc.lines.push_back(entry);
    }
    return Join(doc);
}

bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &path) {
    const QFileInfo info(path);
    QString content;
    if (info.exists()) {
        if (!info.isFile() || IsReadOnly(info))
            return false;
        const auto old = ReadFile(path);
        if (!old)
            return false;
        content = *old;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = EncodeAnsi(WithProfileString(content, section, key, value));
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Tarvelink
