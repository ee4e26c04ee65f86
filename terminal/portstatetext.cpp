#include "portstatetext.h"

namespace Tarvelink {

QString PortStateText(const PortFacts &facts) {
    QString condition;
    switch (facts.condition) {
    case PortCondition::Open:
        condition = QStringLiteral("Open");
        break;
    case PortCondition::Closed:
        condition = QStringLiteral("Closed");
        break;
    case PortCondition::Waiting:
        condition = QStringLiteral("Lost; waiting for %1 to return").arg(facts.device);
        break;
    }
    return QStringLiteral("Port %1: %2\n%3\n%4")
        .arg(facts.port)
        .arg(facts.device, facts.settings, condition);
}

} // namespace Tarvelink
