#include "platform/core/linesettings.h"
#include "platform/core/ansi.h"
#include "platform/core/errors.h"

#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

// Any text is either refused with an error or gives settings inside the
// accepted ranges.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        const LineSettings s = ParseLineSettings(DecodeAnsi(QByteArrayView(data, qsizetype(size))));
        if (s.baudRate <= 0 || s.dataBits < 5 || s.dataBits > 8 || s.stopBitsTimesTwo < 2 ||
            s.stopBitsTimesTwo > 4)
            std::abort();
    } catch (const Error &) {
    }
    return 0;
}
