/*
 * Reads and sets a tty's control lines by ioctl, behind a replaceable driver pointer shared by the
 * whole process, and turns raw bit masks into ModemLines.
 */
#include "modemlines.h"

#include <sys/ioctl.h>

namespace Tarvelink {

namespace {

class SystemModemLines : public ModemLineDriver {
public:
    std::optional<int> get(int fd) override {
        int bits = 0;
        if (::ioctl(fd, TIOCMGET, &bits) != 0)
            return std::nullopt;
        return bits;
    }
    bool set(int fd, int bits, bool on) override {
        return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    }
    bool setBreak(int fd, bool on) override { return ::ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0; }
};

SystemModemLines g_system;
ModemLineDriver *g_driver = &g_system;

} // namespace

ModemLineDriver &CurrentModemLineDriver() {
    return *g_driver;
}

// The driver is not owned: it must stay alive until another one, or nullptr, is set.
void SetModemLineDriver(ModemLineDriver *driver) {
    g_driver = driver ? driver : &g_system;
}

ModemLines ModemLinesFromBits(int bits) {
    return {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_CAR) != 0,
            (bits & TIOCM_RNG) != 0};
}

// The values follow the field order cts, dsr, dcd, ri: 0x30 gives cts and dsr.
ModemLines ModemLinesFromState(int state) {
    return {(state & 0x10) != 0, (state & 0x20) != 0, (state & 0x80) != 0, (state & 0x40) != 0};
}

} // namespace Tarvelink
