/*
 * Writes and reads the text fields of YMODEM's block 0. Both directions share one layout, and the
 * parser is lenient: whatever is absent or unreadable keeps or gets its unknown value instead of
 * failing the whole header.
 */
#include "ymodemheader.h"

#include <QFile>

#include <limits>

namespace Tarvelink {

namespace {

// The digits at the start of field, in base; -1 when there are none or
// they overflow.
qint64 ReadField(QByteArrayView field, int base) {
    qint64 value = 0;
    qsizetype digits = 0;
    for (const char c : field) {
        // A non-digit maps to base itself, so one test stops at it and also at 8 or 9 in octal.
        const int digit = c >= '0' && c <= '9' ? c - '0' : base;
        if (digit >= base)
            break;
        // Tested before multiplying, since signed overflow is undefined.
        if (value > (std::numeric_limits<qint64>::max() - digit) / base)
            return -1;
        value = value * base + digit;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

} // namespace

QByteArray YmodemHeader(const YmodemFileInfo &file) {
    QByteArray payload = QFile::encodeName(file.name);
    payload.append('\0');
    payload.append(QByteArray::number(file.size));
    // An unknown time is left out, so the parser finds one field and keeps 0.
    if (file.modified > 0) {
        payload.append(' ');
        payload.append(QByteArray::number(file.modified, 8));
    }
    return payload;
}

YmodemFileInfo ParseYmodemHeader(QByteArrayView payload) {
    YmodemFileInfo info;
    const qsizetype nameEnd = payload.indexOf('\0');
    const QByteArrayView name = nameEnd < 0 ? payload : payload.first(nameEnd);
    info.name = QFile::decodeName(name.toByteArray());
    // Without a NUL the whole payload is the name, and size stays -1.
    if (nameEnd < 0)
        return info;
    QByteArrayView rest = payload.sliced(nameEnd + 1);
    const qsizetype restEnd = rest.indexOf('\0');
    if (restEnd >= 0)
        rest = rest.first(restEnd);
    // Repeated blanks make no empty fields. For "300000 14" the views are "300000" and "14"; they
    // point into payload and copy nothing.
    const QList<QByteArrayView> fields = [&] {
        QList<QByteArrayView> list;
        qsizetype from = 0;
        while (from < rest.size()) {
            const qsizetype blank = rest.indexOf(' ', from);
            const qsizetype to = blank < 0 ? rest.size() : blank;
            if (to > from)
                list.append(rest.sliced(from, to - from));
            from = to + 1;
        }
        return list;
    }();
    if (!fields.isEmpty())
        info.size = ReadField(fields[0], 10);
    // ReadField's -1 becomes 0, the unknown time. Further fields are ignored.
    if (fields.size() > 1)
        info.modified = qMax<qint64>(0, ReadField(fields[1], 8));
    return info;
}

} // namespace Tarvelink
