#include "profile.h"

#include "ansi.h"
#include "filereplace.h"
#include "regularfile.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace Tarvelink {

namespace {

struct Line {
    QString text;   // without its line ending
    QString ending; // "\r\n", "\n" or empty for an unterminated last line
};

struct Document {
    std::vector<Line> lines;
    QString newline = QStringLiteral("\n");
};

// A line ends at CR LF, LF or a CR alone; the first ending found is the
// file's style, given to the lines a write adds.
Document Split(const QString &content) {
    Document doc;
    qsizetype start = 0;
    bool styleFound = false;
    while (start < content.size()) {
        qsizetype end = start;
        while (end < content.size() && content[end] != u'\n' && content[end] != u'\r')
            ++end;
        if (end == content.size()) {
            doc.lines.push_back({content.mid(start), QString()});
            break;
        }
        const qsizetype endingSize =
            content[end] == u'\r' && end + 1 < content.size() && content[end + 1] == u'\n' ? 2 : 1;
        doc.lines.push_back({content.mid(start, end - start), content.mid(end, endingSize)});
        if (!styleFound) {
            doc.newline = doc.lines.back().ending;
            styleFound = true;
        }
        start = end + endingSize;
    }
    return doc;
}

// Blanks are spaces and tabs; any other character, a no-break space
// included, belongs to the name or value.
QString TrimBlanks(QStringView text) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QString> SectionName(const QString &line) {
    const QString t = TrimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    const qsizetype end = close < 0 ? t.size() : close;
    return TrimBlanks(QStringView(t).mid(1, end - 1));
}

bool IsComment(const QString &line) {
    return TrimBlanks(line).startsWith(u';');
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

// The value is handed over as a C string: it ends at a NUL.
QString ValueText(QStringView afterEquals) {
    const qsizetype nul = afterEquals.indexOf(QChar(0));
    return TrimBlanks(nul < 0 ? afterEquals : afterEquals.left(nul));
}

std::optional<std::size_t> FindKey(const Document &doc, std::size_t begin, std::size_t end,
                                   const QString &key) {
    for (std::size_t i = begin; i < end; ++i) {
        const QString &text = doc.lines[i].text;
        if (IsComment(text))
            continue;
        const qsizetype eq = text.indexOf(u'=');
        if (eq >= 0 && SameName(TrimBlanks(QStringView(text).left(eq)), key))
            return i;
    }
    return std::nullopt;
}

// Reads a regular file whole without blocking on a FIFO or device, which are
// never settings files.
std::optional<QString> ReadFile(const QString &path) {
    OpenedFile opened = OpenRegularFile(path);
    if (!opened.file || opened.file->size() > MaxProfileFileSize)
        return std::nullopt;
    const QByteArray bytes = opened.file->readAll();
    if (opened.file->error() != QFileDevice::NoError)
        return std::nullopt;
    return DecodeAnsi(bytes);
}

// A line break inside a value would end its line early and let the rest
// read as lines of their own, a section or a key a device chose; a NUL
// would end the value when it is read.
QString OneLine(const QString &text) {
    QString line = text;
    line.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0); });
    return line;
}

QString FoldedName(QStringView name) {
    return TrimBlanks(name).toCaseFolded();
}

// Every key of the section in one walk over its lines: a key it holds is
// replaced where it stands (the first of two alike), the others follow its
// last non-blank line in the order given, and a missing section is added at
// the end.
void SetKeys(Document &doc, const ProfileSection &section) {
    const QString name = OneLine(section.name);
    std::vector<Line> added;
    QHash<QString, std::size_t> addedAt;
    const auto range = FindSection(doc, name);
    QHash<QString, std::size_t> present;
    if (range) {
        for (std::size_t i = range->second; i-- > range->first;) {
            const QString &text = doc.lines[i].text;
            const qsizetype eq = text.indexOf(u'=');
            if (eq >= 0 && !IsComment(text))
                present.insert(FoldedName(QStringView(text).left(eq)), i);
        }
    }
    for (const auto &[key, value] : section.keys) {
        const QString entry = OneLine(key) + u'=' + OneLine(value);
        const QString folded = FoldedName(OneLine(key));
        if (const auto at = present.constFind(folded); at != present.cend()) {
            doc.lines[*at].text = entry;
        } else if (const auto at = addedAt.constFind(folded); at != addedAt.cend()) {
            added[*at].text = entry;
        } else {
            addedAt.insert(folded, added.size());
            added.push_back({entry, doc.newline});
        }
    }
    if (added.empty())
        return;
    if (!range) {
        if (!doc.lines.empty() && doc.lines.back().ending.isEmpty())
            doc.lines.back().ending = doc.newline;
        doc.lines.push_back({u'[' + name + u']', doc.newline});
        doc.lines.insert(doc.lines.end(), added.begin(), added.end());
        return;
    }
    // After the section's last non-blank line, so a blank line that
    // separates it from the next section stays where it is.
    std::size_t at = range->second;
    while (at > range->first && TrimBlanks(doc.lines[at - 1].text).isEmpty())
        --at;
    if (doc.lines[at - 1].ending.isEmpty())
        doc.lines[at - 1].ending = doc.newline;
    doc.lines.insert(doc.lines.begin() + qsizetype(at), added.begin(), added.end());
}

QString Join(const Document &doc) {
    qsizetype size = 0;
    for (const Line &line : doc.lines)
        size += line.text.size() + line.ending.size();
    QString content;
    content.reserve(size);
    for (const Line &line : doc.lines)
        content += line.text + line.ending;
    return content;
}

} // namespace

QString ProfileStringIn(const QString &content, const QString &section, const QString &key,
                        const QString &defaultValue, int bufferSize) {
    if (bufferSize <= 0)
        return QString();
    QString value = defaultValue;
    const Document doc = Split(content);
    if (const auto range = FindSection(doc, section)) {
        if (const auto line = FindKey(doc, range->first, range->second, key)) {
            const QString &text = doc.lines[*line].text;
            value = ValueText(QStringView(text).sliced(text.indexOf(u'=') + 1));
        }
    }
    return value.left(bufferSize - 1);
}

QString WithProfileString(const QString &content, const QString &section, const QString &key,
                          const QString &value) {
    return WithProfileSections(content, {{section, {{key, value}}}});
}

QString WithProfileSections(const QString &content, const std::vector<ProfileSection> &sections) {
    Document doc = Split(content);
    for (const ProfileSection &section : sections)
        SetKeys(doc, section);
    return Join(doc);
}

QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, int bufferSize, const QString &path) {
    const std::optional<QString> content = ReadFile(path);
    return ProfileStringIn(content ? *content : QString(), section, key, defaultValue, bufferSize);
}

ProfileSectionReader::ProfileSectionReader(const QString &section, const QString &path) {
    const Document doc = Split(ReadFile(path).value_or(QString()));
    const auto range = FindSection(doc, section);
    if (!range)
        return;
    // From the last line up, so that the first of two keys alike is kept.
    for (std::size_t i = range->second; i-- > range->first;) {
        const QString &text = doc.lines[i].text;
        const qsizetype eq = text.indexOf(u'=');
        if (eq >= 0 && !IsComment(text))
            m_values.insert(FoldedName(QStringView(text).left(eq)), text.sliced(eq + 1));
    }
}

QString ProfileSectionReader::text(const QString &key, int bufferSize) const {
    if (bufferSize <= 0)
        return QString();
    const auto value = m_values.constFind(FoldedName(key));
    return value == m_values.cend() ? QString() : ValueText(*value).left(bufferSize - 1);
}

int ProfileSectionReader::number(const QString &key, int bufferSize, int fallback, int low,
                                 int high) const {
    bool ok = false;
    const int value = text(key, bufferSize).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &path) {
    return bool(ReplaceFile(path, MaxProfileFileSize, [&](const std::optional<QByteArray> &old) {
        const QString content = old ? DecodeAnsi(*old) : QString();
        return std::optional(EncodeAnsi(WithProfileString(content, section, key, value)));
    }));
}

} // namespace Tarvelink
