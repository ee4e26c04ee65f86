/*
 * Checks how the settings of a serial port are read: the line settings text, the device text, the
 * ini file that assigns devices to port numbers, and the pause that ends a frame. Parsed results
 * are compared as whole structures, so a field that should stay empty is checked too. Refused
 * input has to throw Error, and for line settings the message must quote the text and name the
 * faulty part. The pause is computed from parsed line settings, so its test runs through the
 * parser first.
 */
#include "platform/core/errors.h"
#include "platform/core/linesettings.h"
#include "platform/core/portmap.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvelink;

// Lets the enum travel through a test data column. It stands outside any namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(Tarvelink::DeviceSpec::Kind)

class TestPortSettings : public QObject {
    Q_OBJECT

private slots:
    void acceptsLineSettings_data();
    void acceptsLineSettings();
    void refusesLineSettings_data();
    void refusesLineSettings();
    void parsesDeviceSpec_data();
    void parsesDeviceSpec();
    void refusesDeviceSpec_data();
    void refusesDeviceSpec();
    void devicesForPorts();
    void silentIntervalEndsAFrame_data();
    void silentIntervalEndsAFrame();
};

// Stop bits are stored doubled so that 1.5 stays a whole number: 1 becomes 2, 1.5 becomes 3 and 2
// becomes 4. Parity is stored in lower case whatever the input, and blanks around a field are
// dropped.
void TestPortSettings::acceptsLineSettings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("baud");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopTimesTwo");
    QTest::newRow("classic") << "9600,n,8,1" << 9600 << 'n' << 8 << 2;
    QTest::newRow("upper-case parity") << "115200,E,7,2" << 115200 << 'e' << 7 << 4;
    QTest::newRow("odd, 1.5 stop") << "300,o,5,1.5" << 300 << 'o' << 5 << 3;
    QTest::newRow("mark") << "1200,m,6,1" << 1200 << 'm' << 6 << 2;
    QTest::newRow("space") << "2400,S,8,2" << 2400 << 's' << 8 << 4;
    QTest::newRow("custom rate") << "250000,n,8,1" << 250000 << 'n' << 8 << 2;
    QTest::newRow("blanks around fields") << " 9600 , n , 8 , 1 " << 9600 << 'n' << 8 << 2;
}

void TestPortSettings::acceptsLineSettings() {
    QFETCH(QString, text);
    QFETCH(int, baud);
    QFETCH(char, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopTimesTwo);
    // Filled by position, so the values must follow the order of the structure's members.
    const LineSettings expected{baud, parity, dataBits, stopTimesTwo};
    QCOMPARE(ParseLineSettings(text), expected);
}

// A wrong number of fields is answered with the expected form. The other rows spoil a single field
// each, so the word in the message shows which check refused the text.
void TestPortSettings::refusesLineSettings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // a word the message must contain
    QTest::newRow("empty") << ""
                           << "baud,parity,data,stop";
    QTest::newRow("three fields") << "9600,n,8"
                                  << "baud,parity,data,stop";
    QTest::newRow("five fields") << "9600,n,8,1,x"
                                 << "baud,parity,data,stop";
    QTest::newRow("zero baud") << "0,n,8,1"
                               << "baud";
    QTest::newRow("negative baud") << "-9600,n,8,1"
                                   << "baud";
    QTest::newRow("fractional baud") << "9600.5,n,8,1"
                                     << "baud";
    // Does not fit 32 bits, and still has to end in the message about the baud rate.
    QTest::newRow("baud beyond int32") << "99999999999,n,8,1"
                                       << "baud";
    QTest::newRow("empty baud") << ",n,8,1"
                                << "baud";
    QTest::newRow("unknown parity") << "9600,x,8,1"
                                    << "parity";
    QTest::newRow("parity word") << "9600,none,8,1"
                                 << "parity";
    QTest::newRow("four data bits") << "9600,n,4,1"
                                    << "data bits";
    QTest::newRow("nine data bits") << "9600,n,9,1"
                                    << "data bits";
    QTest::newRow("stop bits 3") << "9600,n,8,3"
                                 << "stop bits";
    // The number equals 1, yet it is refused: the spelling counts, not the value.
    QTest::newRow("stop bits 1.0") << "9600,n,8,1.0"
                                   << "stop bits";
    QTest::newRow("stop bits empty") << "9600,n,8,"
                                     << "stop bits";
}

void TestPortSettings::refusesLineSettings() {
    QFETCH(QString, text);
    QFETCH(QString, problem);
    try {
        ParseLineSettings(text);
        // Reached only if nothing was thrown; without it, accepted input would pass the test.
        QFAIL("accepted");
    } catch (const Error &e) {
        // The text is quoted exactly as it was given, before any trimming, which helps to find it
        // in a settings file.
        QVERIFY2(e.description().startsWith("Invalid line settings \"" + text + "\": "),
                 qPrintable(e.description()));
        QVERIFY2(e.description().contains(problem), qPrintable(e.description()));
    }
}

// The kind decides which fields are filled: a path for Path, host and port for Socket and Rfc2217,
// and neither for Loop. Schemes are recognised in upper or lower case, and outer blanks are
// trimmed.
void TestPortSettings::parsesDeviceSpec_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<DeviceSpec::Kind>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("tcpPort");
    QTest::newRow("device path") << "/dev/ttyUSB0" << DeviceSpec::Kind::Path << "/dev/ttyUSB0"
                                 << "" << 0;
    QTest::newRow("blanks trimmed") << "  /dev/pts/3 " << DeviceSpec::Kind::Path << "/dev/pts/3"
                                    << "" << 0;
    QTest::newRow("loop") << "loop://" << DeviceSpec::Kind::Loop << ""
                          << "" << 0;
    QTest::newRow("loop upper case") << "LOOP://" << DeviceSpec::Kind::Loop << ""
                                     << "" << 0;
    QTest::newRow("socket") << "socket://localhost:4001" << DeviceSpec::Kind::Socket << ""
                            << "localhost" << 4001;
    QTest::newRow("socket IPv4, top port")
        << "socket://10.0.0.7:65535" << DeviceSpec::Kind::Socket << ""
        << "10.0.0.7" << 65535;
    // The brackets separate the colons of the address from the one before the port; they are not
    // part of the stored host.
    QTest::newRow("socket IPv6") << "socket://[::1]:23" << DeviceSpec::Kind::Socket << ""
                                 << "::1" << 23;
    QTest::newRow("rfc2217") << "rfc2217://ser2net.lan:2001" << DeviceSpec::Kind::Rfc2217 << ""
                             << "ser2net.lan" << 2001;
    QTest::newRow("rfc2217 upper case, IPv6")
        << " RFC2217://[fe80::1]:7000" << DeviceSpec::Kind::Rfc2217 << ""
        << "fe80::1" << 7000;
}

void TestPortSettings::parsesDeviceSpec() {
    QFETCH(QString, text);
    QFETCH(DeviceSpec::Kind, kind);
    QFETCH(QString, path);
    QFETCH(QString, host);
    QFETCH(int, tcpPort);
    DeviceSpec expected;
    expected.kind = kind;
    expected.path = path;
    expected.host = host;
    // The column is an int, while the structure holds 16 bits; the largest row, 65535, just fits.
    expected.tcpPort = quint16(tcpPort);
    QCOMPARE(ParseDeviceSpec(text), expected);
}

void TestPortSettings::refusesDeviceSpec_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    // A device path has to begin with a slash, which rules out this row and the next two.
    QTest::newRow("relative path") << "ttyS0";
    QTest::newRow("dot path") << "./ttyS0";
    QTest::newRow("Windows name") << "COM1";
    QTest::newRow("unknown scheme") << "telnet://host:23";
    QTest::newRow("loop with a tail") << "loop://x";
    QTest::newRow("socket without port") << "socket://host";
    QTest::newRow("socket empty port") << "socket://host:";
    QTest::newRow("socket without host") << "socket://:4001";
    QTest::newRow("socket port 0") << "socket://host:0";
    // 65536 is the first number past 16 bits and would wrap to port 0 if it were cut down
    // unchecked; 70000 below would become 4464.
    QTest::newRow("socket port too large") << "socket://host:65536";
    QTest::newRow("socket port not a number") << "socket://host:telnet";
    // Without brackets it is unclear where the address ends and the port begins, so the text is
    // refused.
    QTest::newRow("socket bare IPv6") << "socket://::1:23";
    QTest::newRow("socket unclosed bracket") << "socket://[::1:23";
    QTest::newRow("rfc2217 without port") << "rfc2217://host";
    QTest::newRow("rfc2217 without host") << "rfc2217://:2001";
    QTest::newRow("rfc2217 port too large") << "rfc2217://host:70000";
}

void TestPortSettings::refusesDeviceSpec() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(Error, ParseDeviceSpec(text));
}

void TestPortSettings::devicesForPorts() {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarvelink.ini");
    // The ini file does not exist yet: that is no error, and the default applies, which is
    // /dev/ttyS followed by the port number minus one.
    QCOMPARE(DeviceForPort(1, path), QString("/dev/ttyS0"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Port=4 stands in another section and must not be taken for an assignment. The blanks around
    // the key and value of port 1 have to be trimmed.
    file.write("[Setting]\nPort=4\n[ports]\n 1 = /dev/ttyUSB0 \n4=loop://\n");
    // Closing flushes the buffered text to disk; before that, the next call might find an empty
    // file.
    file.close();
    QCOMPARE(DeviceForPort(1, path), QString("/dev/ttyUSB0"));
    QCOMPARE(DeviceForPort(4, path), QString("loop://"));
    // Ports 3 and 12 are not listed, so they fall back to the default even though the file exists.
    QCOMPARE(DeviceForPort(3, path), QString("/dev/ttyS2"));
    QCOMPARE(DeviceForPort(12, path), QString("/dev/ttyS11"));
}

// The pause is 3.5 characters long, a character being the start bit, data bits, parity bit if any,
// and stop bits. For 9600,n,8,1 that is 10 * 3.5 = 35 bits, or 3645833.3 ns, rounded up to 3645834
// so that the pause is not too short.
void TestPortSettings::silentIntervalEndsAFrame_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<qint64>("ns");
    QTest::newRow("9600 8N1: 35 bits") << "9600,n,8,1" << qint64(3645834);
    QTest::newRow("parity adds a bit") << "19200,e,8,1" << qint64(2005209);
    // 1 + 8 + 1.5 = 10.5 bits, times 3.5 is 36.75 bits; at 9600 baud that is exactly 3828125 ns,
    // so nothing is rounded.
    QTest::newRow("1.5 stop bits") << "9600,n,8,1.5" << qint64(3828125);
    QTest::newRow("7E2 at 1200") << "1200,e,7,2" << qint64(32083334);
    // 35 bits would take just 911458.3 ns at this rate, so the lower limit of 1750000 ns applies.
    QTest::newRow("above 19200 never below 1.75 ms") << "38400,n,8,1" << qint64(1750000);
    QTest::newRow("115200") << "115200,n,8,1" << qint64(1750000);
    // 1 + 5 + 1 = 7 bits, times 3.5 is 24.5 bits, which take 81666666.7 ns at 300 baud.
    QTest::newRow("5N1 at 300") << "300,n,5,1" << qint64(81666667);
}

void TestPortSettings::silentIntervalEndsAFrame() {
    QFETCH(QString, settings);
    QFETCH(qint64, ns);
    QCOMPARE(SilentIntervalNs(ParseLineSettings(settings)), ns);
}

QTEST_APPLESS_MAIN(TestPortSettings)
#include "tst_portsettings.moc"
