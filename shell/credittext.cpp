/*
 * Unscrambles the credit text byte by byte at each call, then decodes it whole.
 */
#include "credittext.h"

#include "platform/core/ansi.h"

#include <QByteArray>

namespace Tarvelink {

QString BuildCreditText() {
    QByteArray bytes;
    for (const std::uint8_t stored : CreditTable)
        bytes.append(char(255 - (stored ^ CreditKey)));
    return DecodeAnsi(bytes);
}

} // namespace Tarvelink
