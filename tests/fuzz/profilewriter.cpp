#include "platform/core/ansi.h"
#include "platform/core/profile.h"
#include "terminal/settingsfile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

using namespace Tarvelink;

namespace {

const QStringList Keys{"Port", "BordRate", "SendStr", "AutoClear", "ClearLines", "LineBytes"};

QStringList Lines(const QByteArray &content) {
    QStringList lines;
    const QString text = DecodeAnsi(content);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        lines.append(text.mid(start, end - start));
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

QString Blankless(const QString &text) {
    QString t = text;
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t'))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t'))
        t.chop(1);
    return t;
}

// The lines a write may add or change: a key line of one of the six keys,
// and the section's header.
bool Touched(const QString &line) {
    const QString t = Blankless(line);
    if (t.startsWith(u'['))
        return Blankless(t.mid(1).section(u']', 0, 0)).compare("Setting", Qt::CaseInsensitive) == 0;
    const qsizetype eq = t.indexOf(u'=');
    return eq >= 0 && !t.startsWith(u';') &&
           Keys.contains(Blankless(t.left(eq)), Qt::CaseInsensitive);
}

QStringList Untouched(const QStringList &lines) {
    QStringList kept;
    for (const QString &line : lines)
        if (!Touched(line))
            kept.append(line);
    return kept;
}

QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Any old settings file and any six values (one line each, as the window's
// text boxes give them): after the shut-down write each key reads back as
// its value (a NUL left out, without outer blanks), and every line of the
// old file that is not one of the six keys or their section's header is
// still there, in order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarvelink.ini"));
    FuzzedDataProvider provider(data, size);
    std::vector<std::pair<QString, QString>> keys;
    for (const QString &key : Keys) {
        const std::string value = provider.ConsumeRandomLengthString(300);
        QString text = DecodeAnsi(QByteArrayView(value.data(), qsizetype(value.size())));
        text.remove(u'\r').remove(u'\n');
        keys.emplace_back(key, text);
    }
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QByteArray old(rest.data(), qsizetype(rest.size()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(old) != old.size())
            return 0;
    }
    if (!WriteProfileKeys(QStringLiteral("Setting"), keys, path))
        std::abort();
    const QByteArray written = Read(path);
    for (const auto &[key, value] : keys) {
        const QString expected = Blankless(QString(value).remove(QChar(0)));
        if (GetPrivateProfileString(QStringLiteral("Setting"), key, QStringLiteral("<none>"), 4096,
                                    path) != expected)
            std::abort();
    }
    if (Untouched(Lines(old)) != Untouched(Lines(written)))
        std::abort();
    return 0;
}
