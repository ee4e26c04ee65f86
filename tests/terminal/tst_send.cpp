/*
 * Checks what the terminal sends, what it logs for it and which boxes it shows, with a rig whose
 * far end the test can read. A send reads the text in the representation chosen in the shell, and
 * either all its bytes go out and are echoed in the log or nothing does and, in the single sends
 * tested here, a box says why. The later tests switch on timed sending or let data arrive, and
 * check that boxes do not stack up and that a peer that never reads cannot make the output queue
 * grow without limit.
 */
#include "terminalrig.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Tarvelink;

using Lines = QList<QByteArray>;

namespace {

// The values are joined without a closing comma, so a count of 1025 means 1025 values and 1024
// commas.
QString ManyValues(int count, const QString &value) {
    QStringList values;
    for (int i = 0; i < count; ++i)
        values.append(value);
    return values.join(u',');
}

const QByteArray Marker("\xEE\xEF\xEE\xEF");

} // namespace

class TestSend : public QObject {
    Q_OBJECT
private slots:
    void sendOnce_data();
    void sendOnce();
    void failedOutputLogsNothing();
    void sendingStartsOneIntervalLaterAndTicks();
    void tickBoxesDoNotPileUp();
    void blockBoxesDoNotPileUpAndBlocksGoOnBeingLogged();
    void ticksIntoAPeerThatNeverReadsAreSkipped_data();
    void ticksIntoAPeerThatNeverReadsAreSkipped();
};

void TestSend::sendOnce_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("sendStr");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<int>("boxIcon");
    const int dec = 1, hex = 2, ascii = 0;
    const int none = int(MsgIcon::None), error = int(MsgIcon::Error),
              warning = int(MsgIcon::Warning);
    // An empty box text tells the test that no box may appear; title and icon are then not looked
    // at.
    const QString noBox;
    const QString w255 = QStringLiteral("Warning:Sending byte can't exceed 255!");
    const QString wFF = QStringLiteral("Warning:Sending byte can't exceed FF!");
    const QString wEmpty = QStringLiteral("Warning: Sending text can't be empty!");
    const QString W = QStringLiteral("Warning");

    QTest::newRow("dec 65,66,67") << dec << "65,66,67" << QByteArray("ABC")
                                  << Lines{"Sending: 65 66 67"} << noBox << "" << none;
    QTest::newRow("dec blanks ignored")
        << dec << "1, 2" << QByteArray("\x01\x02") << Lines{"Sending: 1 2"} << noBox << "" << none;
    // An empty piece counts as the end, so the 3 is never sent, and no box warns of it.
    QTest::newRow("dec empty piece ends the list")
        << dec << "1,,3" << QByteArray("\x01") << Lines{"Sending: 1"} << noBox << "" << none;
    QTest::newRow("dec trailing comma")
        << dec << "1,2," << QByteArray("\x01\x02") << Lines{"Sending: 1 2"} << noBox << "" << none;
    QTest::newRow("dec single value")
        << dec << "12" << QByteArray("\x0C") << Lines{"Sending: 12"} << noBox << "" << none;
    // The first piece is empty, so the whole text ",5" is read as one value. It does not start
    // with a number and gives 0.
    QTest::newRow("dec leading comma reads the whole text")
        << dec << ",5" << QByteArray(1, '\0') << Lines{"Sending: 0"} << noBox << "" << none;
    QTest::newRow("dec 255") << dec << "255" << QByteArray("\xFF") << Lines{"Sending: 255"} << noBox
                             << "" << none;
    QTest::newRow("dec 256") << dec << "256" << QByteArray() << Lines{} << w255 << W << error;
    QTest::newRow("dec 255.5") << dec << "255.5" << QByteArray() << Lines{} << w255 << W << error;
    // Halves go to the even neighbour: 12.5 becomes 12 and 13.5, in the next row, becomes 14.
    QTest::newRow("dec 12.5 to even")
        << dec << "12.5" << QByteArray("\x0C") << Lines{"Sending: 12"} << noBox << "" << none;
    QTest::newRow("dec 13.5 to even")
        << dec << "13.5" << QByteArray("\x0E") << Lines{"Sending: 14"} << noBox << "" << none;
    // A negative value gets a plain box without title or icon, unlike a value that is too large.
    QTest::newRow("dec -1") << dec << "-1" << QByteArray() << Lines{} << "Overflow"
                            << "" << none;
    // The values are all checked before output starts, so the good 1 and 2 are held back with the
    // 300.
    QTest::newRow("dec refused value sends nothing before it")
        << dec << "1,2,300" << QByteArray() << Lines{} << w255 << W << error;
    QTest::newRow("dec 10") << dec << "10" << QByteArray("\x0A") << Lines{"Sending: 10"} << noBox
                            << "" << none;
    // This is the largest list accepted; one value more is refused as a whole. The lines are left
    // empty because the test only counts them for sends above 16 bytes.
    QTest::newRow("dec 1025 values") << dec << ManyValues(1025, "7") << QByteArray(1025, '\x07')
                                     << Lines{} << noBox << "" << none;
    QTest::newRow("dec 1026 values")
        << dec << ManyValues(1026, "7") << QByteArray() << Lines{} << "Subscript out of range"
        << "" << none;
    // An empty text gets the Warning icon, while a value that is too large gets the Error icon.
    QTest::newRow("dec empty text")
        << dec << "" << QByteArray() << Lines{} << wEmpty << W << warning;
    QTest::newRow("hex 1f,FF") << hex << "1f,FF" << QByteArray("\x1F\xFF")
                               << Lines{"Sending: 1F FF"} << noBox << "" << none;
    QTest::newRow("hex 100") << hex << "100" << QByteArray() << Lines{} << wFF << W << error;
    // Read as signed 16-bit numbers, FFFF would be -1 and 8000 would be -32768, and both would
    // slip under the limit of FF. These two rows make sure they are refused as too large.
    QTest::newRow("hex FFFF") << hex << "FFFF" << QByteArray() << Lines{} << wFF << W << error;
    QTest::newRow("hex 8000") << hex << "8000" << QByteArray() << Lines{} << wFF << W << error;
    QTest::newRow("hex 10 is sixteen")
        << hex << "10" << QByteArray("\x10") << Lines{"Sending: 10"} << noBox << "" << none;
    QTest::newRow("hex blanks ignored")
        << hex << "41, 42" << QByteArray("AB") << Lines{"Sending: 41 42"} << noBox << "" << none;
    QTest::newRow("hex empty piece ends the list")
        << hex << "1,,3" << QByteArray("\x01") << Lines{"Sending: 01"} << noBox << "" << none;
    QTest::newRow("hex trailing comma") << hex << "1,2," << QByteArray("\x01\x02")
                                        << Lines{"Sending: 01 02"} << noBox << "" << none;
    QTest::newRow("hex leading comma")
        << hex << ",5" << QByteArray(1, '\0') << Lines{"Sending: 00"} << noBox << "" << none;
    QTest::newRow("hex not a number reads 0")
        << hex << "zz" << QByteArray(1, '\0') << Lines{"Sending: 00"} << noBox << "" << none;
    QTest::newRow("hex 1026 values")
        << hex << ManyValues(1026, "a") << QByteArray() << Lines{} << "Subscript out of range"
        << "" << none;
    QTest::newRow("hex empty text")
        << hex << "" << QByteArray() << Lines{} << wEmpty << W << warning;
    QTest::newRow("ascii as text, one line")
        << ascii << "Hello, port" << QByteArray("Hello, port") << Lines{"Sending: Hello, port"}
        << noBox << "" << none;
    // The text goes out in Windows-1252, one byte a character: the euro sign, U+20AC, becomes 80,
    // which Latin-1 could not give.
    QTest::newRow("ascii 1252 bytes")
        << ascii << QStringLiteral("\u00E9\u20AC") << QByteArray("\xE9\x80")
        << Lines{"Sending: \xE9\x80"} << noBox << "" << none;
    QTest::newRow("ascii empty text")
        << ascii << "" << QByteArray() << Lines{} << wEmpty << W << warning;
}

void TestSend::sendOnce() {
    QFETCH(int, dataType);
    QFETCH(QString, sendStr);
    QFETCH(QByteArray, sent);
    QFETCH(Lines, lines);
    QFETCH(QString, boxText);
    QFETCH(QString, boxTitle);
    QFETCH(int, boxIcon);

    TerminalRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.terminal->Comm().portOpen());
    rig.shell.dataType = dataType;
    // Ascii is never wrapped; 4 bytes a line shows it.
    SetSetting(*rig.terminal, &TerminalSettings::LineBytes, dataType == 0 ? 4 : 16);
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, sendStr);
    rig.terminal->SendOnce();
    // The marker shows that nothing else reached the far end.
    rig.terminal->Comm().output(Marker);
    // Stray bytes before the marker would shift it and fail the comparison. In a refused row the
    // marker alone must arrive.
    QCOMPARE(rig.readFarEnd(sent.size() + Marker.size()), sent + Marker);

    if (sent.size() <= 16)
        QCOMPARE(rig.logLines(), lines);
    else
        QCOMPARE(rig.terminal->Log().count(), (sent.size() + 15) / 16);
    // The division rounds up: 1025 bytes at 16 a line give 65 lines.
    if (boxText.isEmpty()) {
        QVERIFY(rig.dialogs.boxes.empty());
    } else {
        QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
        QCOMPARE(rig.dialogs.boxes[0].text, boxText);
        QCOMPARE(rig.dialogs.boxes[0].title, boxTitle);
        QCOMPARE(int(rig.dialogs.boxes[0].icon), boxIcon);
    }
}

void TestSend::failedOutputLogsNothing() {
    TerminalRig rig;
    QVERIFY(rig.start());
    // The port is closed after a good start, so the send text itself is valid and only the output
    // can fail.
    rig.terminal->Comm().setPortOpen(false);
    for (int dataType : {0, 1, 2}) {
        rig.shell.dataType = dataType;
        rig.terminal->SendOnce();
    }
    QCOMPARE(rig.terminal->Log().count(), 0);
    // One box for each of the three representations, already there when SendOnce returns.
    QCOMPARE(rig.dialogs.boxes.size(), size_t(3));
    for (const auto &box : rig.dialogs.boxes) {
        QVERIFY(!box.text.isEmpty());
        QCOMPARE(box.title, QString());
        QCOMPARE(box.icon, MsgIcon::None);
    }
}

void TestSend::sendingStartsOneIntervalLaterAndTicks() {
    TerminalRig rig;
    QVERIFY(rig.start());
    rig.shell.dataType = 1;
    rig.terminal->Timer1().setInterval(50);
    QSignalSpy ticks(&rig.terminal->Timer1(), &SendTimer::Timer);
    rig.terminal->mnuSend_Click();
    QVERIFY(rig.terminal->Sending());
    QVERIFY(rig.terminal->Timer1().enabled());
    QCOMPARE(rig.shell.setSendReceiveStateCount, 2);
    // Nothing at the moment of switching on.
    QCoreApplication::processEvents();
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(rig.terminal->Log().count(), 0);

    // Nine bytes are three whole sends. More ticks may pass while they are read, so the checks
    // below ask for at least three.
    QCOMPARE(rig.readFarEnd(9), QByteArray("ABCABCABC"));
    QVERIFY(ticks.count() >= 3);
    QVERIFY(rig.terminal->Log().count() >= 3);
    QCOMPARE(rig.terminal->Log().line(0), QByteArray("Sending: 65 66 67"));

    rig.terminal->mnuSend_Click();
    QVERIFY(!rig.terminal->Sending());
    QVERIFY(!rig.terminal->Timer1().enabled());
}

void TestSend::tickBoxesDoNotPileUp() {
    TerminalRig rig;
    QVERIFY(rig.start());
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, QStringLiteral("300"));
    rig.shell.dataType = 1;
    rig.terminal->Timer1().setInterval(5);
    QSignalSpy ticks(&rig.terminal->Timer1(), &SendTimer::Timer);
    // The handler runs while its box counts as open. A second box opened from within the first
    // would raise depth to 2, and deepest keeps the highest value seen.
    int depth = 0, deepest = 0;
    // The first box stays "open" for ten more intervals.
    rig.dialogs.onMessageBox = [&](const RecordingDialogs::Box &) {
        deepest = qMax(deepest, ++depth);
        // Only the first box waits. Its wait runs an event loop, which gives further ticks the
        // chance to open a box inside it.
        if (rig.dialogs.boxes.size() == 1) {
            // A timer of its own measures the wait, so it ends even if the send timer is silent
            // while the box is open.
            QTimer clock;
            QSignalSpy intervals(&clock, &QTimer::timeout);
            clock.start(5);
            QTRY_VERIFY(intervals.count() >= 10);
        }
        --depth;
    };
    rig.terminal->mnuSend_Click();
    // More boxes must follow once the first is closed: a box holds back others only while it is
    // open.
    QTRY_VERIFY(rig.dialogs.boxes.size() >= 3);
    QCOMPARE(deepest, 1);
    QCOMPARE(rig.readFarEnd(1, 0), QByteArray());
    // Sending stays on after the failed sends.
    QVERIFY(rig.terminal->Sending());
    rig.terminal->mnuSend_Click();
}

void TestSend::blockBoxesDoNotPileUpAndBlocksGoOnBeingLogged() {
    TerminalRig rig;
    QVERIFY(rig.start());
    int depth = 0, deepest = 0;
    rig.dialogs.onMessageBox = [&](const RecordingDialogs::Box &) {
        deepest = qMax(deepest, ++depth);
        if (rig.dialogs.boxes.size() == 1) {
            // While the warning is open: another block is refused without a
            // box, LineBytes is mended, and the next block is logged.
            rig.writeFarEnd("second");
            // The refused block leaves no line and no box, so the refresh count is what shows that
            // it was handled. Mending LineBytes any earlier could let "second" into the log.
            QTRY_COMPARE(rig.shell.refreshStatusBarCount, 2);
            SetSetting(*rig.terminal, &TerminalSettings::LineBytes, 16);
            rig.writeFarEnd("third");
            QTRY_COMPARE(rig.terminal->Log().count(), 1);
        }
        --depth;
    };
    SetSetting(*rig.terminal, &TerminalSettings::LineBytes, 0);
    rig.writeFarEnd("first");
    QTRY_COMPARE(rig.dialogs.boxes.size(), size_t(1));
    QCOMPARE(deepest, 1);
    // The bytes are those of "third". The two blocks refused before it are gone and are not logged
    // later.
    QCOMPARE(rig.logLines(), Lines{"Received: 74 68 69 72 64"});
}

void TestSend::ticksIntoAPeerThatNeverReadsAreSkipped_data() {
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("sendStr");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("linesPerTick");
    // Text is not wrapped, so 300 bytes are one line. The 100 hex values of the next row fill six
    // lines of 16 and a seventh with the last 4.
    QTest::newRow("text") << 0 << QString(300, u'x') << QByteArray(300, 'x') << 1;
    QTest::newRow("hex values") << 2 << ManyValues(100, "5A") << QByteArray(100, 'Z') << 7;
}

// The device side is not read while thousands of ticks fire: the queue
// stays under its bound, the ticks that did not fit send nothing, and what
// did go out arrives whole and in order once the device reads again.
void TestSend::ticksIntoAPeerThatNeverReadsAreSkipped() {
    QFETCH(int, dataType);
    QFETCH(QString, sendStr);
    QFETCH(QByteArray, payload);
    QFETCH(int, linesPerTick);
    TerminalRig rig;
    QVERIFY(rig.start());
    rig.shell.dataType = dataType;
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, sendStr);
    constexpr int Ticks = 5000;
    qint64 largestQueue = 0;
    for (int tick = 0; tick < Ticks; ++tick) {
        // The signal is emitted by hand, so the ticks need no real intervals. Handling events
        // after each one lets the port write what it can.
        emit rig.terminal->Timer1().Timer();
        QCoreApplication::processEvents();
        largestQueue = qMax(largestQueue, rig.terminal->Comm().outBufferCount());
    }
    QVERIFY2(largestQueue <= 4096, qPrintable(QString::number(largestQueue)));
    QVERIFY(rig.dialogs.boxes.empty());
    // A skipped tick logs nothing, so the log tells how many were sent: 70 lines at 7 a tick are
    // 10 ticks.
    const int sentTicks = rig.terminal->Log().count() / linesPerTick;
    // Both ends matter: with no tick sent, or with none skipped, the test would not have reached
    // the full queue it is about.
    QVERIFY(sentTicks > 0 && sentTicks < Ticks);
    const QByteArray sent = rig.readFarEnd(qsizetype(sentTicks) * payload.size());
    QVERIFY(sent == payload.repeated(sentTicks));
    // Nothing may follow the logged payloads; a tick that did not fit must not leave a part of
    // itself behind.
    QCOMPARE(rig.readFarEnd(1, 100), QByteArray());
}

QTEST_MAIN(TestSend)
#include "tst_send.moc"
