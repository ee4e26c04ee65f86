#include "platform/core/numeric.h"
#include "platform/core/ansi.h"
#include "platform/core/errors.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

// Reading any text gives a number; converting it either succeeds within the
// target's range or raises Overflow.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = DecodeAnsi(QByteArrayView(data, qsizetype(size)));
    const double value = ReadLeadingNumber(text);
    try {
        const qint32 n = ToInt32(value);
        if (std::abs(double(n) - value) > 0.5)
            std::abort();
    } catch (const OverflowError &) {
    }
    try {
        ToInt16(value);
    } catch (const OverflowError &) {
    }
    try {
        ToByte(value);
    } catch (const OverflowError &) {
    }
    Nearest(value);
    Floor(value);
    return 0;
}
