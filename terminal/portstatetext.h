#pragma once

#include <QString>

namespace Tarvelink {

enum class PortCondition { Open, Closed, Waiting };

struct PortFacts {
    int port = 0;
    QString device;
    QString settings;
    PortCondition condition = PortCondition::Closed;
};

// The port's state in words, one fact a line: "Port 1: /dev/ttyUSB0",
// "9600,n,8,1", then "Open", "Closed" or that a lost device is awaited.
QString PortStateText(const PortFacts &facts);

} // namespace Tarvelink
