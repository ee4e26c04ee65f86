#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

namespace Tarvelink {

// The system ANSI code page is Windows-1252. The five bytes it leaves
// undefined map to U+0081, U+008D, U+008F, U+0090 and U+009D, so every byte
// survives a decode/encode round trip.
QChar AnsiToChar(quint8 byte);
QString DecodeAnsi(QByteArrayView bytes);
// Characters outside the code page become '?'.
QByteArray EncodeAnsi(QStringView text);

} // namespace Tarvelink
