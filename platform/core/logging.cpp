#include "logging.h"

namespace Tarvelink {

// Info and above stay on by default; debug lines need a rule.
Q_LOGGING_CATEGORY(lcSettings, "tarvelink.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRecord, "tarvelink.record", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "tarvelink.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRfc2217, "tarvelink.rfc2217", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReadout, "tarvelink.readout", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCapture, "tarvelink.capture", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReopen, "tarvelink.reopen", QtInfoMsg)

} // namespace Tarvelink
