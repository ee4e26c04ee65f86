/*
 * Stacks two LED displays in a window, one running as a clock and one showing a count. A timer
 * firing each second raises m_seconds and writes it to the count display; a click on that display
 * sets both back to zero. m_seconds holds the count, and the display is only written, never read
 * back.
 */
#include "hostwindow.h"

#include <QVBoxLayout>
#include <tarvelink/numberled.h>

using Tarvelink::NumberLED;

namespace {

// Windows colour values: 0x00BBGGRR.
constexpr Tarvelink::WinColor Green = 0x0000FF00;
constexpr Tarvelink::WinColor Red = 0x000000FF;
constexpr Tarvelink::WinColor DarkGrey = 0x00202020;
constexpr Tarvelink::WinColor Black = 0x00000000;

} // namespace

HostWindow::HostWindow(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("NumberLED host"));

    // Mode comes first: each mode takes only its own properties.
    m_ledClock = new NumberLED(this);
    m_ledClock->setMode(NumberLED::ClockMode);
    m_ledClock->setLedOnColor(Green);
    m_ledClock->setLedOffColor(DarkGrey);
    m_ledClock->setBackColor(Black);
    m_ledClock->setMinimumSize(320, 80);
    m_ledClock->RunClock(true);

    m_ledCount = new NumberLED(this);
    m_ledCount->setMode(NumberLED::NumberMode);
    m_ledCount->setLEDBitNum(6);
    m_ledCount->setDecimalNum(0);
    m_ledCount->setLedOnColor(Red);
    m_ledCount->setLedOffColor(DarkGrey);
    m_ledCount->setBackColor(Black);
    m_ledCount->setMinimumSize(320, 80);
    connect(m_ledCount, &NumberLED::Click, this, &HostWindow::ledCount_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_ledClock);
    layout->addWidget(m_ledCount);

    m_timCount.setInterval(1000);
    connect(&m_timCount, &QTimer::timeout, this, &HostWindow::timCount_Timer);
    m_timCount.start();
}

void HostWindow::timCount_Timer() {
    ++m_seconds;
    // A float holds whole numbers exactly up to 16777216, about 194 days of seconds.
    m_ledCount->setValue(float(m_seconds));
}

void HostWindow::ledCount_Click() {
    // The timer runs on, so the first step after a click can come in less than a second.
    m_seconds = 0;
    m_ledCount->setValue(0);
}
