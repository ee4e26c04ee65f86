#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Tarvelink {

// What block 0 of a YMODEM file says. An empty name ends the batch.
struct YmodemFileInfo {
    QString name;
    qint64 size = -1;    // unknown when the sender left it out
    qint64 modified = 0; // seconds since 1970; 0 when unknown
};

// The payload of block 0: the name, a NUL, the decimal size and the octal
// modification time; not yet filled to a block.
QByteArray YmodemHeader(const YmodemFileInfo &file);
// Fields that do not read as numbers are unknown; the name ends at the
// first NUL.
YmodemFileInfo ParseYmodemHeader(QByteArrayView payload);

} // namespace Tarvelink
