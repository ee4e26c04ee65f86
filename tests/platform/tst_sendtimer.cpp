/*
 * Checks the send timer's interval limits, its enable switch and its timer type. A QSignalSpy
 * records the Timer signals while wait() runs the event loop, so ticks can arrive only during the
 * waits. Each test builds its own SendTimer, and a _data slot feeds the slot of the same name,
 * which runs once per row.
 */
#include "platform/core/errors.h"
#include "platform/core/sendtimer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tarvelink;

class TestSendTimer : public QObject {
    Q_OBJECT

private slots:
    void refusesIntervalOutsideRange_data();
    void refusesIntervalOutsideRange();
    void ticksOnlyWhenEnabledWithInterval();
    void zeroIntervalNeverTicks();
    void intervalChangeTakesEffectAtOnce();
    void isPreciseAtEveryInterval_data();
    void isPreciseAtEveryInterval();
};

void TestSendTimer::refusesIntervalOutsideRange_data() {
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << true;
    QTest::newRow("65535") << 65535 << true;
    QTest::newRow("65536") << 65536 << false;
    QTest::newRow("int min") << std::numeric_limits<int>::min() << false;
}

void TestSendTimer::refusesIntervalOutsideRange() {
    QFETCH(int, interval);
    QFETCH(bool, accepted);
    SendTimer timer;
    // 250 differs from the default 1000, so the last check can tell a kept interval from one put
    // back to the default.
    timer.setInterval(250);
    if (accepted) {
        timer.setInterval(interval);
        QCOMPARE(timer.interval(), interval);
        return;
    }
    try {
        timer.setInterval(interval);
        QFAIL("accepted");
    } catch (const Error &e) {
        QCOMPARE(e.description(), QString("Invalid property value"));
    }
    QCOMPARE(timer.interval(), 250);
}

void TestSendTimer::ticksOnlyWhenEnabledWithInterval() {
    SendTimer timer;
    QSignalSpy ticks(&timer, &SendTimer::Timer);
    QCOMPARE(timer.interval(), 1000);
    QVERIFY(!timer.enabled());
    // An interval alone starts nothing: at 5 ms some twenty ticks would fit into the 100 ms wait.
    timer.setInterval(5);
    QVERIFY(!ticks.wait(100));
    timer.setEnabled(true);
    QVERIFY(ticks.wait());
    QTRY_VERIFY(ticks.count() >= 3);
    timer.setEnabled(false);
    ticks.clear();
    QVERIFY(!ticks.wait(100));
}

void TestSendTimer::zeroIntervalNeverTicks() {
    SendTimer timer;
    QSignalSpy ticks(&timer, &SendTimer::Timer);
    timer.setInterval(0);
    timer.setEnabled(true);
    QVERIFY(timer.enabled());
    // A plain QTimer at interval 0 fires on each pass of the event loop; here 0 must give no ticks
    // at all.
    QVERIFY(!ticks.wait(150));
    // Leaving 0 while enabled starts the ticks.
    timer.setInterval(5);
    QVERIFY(ticks.wait());
    timer.setInterval(0);
    ticks.clear();
    QVERIFY(!ticks.wait(100));
}

void TestSendTimer::intervalChangeTakesEffectAtOnce() {
    SendTimer timer;
    QSignalSpy ticks(&timer, &SendTimer::Timer);
    timer.setInterval(60000);
    timer.setEnabled(true);
    // Still at 60000 ms, the first tick would come long after the 2 s wait, so the running timer
    // must restart with 10 ms.
    timer.setInterval(10);
    QVERIFY(ticks.wait(2000));
}

QTEST_GUILESS_MAIN(TestSendTimer)
void TestSendTimer::isPreciseAtEveryInterval_data() {
    QTest::addColumn<int>("interval");
    QTest::newRow("5") << 5;
    QTest::newRow("100") << 100;
    QTest::newRow("1000") << 1000;
    QTest::newRow("65535") << 65535;
}

void TestSendTimer::isPreciseAtEveryInterval() {
    QFETCH(int, interval);
    SendTimer timer;
    timer.setInterval(interval);
    timer.setEnabled(true);
    // Qt's coarse timers may be off by 5 percent, some 3 s at 65535 ms.
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
}

#include "tst_sendtimer.moc"
