/*
 * Keeps one section of an ini file as a bag of properties. load splits the file into raw lines and
 * save writes them back, so comments, blank lines and other sections survive an edit. Reads and
 * writes find their line through an index of the section's keys, built on first use. m_indexed
 * says whether that index is valid: code that moves lines must clear the flag or update the index
 * in step. ValueText turns values into text on the way in; text and ConvertBagValue bring them
 * back.
 */
#include "inibag.h"
#include "propertybag.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QSaveFile>
#include <charconv>

namespace Tarvelink {

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Trimmed(const QByteArray &line) {
    return line.trimmed();
}

bool IsComment(const QByteArray &trimmed) {
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// The name of a [section] header line, or a null string for any other line.
QString HeaderName(const QByteArray &line) {
    const QByteArray trimmed = Trimmed(line);
    if (!trimmed.startsWith('['))
        return {};
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return {};
    return QString::fromUtf8(trimmed.mid(1, close - 1)).trimmed();
}

// The key of a key=value line, or a null string.
QString KeyName(const QByteArray &line) {
    const QByteArray trimmed = Trimmed(line);
    if (trimmed.isEmpty() || IsComment(trimmed))
        return {};
    const qsizetype eq = trimmed.indexOf('=');
    // A line without = gives -1 and a line that starts with = gives 0; neither has a key.
    if (eq <= 0)
        return {};
    return QString::fromUtf8(trimmed.left(eq)).trimmed();
}

// Undoes Quoted. A value without quotes at both ends comes back untouched, backslashes included,
// so a bare C:\new keeps its \n as two characters. Between quotes \n and \r become line breaks,
// and a backslash before another character yields that character.
QString Unquoted(const QString &value) {
    if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"'))
        return value;
    // Never null: a null text reads as a missing key.
    QString result(u""_s);
    const QStringView inner = QStringView(value).mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        QChar c = inner[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c == u'\\' && i + 1 < inner.size()) {
            c = inner[++i];
            if (c == u'n')
                c = u'\n';
            else if (c == u'r')
                c = u'\r';
        }
        result.append(c);
    }
    return result;
}

// Text survives a line as it is unless blanks at its ends would be trimmed,
// a line break would split it, or it already looks quoted.
QString Quoted(const QString &text) {
    const bool plain = !text.contains(u'\n') && !text.contains(u'\r') && text == text.trimmed() &&
                       !text.startsWith(u'"');
    if (plain)
        return text;
    // Backslashes are escaped along with quotes, or Unquoted would turn a literal \n in the text
    // into a line break.
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'\n')
            result += QLatin1String("\\n");
        else if (c == u'\r')
            result += QLatin1String("\\r");
        else if (c == u'"' || c == u'\\')
            result += u'\\', result += c;
        else
            result += c;
    }
    return result + u'"';
}

QString FloatText(float value) {
    char buffer[64];
    // to_chars picks the shortest digits that read back as the same float: 0.1f becomes 0.1, where
    // a widened double would show its rounding error.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString PictureText(const QImage &picture) {
    if (picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Base64 stays on one line, and its = padding does no harm because text cuts the line at the
    // first =.
    return QString::fromLatin1(png.toBase64());
}

} // namespace

IniBag::IniBag(QString path, QString section)
    : m_path(std::move(path)), m_section(std::move(section)) {}

bool IniBag::load() {
    m_lines.clear();
    m_indexed = false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    // One CRLF anywhere makes save end every line with CRLF, so mixed line ends come out uniform.
    m_crlf = content.contains("\r\n");
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines.push_back(line);
    }
    // split leaves an empty piece after a final line break; kept, it would come back as an extra
    // blank line on save.
    if (!m_lines.empty() && m_lines.back().isEmpty())
        m_lines.pop_back();
    return true;
}

bool IniBag::save() const {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray eol = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    for (const QByteArray &line : m_lines)
        file.write(line + eol);
    // The target is replaced only here, so an earlier write error leaves the old file as it was
    // and returns false.
    return file.commit();
}

IniBag::Range IniBag::section() const {
    Range range;
    const int count = int(m_lines.size());
    for (int i = 0; i < count; ++i) {
        const QString name = HeaderName(m_lines[size_t(i)]);
        if (name.isNull())
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (name.compare(m_section, Qt::CaseInsensitive) == 0)
            range.header = i;
    }
    range.end = count;
    return range;
}

void IniBag::indexSection() const {
    if (m_indexed)
        return;
    m_range = section();
    m_keyLines.clear();
    if (m_range.header >= 0) {
        for (int i = m_range.header + 1; i < m_range.end; ++i) {
            const QString key = KeyName(m_lines[size_t(i)]).toCaseFolded();
            // The first of several equal keys wins. Keys are case-folded here and in findKey, so
            // both sides must fold alike.
            if (!key.isNull() && !m_keyLines.contains(key))
                m_keyLines.insert(key, i);
        }
    }
    m_indexed = true;
}

int IniBag::findKey(const QString &name) const {
    indexSection();
    const auto it = m_keyLines.constFind(name.toCaseFolded());
    return it == m_keyLines.cend() ? -1 : *it;
}

QString IniBag::text(const QString &name) const {
    const int line = findKey(name);
    if (line < 0)
        return {};
    const QByteArray &raw = m_lines[size_t(line)];
    const QString value = QString::fromUtf8(raw.mid(raw.indexOf('=') + 1)).trimmed();
    // An empty value must not be null: ReadProperty takes null as a missing key and would return
    // the default.
    if (value.isEmpty())
        return QStringLiteral("");
    return Unquoted(value);
}

bool IniBag::hasSection() const {
    indexSection();
    return m_range.header >= 0;
}

QStringList IniBag::keys() const {
    QStringList names;
    indexSection();
    if (m_range.header < 0)
        return names;
    for (int i = m_range.header + 1; i < m_range.end; ++i) {
        const QString key = KeyName(m_lines[size_t(i)]);
        if (!key.isNull())
            names.append(key);
    }
    return names;
}

QVariant IniBag::ReadProperty(const QString &name, const QVariant &defaultValue) {
    const QString stored = text(name);
    if (stored.isNull())
        return defaultValue;
    // The default's type decides what the stored text is converted to.
    return ConvertBagValue(stored, defaultValue.metaType());
}

void IniBag::WriteProperty(const QString &name, const QVariant &value,
                           const QVariant &defaultValue) {
    // This also brings m_range up to date, which the insertion below relies on.
    const int existing = findKey(name);
    if (value == defaultValue) {
        if (existing >= 0) {
            m_lines.erase(m_lines.begin() + existing);
            m_indexed = false;
        }
        return;
    }
    const QByteArray line = (name + u'=' + ValueText(value)).toUtf8();
    if (existing >= 0) {
        // The line keeps its position and key, so the index stays valid.
        m_lines[size_t(existing)] = line;
        return;
    }
    if (m_range.header < 0) {
        // A blank line sets the new section apart from what precedes it, unless one is already
        // there.
        if (!m_lines.empty() && !Trimmed(m_lines.back()).isEmpty())
            m_lines.emplace_back();
        m_lines.push_back((u'[' + m_section + u']').toUtf8());
        m_lines.push_back(line);
        m_indexed = false;
        return;
    }
    // Before the blank lines that end the section; no key lies below, so
    // the index only gains this line.
    int at = m_range.end;
    // With the header at 3, keys at 4 and 5, a blank line at 6 and the end at 7, the new line goes
    // to 6 and the end becomes 8. The lower bound keeps it below the header even when the section
    // has only blank lines.
    while (at > m_range.header + 1 && Trimmed(m_lines[size_t(at - 1)]).isEmpty())
        --at;
    m_lines.insert(m_lines.begin() + at, line);
    ++m_range.end;
    m_keyLines.insert(name.toCaseFolded(), at);
}

QString IniBag::ValueText(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Float:
        return FloatText(value.toFloat());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return Quoted(value.toString());
    case QMetaType::QFont:
        return value.value<QFont>().toString();
    case QMetaType::QImage:
        return PictureText(value.value<QImage>());
    default:
        return value.toString();
    }
}

} // namespace Tarvelink
