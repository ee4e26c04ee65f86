/*
 * Opens MSComm on a pty or a loopback device and checks how it drives DTR, RTS and break, reports
 * the input lines and explains missing ones. Tests that need lines install FakeModemLines through
 * DriverScope before they create the port. The fake then records what reached the driver and
 * supplies the inputs that the port reports. Each test row starts with a new pty, and writeIni()
 * makes the chosen device port 1.
 */
#include "platform/core/errors.h"
#include "platform/serial/modemlines.h"
#include "platform/serial/mscomm.h"
#include "tests/support/ptypair.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/ioctl.h>

using namespace Tarvelink;

namespace {

// A pty has no modem lines: this stands in for a UART's, keeping what the
// program set and the inputs the test raises.
class FakeModemLines : public ModemLineDriver {
public:
    std::optional<int> get(int) override { return outputs | inputs; }
    bool set(int, int bits, bool on) override {
        // Only the lines named in bits change: clearing DTR from DTR | RTS leaves RTS set.
        outputs = on ? outputs | bits : outputs & ~bits;
        // The log expects one line per call, since any value other than exactly TIOCM_DTR is
        // written down as RTS.
        calls.append(
            QStringLiteral("%1 %2").arg(bits == TIOCM_DTR ? "DTR" : "RTS", on ? "on" : "off"));
        return true;
    }
    // Breaks go into the same list as the line changes, so a test sees the order of both.
    bool setBreak(int, bool on) override {
        calls.append(on ? QStringLiteral("break on") : QStringLiteral("break off"));
        return true;
    }

    int outputs = TIOCM_DTR | TIOCM_RTS; // a tty raises both when opened
    int inputs = 0;
    QStringList calls;
};

// Keeps a driver installed for one block and withdraws it even when a failed QVERIFY returns
// early. Declare it after the driver and before the MSComm: destruction runs backwards, so the
// port goes first, then the installation, then the driver itself.
class DriverScope {
public:
    explicit DriverScope(ModemLineDriver *driver) { SetModemLineDriver(driver); }
    ~DriverScope() { SetModemLineDriver(nullptr); }
};

} // namespace

class TestControlLines : public QObject {
    Q_OBJECT

private slots:
    void init();
    void ptyHasNoLines();
    void outputsReachTheDevice_data();
    void outputsReachTheDevice();
    void lampsFollowTheInputs_data();
    void lampsFollowTheInputs();
    void backendsWithoutLinesSayWhy_data();
    void backendsWithoutLinesSayWhy();

private:
    QString writeIni(const QString &device);
    QTemporaryDir m_dir;
    std::unique_ptr<PtyPair> m_pty;
};

// Runs before every data row, so no row inherits the terminal state of the one before.
void TestControlLines::init() {
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
}

// Every call rewrites the same file, so it must come before the MSComm that is to use the device.
QString TestControlLines::writeIni(const QString &device) {
    const QString ini = m_dir.filePath("tarvelink.ini");
    QFile file(ini);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("[Ports]\n1=" + device.toLocal8Bit() + "\n");
    return ini;
}

// The system's own calls on a pty find no lines, and the port says so
// instead of failing when a line is set.
void TestControlLines::ptyHasNoLines() {
    MSComm comm(writeIni(m_pty->slavePath()));
    QCOMPARE(comm.controlLinesMissing(), QStringLiteral("The port is closed."));
    comm.setPortOpen(true);
    QVERIFY2(comm.controlLinesMissing().contains(m_pty->slavePath()),
             qPrintable(comm.controlLinesMissing()));
    comm.setDTREnable(false);
    comm.sendBreak();
    // The property keeps the new value although no line carries it.
    QVERIFY(!comm.dtrEnable());
    comm.setPortOpen(false);
}

void TestControlLines::outputsReachTheDevice_data() {
    QTest::addColumn<bool>("dtrBeforeOpening");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("outputs");
    const int both = TIOCM_DTR | TIOCM_RTS;
    QTest::newRow("DTR off") << true << "dtr off" << QStringList{"DTR off"} << TIOCM_RTS;
    QTest::newRow("RTS off, on") << true << "rts off on" << QStringList{"RTS off", "RTS on"}
                                 << both;
    // The device starts with both lines raised, so a DTR switched off beforehand takes one call at
    // opening and leaves RTS alone set.
    QTest::newRow("DTR kept off across an opening")
        << false << "" << QStringList{"DTR off"} << TIOCM_RTS;
    QTest::newRow("lines left on are not touched at opening")
        << true << "" << QStringList{} << both;
    QTest::newRow("break of 250 ms")
        << true << "break" << QStringList{"break on", "break off"} << both;
}

void TestControlLines::outputsReachTheDevice() {
    QFETCH(bool, dtrBeforeOpening);
    QFETCH(QString, action);
    QFETCH(QStringList, calls);
    QFETCH(int, outputs);
    FakeModemLines fake;
    const DriverScope scope(&fake);
    MSComm comm(writeIni(m_pty->slavePath()));
    comm.setDTREnable(dtrBeforeOpening);
    comm.setPortOpen(true);
    // An empty reason means that the lines are there, here thanks to the fake.
    QCOMPARE(comm.controlLinesMissing(), QString());
    QSignalSpy breakChanged(&comm, &MSComm::BreakChanged);
    if (action == "dtr off")
        comm.setDTREnable(false);
    if (action == "rts off on") {
        comm.setRTSEnable(false);
        comm.setRTSEnable(true);
    }
    if (action == "break") {
        comm.sendBreak();
        // sendBreak() returns while the break is still on; its end needs the event loop, so only
        // the first call is logged yet.
        QCOMPARE(fake.calls, QStringList{"break on"});
        QVERIFY(breakChanged.wait());
        // Two signals are due, for the start and the end. If the start was signalled inside
        // sendBreak(), the wait above has already seen the end and the count is 2; otherwise a
        // second wait is needed.
        QVERIFY(breakChanged.count() == 2 || breakChanged.wait());
        QVERIFY(!comm.breakActive());
    }
    QCOMPARE(fake.calls, calls);
    QCOMPARE(fake.outputs, outputs);
    comm.setPortOpen(false);
}

void TestControlLines::lampsFollowTheInputs_data() {
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("cts");
    QTest::addColumn<bool>("dsr");
    QTest::addColumn<bool>("dcd");
    QTest::addColumn<bool>("ri");
    QTest::newRow("CTS") << TIOCM_CTS << true << false << false << false;
    QTest::newRow("DSR and DCD") << (TIOCM_DSR | TIOCM_CAR) << false << true << true << false;
    QTest::newRow("RI") << TIOCM_RNG << false << false << false << true;
}

void TestControlLines::lampsFollowTheInputs() {
    QFETCH(int, inputs);
    FakeModemLines fake;
    const DriverScope scope(&fake);
    MSComm comm(writeIni(m_pty->slavePath()));
    comm.watchModemLines(true);
    comm.setPortOpen(true);
    QSignalSpy modem(&comm, &MSComm::ModemLinesChanged);
    // The inputs rise only after the port is open and the spy is listening, so the signal stems
    // from a change and not from the state at opening.
    fake.inputs = inputs;
    QVERIFY(modem.wait());
    const ModemLines lines = comm.modemLines();
    QFETCH(bool, cts);
    QFETCH(bool, dsr);
    QFETCH(bool, dcd);
    QFETCH(bool, ri);
    QCOMPARE(lines.cts, cts);
    QCOMPARE(lines.dsr, dsr);
    QCOMPARE(lines.dcd, dcd);
    QCOMPARE(lines.ri, ri);
    comm.setPortOpen(false);
    // Closing clears the reported lines even though the fake still holds its inputs up.
    QCOMPARE(comm.modemLines(), ModemLines{});
}

void TestControlLines::backendsWithoutLinesSayWhy_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("reason");
    QTest::newRow("loopback") << "loop://"
                              << "loopback";
    // An empty device stands for a port on the pty that is never opened.
    QTest::newRow("closed") << ""
                            << "closed";
}

void TestControlLines::backendsWithoutLinesSayWhy() {
    QFETCH(QString, device);
    QFETCH(QString, reason);
    MSComm comm(writeIni(device.isEmpty() ? m_pty->slavePath() : device));
    if (!device.isEmpty())
        comm.setPortOpen(true);
    QVERIFY2(comm.controlLinesMissing().contains(reason), qPrintable(comm.controlLinesMissing()));
    // Setting a line must not throw in either case, whereas a break on a closed port must raise
    // Error.
    comm.setDTREnable(false);
    if (device.isEmpty())
        QVERIFY_THROWS_EXCEPTION(Error, comm.sendBreak());
}

QTEST_GUILESS_MAIN(TestControlLines)
#include "tst_controllines.moc"
