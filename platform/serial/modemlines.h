#pragma once

#include <optional>

namespace Tarvelink {

// The four lines a serial device reports.
struct ModemLines {
    bool cts = false;
    bool dsr = false;
    bool dcd = false;
    bool ri = false;
    friend bool operator==(const ModemLines &, const ModemLines &) = default;
};

// The control line calls on a tty descriptor (TIOCM_* bits). A pty has no
// modem lines, so tests put a driver of their own in place of the system's.
class ModemLineDriver {
public:
    virtual ~ModemLineDriver() = default;
    // The TIOCM_* bits of the lines, or nothing when the device has none.
    virtual std::optional<int> get(int fd) = 0;
    virtual bool set(int fd, int bits, bool on) = 0;
    virtual bool setBreak(int fd, bool on) = 0;
};

ModemLineDriver &CurrentModemLineDriver();
// Replaces the system's driver until called again with nullptr.
void SetModemLineDriver(ModemLineDriver *driver);

ModemLines ModemLinesFromBits(int tiocmBits);
// The modem state byte of a NOTIFY-MODEMSTATE notice (RFC 2217).
ModemLines ModemLinesFromState(int stateByte);

} // namespace Tarvelink
