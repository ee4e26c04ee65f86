#pragma once

#include <QObject>
#include <QTimer>

namespace Tarvelink {

// The send timer: interval 0 to 65535 ms (Error outside); interval 0 never
// ticks, enabled or not.
class SendTimer : public QObject {
    Q_OBJECT
public:
    explicit SendTimer(QObject *parent = nullptr);

    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    Qt::TimerType timerType() const { return m_timer.timerType(); }

signals:
    void Timer();

private:
    void apply();

    QTimer m_timer;
    int m_interval = 1000;
    bool m_enabled = false;
};

} // namespace Tarvelink
