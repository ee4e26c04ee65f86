#pragma once

#include "transfer/transferprotocol.h"
#include "transfer/xmodemframe.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

namespace Tarvelink {

// lrzsz starts at once; a test that fails must not hang.
inline TransferTimings LrzszTimings() {
    TransferTimings t;
    t.startMs = 10000;
    t.askMs = 200;
    t.answerMs = 3000;
    t.charMs = 200;
    return t;
}

inline QByteArray Pattern(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

inline QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An XMODEM file arrives with its last block filled with SUB: whole when the
// received bytes are the file and then fill only, less than one block of it.
inline bool PaddedCopy(const QByteArray &received, const QByteArray &file, int block) {
    if (!received.startsWith(file) || received.size() - file.size() >= block)
        return false;
    for (qsizetype i = file.size(); i < received.size(); ++i) {
        if (received[i] != Xmodem::SUB)
            return false;
    }
    return received.size() % 128 == 0;
}

} // namespace Tarvelink
