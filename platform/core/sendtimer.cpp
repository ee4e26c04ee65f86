#include "sendtimer.h"

#include "errors.h"

namespace Tarvelink {

namespace {

constexpr int MaxInterval = 65535;
// Below this the coarse timer's 5 % slack would be felt as jitter.
constexpr int PreciseBelowMs = 100;

} // namespace

SendTimer::SendTimer(QObject *parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &SendTimer::Timer);
}

void SendTimer::setInterval(int ms) {
    if (ms < 0 || ms > MaxInterval)
        throw Error(QStringLiteral("Invalid property value"));
    m_interval = ms;
    apply();
}

void SendTimer::setEnabled(bool enabled) {
    m_enabled = enabled;
    apply();
}

void SendTimer::apply() {
    if (!m_enabled || m_interval == 0) {
        m_timer.stop();
        return;
    }
    m_timer.setTimerType(m_interval < PreciseBelowMs ? Qt::PreciseTimer : Qt::CoarseTimer);
    m_timer.start(m_interval);
}

} // namespace Tarvelink
