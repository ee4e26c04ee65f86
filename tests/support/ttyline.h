#pragma once

namespace Tarvelink {

// The line settings a tty is set to, as the kernel reports them.
struct TtyLine {
    int baudRate = 0;
    int dataBits = 0;
    char parity = '?'; // n, e, o, m, s
    int stopBits = 0;  // 1 or 2 (1.5 is 2 on a tty)
    bool valid = false;
};

TtyLine ReadTtyLine(int fd);

} // namespace Tarvelink
