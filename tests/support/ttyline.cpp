#include "ttyline.h"

// termios2 carries the real rate of a custom baud; the kernel header
// clashes with <termios.h>, so this file includes only the former.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace Tarvelink {

TtyLine ReadTtyLine(int fd) {
    termios2 tio{};
    TtyLine line;
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return line;
    line.valid = true;
    line.baudRate = int(tio.c_ospeed);
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        line.dataBits = 5;
        break;
    case CS6:
        line.dataBits = 6;
        break;
    case CS7:
        line.dataBits = 7;
        break;
    default:
        line.dataBits = 8;
        break;
    }
    if (!(tio.c_cflag & PARENB))
        line.parity = 'n';
    else if (tio.c_cflag & CMSPAR)
        line.parity = (tio.c_cflag & PARODD) ? 'm' : 's';
    else
        line.parity = (tio.c_cflag & PARODD) ? 'o' : 'e';
    line.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    return line;
}

} // namespace Tarvelink
