/*
 * Checks the telnet layer and the serial port control built on it, from single bytes up to an open
 * port. The lower tests feed hex streams to TelnetDecoder, EscapeIac, ComPortSubnegotiation and
 * TelnetOptions and compare bytes, events as text or option states. The upper tests start a
 * ScriptedServer on a loopback port, write its address into an ini file and open an MSComm from
 * that file. The server sends each answer once it has heard the request its script awaits, so an
 * expected reply or signal also shows that the client sent the right bytes.
 */
#include "platform/core/errors.h"
#include "platform/core/telnet.h"
#include "platform/serial/mscomm.h"
#include "tests/support/loopbackserver.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <unistd.h>

using namespace Tarvelink;

// Lets the option state be a column type in the negotiation table.
Q_DECLARE_METATYPE(Tarvelink::TelnetOptions::State)

namespace {

// fromHex() skips characters that are not hex digits, so a typing error in a table changes the
// bytes without any message.
QByteArray Hex(const char *hex) {
    return QByteArray::fromHex(hex);
}

// Events in a form a table can hold and a failure can show.
QString Describe(const QList<TelnetEvent> &events) {
    // Options and commands are printed in decimal and subnegotiation data in hex, so the bytes ff
    // fd 2c read as DO 44. No events give an empty string.
    QStringList parts;
    for (const TelnetEvent &event : events) {
        switch (event.command) {
        case Telnet::Will:
            parts << QStringLiteral("WILL %1").arg(event.option);
            break;
        case Telnet::Wont:
            parts << QStringLiteral("WONT %1").arg(event.option);
            break;
        case Telnet::Do:
            parts << QStringLiteral("DO %1").arg(event.option);
            break;
        case Telnet::Dont:
            parts << QStringLiteral("DONT %1").arg(event.option);
            break;
        case Telnet::Sb:
            parts << QStringLiteral("SB %1 %2").arg(event.option).arg(QString(event.data.toHex()));
            break;
        default:
            parts << QStringLiteral("CMD %1").arg(event.command);
            break;
        }
    }
    return parts.join(QStringLiteral("; "));
}

// What a stream decodes to, with the events already as the text from Describe() so that a failed
// comparison prints them.
struct Decoded {
    QByteArray payload;
    QString events;
};

// The cuts are offsets into wire in ascending order, none beyond its end, since sliced() requires
// a valid range. One decoder sees all the pieces, so a command split by a cut depends on the state
// it keeps between calls. With 13 bytes and a cut at 3 the pieces are bytes 0 to 2 and 3 to 12.
Decoded FeedInPieces(const QByteArray &wire, const QList<qsizetype> &cuts) {
    TelnetDecoder decoder;
    Decoded result;
    QList<TelnetEvent> events;
    qsizetype from = 0;
    for (const qsizetype cut : cuts + QList<qsizetype>{wire.size()}) {
        const TelnetChunk chunk = decoder.feed(QByteArrayView(wire).sliced(from, cut - from));
        result.payload += chunk.payload;
        events += chunk.events;
        from = cut;
    }
    result.events = Describe(events);
    return result;
}

// ser2net's opening in telnet(rfc2217) mode.
const QByteArray Ser2netGreeting = Hex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c");

// Options the client is willing to perform itself, followed by those it accepts from the server.
// The order matters to negotiates(): offer() is expected to send WILL 0, WILL 3, WILL 44, then DO
// 0, DO 3.
const QList<quint8> LocalOptions{Telnet::Binary, Telnet::SuppressGoAhead, Telnet::ComPortOption};
const QList<quint8> RemoteOptions{Telnet::Binary, Telnet::SuppressGoAhead};

struct ScriptStep {
    QByteArray awaited; // sent once the client's bytes so far contain this
    QByteArray answer;
};

// A server that plays its script, then keeps the connection until the client
// leaves, or closes it when told to.
class ScriptedServer {
public:
    // The lambda takes the steps over by move and owns them. Serve() is static and gets what it
    // needs as arguments, so it does not touch this object.
    ScriptedServer(QList<ScriptStep> steps, bool closeAtEnd)
        : m_server([steps = std::move(steps), closeAtEnd](int peer) {
              Serve(peer, steps, closeAtEnd);
          }) {}

    quint16 port() const { return m_server.port(); }

private:
    // Waits up to 10 seconds, so a client that stays silent cannot hang the test run. A timeout
    // and a failed poll() both give false; a closed connection gives true, and the read() after it
    // returns 0.
    static bool Readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 10000) > 0;
    }

    static void Serve(int peer, const QList<ScriptStep> &steps, bool closeAtEnd) {
        // Collects what the client sent and is not cleared between steps, so a request that came
        // in the same read as an earlier one is still found.
        QByteArray heard;
        char buffer[4096];
        bool open = true;
        for (const ScriptStep &step : steps) {
            while (open && !heard.contains(step.awaited)) {
                // A timeout is treated like the end of the connection: n becomes 0 and open false,
                // which makes the remaining steps do nothing. A read error gives -1, and qMax()
                // turns that into an append of no bytes.
                const ssize_t n = Readable(peer) ? ::read(peer, buffer, sizeof buffer) : 0;
                open = n > 0;
                heard.append(buffer, qMax<ssize_t>(n, 0));
            }
            // An empty answer writes 0 bytes, which is no error, so a step can wait for a request
            // without replying to it.
            if (open && ::write(peer, step.answer.constData(), size_t(step.answer.size())) < 0)
                open = false;
        }
        // Reading on and discarding keeps Serve() from returning while the client still uses the
        // connection. It ends when the client closes or sends nothing for 10 seconds.
        while (open && !closeAtEnd)
            open = Readable(peer) && ::read(peer, buffer, sizeof buffer) > 0;
    }

    LoopbackServer m_server;
};

} // namespace

// Placed after the unnamed namespace because the macro has to be used at global scope. It lets
// lists of steps be a table column.
Q_DECLARE_METATYPE(ScriptStep)

class TestRfc2217 : public QObject {
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void longSubnegotiationIsCut();
    void escapes_data();
    void escapes();
    void escapingRoundTrips();
    void comPortSubnegotiations_data();
    void comPortSubnegotiations();
    void negotiates_data();
    void negotiates();
    void opensAgainstScriptedServer_data();
    void opensAgainstScriptedServer();
    void controlLinesAgainstScriptedServer_data();
    void controlLinesAgainstScriptedServer();
};

void TestRfc2217::decodes_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("events");
    QTest::newRow("plain bytes") << Hex("00416af0fafe") << Hex("00416af0fafe") << "";
    QTest::newRow("doubled IAC is one 0xFF") << Hex("41ffff42ffffffff") << Hex("41ff42ffff") << "";
    QTest::newRow("ser2net greeting")
        << Ser2netGreeting << QByteArray() << "WILL 3; DO 3; WILL 1; DONT 1; DO 0; WILL 0; DO 44";
    // 0x65 is 101, the rate request code 1 plus the server's offset of 100, and 0x00004b00 is
    // 19200.
    QTest::newRow("baud rate answer")
        << Hex("fffa2c6500004b00fff0") << QByteArray() << "SB 44 6500004b00";
    QTest::newRow("escaped 0xFF inside a subnegotiation")
        << Hex("fffa2c650000ffffffff0000fff0") << QByteArray() << "SB 44 650000ffff0000";
    // 0xF0 ends a subnegotiation only after an IAC. Alone it is data, so the result is 66f0.
    QTest::newRow("SE without IAC inside a subnegotiation")
        << Hex("fffa2c66f0fff0") << QByteArray() << "SB 44 66f0";
    QTest::newRow("state notices between data bytes")
        << Hex("78fffa2c6a60fff079fffa2c6b30fff07a") << QByteArray("xyz")
        << "SB 44 6a60; SB 44 6b30";
    QTest::newRow("other commands are events")
        << Hex("61fff162fff9") << QByteArray("ab") << "CMD 241; CMD 249";
    // IAC WILL arrives where IAC SE was due. The open subnegotiation is reported with what it has,
    // then WILL 0, and the 41 after it is payload again.
    QTest::newRow("subnegotiation ended by a command")
        << Hex("fffa2c01fffb0041") << QByteArray("A") << "SB 44 01; WILL 0";
    // The lone 0xFF at the end may be the start of a command, so it is held back and gives neither
    // payload nor an event.
    QTest::newRow("empty subnegotiation") << Hex("fffa2cfff0ff") << QByteArray() << "SB 44 ";
}

// Every cut of the stream into two pieces, and byte by byte, decodes the
// same as the whole: the network may split a command anywhere.
void TestRfc2217::decodes() {
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, payload);
    QFETCH(QString, events);
    const Decoded whole = FeedInPieces(wire, {});
    QCOMPARE(whole.payload, payload);
    QCOMPARE(whole.events, events);
    // Cuts at 0 and at wire.size() are included, so feeding an empty piece must change nothing.
    for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
        const Decoded split = FeedInPieces(wire, {cut});
        QCOMPARE(split.payload, payload);
        QCOMPARE(split.events, events);
    }
    QList<qsizetype> everyByte;
    for (qsizetype cut = 1; cut < wire.size(); ++cut)
        everyByte << cut;
    const Decoded bytewise = FeedInPieces(wire, everyByte);
    QCOMPARE(bytewise.payload, payload);
    QCOMPARE(bytewise.events, events);
}

void TestRfc2217::longSubnegotiationIsCut() {
    TelnetDecoder decoder;
    const QByteArray huge(100000, 'x');
    // The subnegotiation is left open after 100000 bytes. None of them may come out as payload,
    // even those beyond what the decoder stores.
    TelnetChunk chunk = decoder.feed(Hex("fffa2c") + huge);
    QVERIFY(chunk.payload.isEmpty());
    // Once IAC SE arrives, the decoder has to be back in step: one event with shortened data, then
    // "after" as payload. The test asks for less than 10000 stored bytes and does not fix the
    // exact limit.
    chunk = decoder.feed(Hex("fff0") + QByteArray("after"));
    QCOMPARE(chunk.payload, QByteArray("after"));
    QCOMPARE(chunk.events.size(), 1);
    QVERIFY(chunk.events[0].data.size() < 10000);
}

void TestRfc2217::escapes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no IAC") << Hex("0041f0fafe") << Hex("0041f0fafe");
    QTest::newRow("one 0xFF") << Hex("ff") << Hex("ffff");
    QTest::newRow("a run of 0xFF") << Hex("41ffff00ff") << Hex("41ffffffff00ffff");
    // Doubling the 0xFF is enough: the receiver reads ff ff as one data byte, and fb 2c then
    // follows as plain data instead of WILL 44.
    QTest::newRow("looks like a command") << Hex("fffb2c") << Hex("fffffb2c");
}

void TestRfc2217::escapes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, wire);
    QCOMPARE(EscapeIac(bytes), wire);
}

void TestRfc2217::escapingRoundTrips() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. A good
    // quarter of them are 0xFF, which makes long runs where a cut can fall between the two bytes
    // of a doubled pair.
    QRandomGenerator random(2217);
    for (int i = 0; i < 20000; ++i)
        bytes.append(char(random.bounded(4) == 0 ? 0xFF : random.bounded(256)));
    const Decoded decoded = FeedInPieces(EscapeIac(bytes), {1, 2, 511, 4096, 4097, 9999});
    QCOMPARE(decoded.payload, bytes);
    QCOMPARE(decoded.events, QString());
}

// The payload is given without doubling. A rate takes four bytes, high byte first, so 19200 is 00
// 00 4b 00, while size, parity and stop bits take one byte each.
void TestRfc2217::comPortSubnegotiations_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("19200 baud") << int(ComPort::SetBaudRate) << Hex("00004b00")
                                << Hex("fffa2c0100004b00fff0");
    QTest::newRow("baud with 0xFF bytes doubled")
        << int(ComPort::SetBaudRate) << Hex("0000ffff") << Hex("fffa2c010000fffffffffff0");
    QTest::newRow("8 data bits") << int(ComPort::SetDataSize) << Hex("08") << Hex("fffa2c0208fff0");
    QTest::newRow("even parity") << int(ComPort::SetParity) << Hex("03") << Hex("fffa2c0303fff0");
    QTest::newRow("1.5 stop bits")
        << int(ComPort::SetStopSize) << Hex("03") << Hex("fffa2c0403fff0");
}

void TestRfc2217::comPortSubnegotiations() {
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, wire);
    QCOMPARE(ComPortSubnegotiation(quint8(code), payload), wire);
    const Decoded decoded = FeedInPieces(wire, {});
    // Decoding must give back the code followed by the payload as it was before the doubling. The
    // 19200 row, for example, reads SB 44 0100004b00.
    QCOMPARE(decoded.events,
             QStringLiteral("SB 44 %1").arg(QString((char(code) + payload).toHex())));
}

void TestRfc2217::negotiates_data() {
    using S = TelnetOptions::State;
    QTest::addColumn<bool>("offerFirst");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("replies");
    QTest::addColumn<S>("comPort");
    QTest::addColumn<S>("remoteBinary");
    QTest::newRow("offers unanswered")
        << true << QByteArray() << QByteArray() << S::WantYes << S::WantYes;
    // Most of the greeting answers offers already made and needs no reply. WILL 1 is unwanted and
    // gets DONT 1, while the server's own DONT 1 concerns an option that is off and stays
    // unanswered.
    QTest::newRow("ser2net greeting crossing the offers")
        << true << Ser2netGreeting << Hex("fffe01") << S::Yes << S::Yes;
    QTest::newRow("server refuses serial port control")
        << true << Hex("fffe2cfffc00") << QByteArray() << S::No << S::No;
    // DO 44 and WILL 0 are accepted with WILL 44 and DO 0. Their repeats get no reply, since two
    // sides that confirm each repeat could go on forever.
    QTest::newRow("server offers first")
        << false << Hex("fffd2cfffb00fffb00fffd2c") << Hex("fffb2cfffd00") << S::Yes << S::Yes;
    // A refused option stays off, so a new request for it is again a request for a change and is
    // refused again: WILL 1, DO 24, WILL 1 give DONT 1, WONT 24, DONT 1.
    QTest::newRow("unwanted options refused each time")
        << false << Hex("fffb01fffd18fffb01") << Hex("fffe01fffc18fffe01") << S::No << S::No;
    // The first WONT 0 is confirmed with DONT 0. The second finds the option already off and gets
    // no reply.
    QTest::newRow("agreed option switched off is acknowledged once")
        << true << Hex("fffd2cfffb00fffc00fffc00fffe2c") << Hex("fffe00fffc2c") << S::No << S::No;
    QTest::newRow("requests for the state in force get no reply")
        << true << Hex("fffd2cfffd2cfffb00fffb00fffd2cfffb03fffb03") << QByteArray() << S::Yes
        << S::Yes;
    QTest::newRow("switching off what never was on is ignored")
        << false << Hex("fffe2cfffc00") << QByteArray() << S::No << S::No;
}

// Whatever the order of offers, every request is answered at most once and
// the client ends up with the options the server agreed to.
void TestRfc2217::negotiates() {
    QFETCH(bool, offerFirst);
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, replies);
    QFETCH(TelnetOptions::State, comPort);
    QFETCH(TelnetOptions::State, remoteBinary);
    TelnetOptions options(LocalOptions, RemoteOptions);
    if (offerFirst)
        QCOMPARE(options.offer(), Hex("fffb00fffb03fffb2cfffd00fffd03"));
    TelnetDecoder decoder;
    QByteArray answered;
    for (const TelnetEvent &event : decoder.feed(received).events)
        answered += options.answer(event.command, event.option);
    // Compared as spaced hex so that a failure shows readable bytes.
    QCOMPARE(answered.toHex(' '), replies.toHex(' '));
    QCOMPARE(options.local(Telnet::ComPortOption), comPort);
    QCOMPARE(options.remote(Telnet::Binary), remoteBinary);
    // Option 1 is in neither list, so no row may switch it on.
    QCOMPARE(options.local(1), TelnetOptions::State::No);
}

void TestRfc2217::opensAgainstScriptedServer_data() {
    QTest::addColumn<QList<ScriptStep>>("script");
    QTest::addColumn<bool>("closeAtEnd");
    QTest::addColumn<QString>("failure"); // part of the opening's error; empty: it opens
    QTest::addColumn<QByteArray>("received");
    const QByteArray baudRequest = Hex("fffa2c0100004b00fff0"); // 19200
    const ScriptStep agree{"", Hex("fffd2c")};
    // The bytes "hi" and a doubled 0xFF come in the same write as the rate confirmation. They must
    // be kept until the port is open and be read as "hi" and one 0xFF.
    QTest::newRow("confirmed, bytes arrive during the opening")
        << QList<ScriptStep>{agree, {baudRequest, Hex("fffa2c6500004b00fff0") + "hi\xFF\xFF"}}
        << false << "" << QByteArray("hi\xFF");
    QTest::newRow("control refused") << QList<ScriptStep>{{"", Hex("fffe2c")}} << false
                                     << "refuses serial port control" << QByteArray();
    // 0x2580 is 9600. An answer with another rate than the one asked for has to fail the opening.
    QTest::newRow("other rate set")
        << QList<ScriptStep>{agree, {baudRequest, Hex("fffa2c6500002580fff0")}} << false
        << "set 9600 baud instead of 19200" << QByteArray();
    QTest::newRow("closed before confirming")
        << QList<ScriptStep>{agree, {baudRequest, ""}} << true << "closed" << QByteArray();
}

// What the client makes of servers that do not simply agree; bytes that
// came with the answers are announced once the opening has returned.
void TestRfc2217::opensAgainstScriptedServer() {
    QFETCH(QList<ScriptStep>, script);
    QFETCH(bool, closeAtEnd);
    QFETCH(QString, failure);
    QFETCH(QByteArray, received);
    // The server is started first because its port number goes into the ini file.
    ScriptedServer server(script, closeAtEnd);
    QVERIFY(server.port() != 0);
    QTemporaryDir dir;
    const QString ini = dir.filePath("tarvelink.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Ports]\n1=rfc2217://127.0.0.1:%1\n").arg(server.port()).toUtf8());
    // Closing flushes the text to disk before MSComm is given the file.
    file.close();

    MSComm comm(ini);
    QSignalSpy onComm(&comm, &MSComm::OnComm);
    QSignalSpy lost(&comm, &MSComm::DeviceLost);
    comm.setSettings("19200,n,8,1");
    try {
        comm.setPortOpen(true);
        // Reached when the opening did not throw, which is right only for rows without a failure
        // text.
        QVERIFY2(failure.isEmpty(), "opened");
    } catch (const Error &e) {
        QVERIFY2(!failure.isEmpty() && e.description().contains(failure),
                 qPrintable(e.description()));
        QVERIFY(!comm.portOpen());
        // A failed opening is reported by the exception alone; DeviceLost must not follow it from
        // the event loop.
        QVERIFY(!lost.wait(100));
        return;
    }
    // wait() reacts only to a signal sent after it starts. It would time out if OnComm had already
    // been raised inside setPortOpen().
    QVERIFY(onComm.wait());
    QCOMPARE(comm.input(), received);
    comm.setPortOpen(false);
    QCOMPARE(lost.count(), 0);
}

// The table stores these as int, and the test casts them back.
enum class LineAction { DtrOff, DtrOn, RtsOff, RtsOn, Break, DtrOffBeforeOpening };

void TestRfc2217::controlLinesAgainstScriptedServer_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("requests"); // SET-CONTROL values the server must see, in order
    QTest::addColumn<int>("state");           // its NOTIFY-MODEMSTATE answer to the last one
    QTest::addColumn<QString>("lamps");       // CTS DSR DCD RI afterwards
    // In the state byte 0x10 is CTS, 0x20 DSR, 0x40 RI and 0x80 DCD. The lamps are in the order
    // CTS, DSR, DCD, RI, so 0x30 gives 1100 and 0x80 gives 0010.
    QTest::newRow("DTR off") << int(LineAction::DtrOff) << Hex("09") << 0x30 << "1100";
    QTest::newRow("DTR on") << int(LineAction::DtrOn) << Hex("08") << 0x80 << "0010";
    QTest::newRow("RTS off") << int(LineAction::RtsOff) << Hex("0c") << 0x20 << "0100";
    QTest::newRow("RTS on") << int(LineAction::RtsOn) << Hex("0b") << 0x10 << "1000";
    QTest::newRow("break on, then off") << int(LineAction::Break) << Hex("0506") << 0x40 << "0001";
    QTest::newRow("DTR switched off before opening goes out at the opening")
        << int(LineAction::DtrOffBeforeOpening) << Hex("09") << 0xf0 << "1111";
}

// Each control reaches the server as its SET-CONTROL request, and the
// server's modem state notice reaches the four lamps.
void TestRfc2217::controlLinesAgainstScriptedServer() {
    QFETCH(int, action);
    QFETCH(QByteArray, requests);
    QFETCH(int, state);
    QFETCH(QString, lamps);
    const QByteArray baudRequest = Hex("fffa2c0100004b00fff0");
    QList<ScriptStep> script{{"", Hex("fffd2c")}, {baudRequest, Hex("fffa2c6500004b00fff0")}};
    // Each request becomes a step of its own, and the last one alone is answered with the modem
    // state. For the break, 05 is awaited without a reply and 06 brings the notice, so the lamps
    // change only if both requests were heard.
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const bool last = i == requests.size() - 1;
        script.append(
            {ComPortSubnegotiation(ComPort::SetControl, requests.mid(i, 1)),
             last ? ComPortSubnegotiation(ComPort::ServerOffset + ComPort::NotifyModemState,
                                          QByteArray(1, char(state)))
                  : QByteArray()});
    }
    ScriptedServer server(script, false);
    QVERIFY(server.port() != 0);
    QTemporaryDir dir;
    const QString ini = dir.filePath("tarvelink.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Ports]\n1=rfc2217://127.0.0.1:%1\n").arg(server.port()).toUtf8());
    file.close();

    MSComm comm(ini);
    comm.setSettings("19200,n,8,1");
    // Set while the port is still closed, so the request has to be sent as part of the opening.
    if (LineAction(action) == LineAction::DtrOffBeforeOpening)
        comm.setDTREnable(false);
    comm.setPortOpen(true);
    QCOMPARE(comm.controlLinesMissing(), QString());
    QSignalSpy modem(&comm, &MSComm::ModemLinesChanged);
    QSignalSpy breakChanged(&comm, &MSComm::BreakChanged);
    switch (LineAction(action)) {
    case LineAction::DtrOff:
        comm.setDTREnable(false);
        break;
    case LineAction::DtrOn:
        comm.setDTREnable(true);
        break;
    case LineAction::RtsOff:
        comm.setRTSEnable(false);
        break;
    case LineAction::RtsOn:
        comm.setRTSEnable(true);
        break;
    case LineAction::Break:
        // sendBreak() returns while the break is still on; it ends later, from the event loop.
        comm.sendBreak();
        QVERIFY(comm.breakActive());
        QVERIFY(breakChanged.wait());
        // BreakChanged is expected twice, for on and off. If sendBreak() itself raised the first
        // signal, the wait above has already caught the second, and waiting once more would time
        // out.
        QVERIFY(breakChanged.count() == 2 || breakChanged.wait());
        QVERIFY(!comm.breakActive());
        break;
    case LineAction::DtrOffBeforeOpening:
        break;
    }
    QVERIFY(modem.wait());
    const ModemLines lines = comm.modemLines();
    const auto bit = [](bool on) { return on ? QChar('1') : QChar('0'); };
    QCOMPARE(QString() + bit(lines.cts) + bit(lines.dsr) + bit(lines.dcd) + bit(lines.ri), lamps);
    comm.setPortOpen(false);
}

// Creates an application object without a GUI; the waits on QSignalSpy need its event loop.
QTEST_GUILESS_MAIN(TestRfc2217)
#include "tst_rfc2217.moc"
