#include "sendtimer.h"

#include "errors.h"

namespace Tarvelink {

namespace {

constexpr int MaxInterval = 65535;

} // namespace

// A coarse timer may fire 5 % early, which a device that counts on the pace
// sees at any interval: 950 ms gaps at 1000 ms.
SendTimer::SendTimer(QObject *parent) : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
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
    m_timer.start(m_interval);
}

} // namespace Tarvelink
