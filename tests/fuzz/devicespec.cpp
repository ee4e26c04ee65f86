#include "platform/core/ansi.h"
#include "platform/core/errors.h"
#include "platform/core/portmap.h"

#include <cstdint>
#include <cstdlib>

using namespace Tarvelink;

// Any [Ports] value is either refused or names a loopback, an absolute path
// or, raw or with serial port control, a host with a port number.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        const DeviceSpec where = ParseDeviceSpec(DecodeAnsi(QByteArrayView(data, qsizetype(size))));
        switch (where.kind) {
        case DeviceSpec::Kind::Path:
            if (!where.path.startsWith(u'/'))
                std::abort();
            break;
        case DeviceSpec::Kind::Socket:
        case DeviceSpec::Kind::Rfc2217:
            if (where.host.isEmpty() || where.tcpPort == 0)
                std::abort();
            break;
        case DeviceSpec::Kind::Loop:
            break;
        }
    } catch (const Error &) {
    }
    return 0;
}
