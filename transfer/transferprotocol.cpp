/*
 * Maps each protocol to its key and its caption through one table, which both directions of the
 * lookup share.
 */
#include "transferprotocol.h"

#include <array>

namespace Tarvelink {

namespace {

struct ProtocolNames {
    TransferProtocol protocol;
    const char *key;
    const char *caption;
};

constexpr std::array<ProtocolNames, 3> Names{{
    {TransferProtocol::XMODEM, "XMODEM", "XMODEM"},
    {TransferProtocol::XMODEM1K, "XMODEM1K", "XMODEM-1K"},
    {TransferProtocol::YMODEM, "YMODEM", "YMODEM"},
}};

const ProtocolNames &NamesOf(TransferProtocol protocol) {
    for (const ProtocolNames &names : Names) {
        if (names.protocol == protocol)
            return names;
    }
    // A value outside the table takes the last row, YMODEM, so there is a row to refer to in every
    // case.
    return Names.back();
}

} // namespace

QString ProtocolKey(TransferProtocol protocol) {
    return QString::fromLatin1(NamesOf(protocol).key);
}

std::optional<TransferProtocol> ProtocolFromKey(const QString &key) {
    for (const ProtocolNames &names : Names) {
        // Case is ignored but spelling is not: "xmodem1k" matches, while the caption "XMODEM-1K"
        // gives nullopt.
        if (key.compare(QLatin1StringView(names.key), Qt::CaseInsensitive) == 0)
            return names.protocol;
    }
    return std::nullopt;
}

QString ProtocolCaption(TransferProtocol protocol) {
    return QString::fromLatin1(NamesOf(protocol).caption);
}

} // namespace Tarvelink
