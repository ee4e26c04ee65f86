#pragma once

#include <QTimer>
#include <QWidget>

namespace Tarvelink {
class NumberLED;
}

// A clock in green above a count of seconds in red; a click on the count
// starts it again from zero.
class HostWindow : public QWidget {
    Q_OBJECT

public:
    explicit HostWindow(QWidget *parent = nullptr);

private:
    void timCount_Timer();
    void ledCount_Click();

    Tarvelink::NumberLED *m_ledClock = nullptr;
    Tarvelink::NumberLED *m_ledCount = nullptr;
    QTimer m_timCount;
    int m_seconds = 0;
};
