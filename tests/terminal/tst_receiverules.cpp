#include "terminalrig.h"
#include "tests/support/memoryuse.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace Tarvelink;

using Lines = QList<QByteArray>;

namespace {

// Bytes written to the device side with a pause after each piece, from a
// thread of their own while the test runs the program's event loop.
struct Script {
    QList<QByteArray> pieces;
    QList<int> pausesMs;
};

void Play(TerminalRig &rig, const Script &script) {
    for (qsizetype i = 0; i < script.pieces.size(); ++i) {
        rig.writeFarEnd(script.pieces[i]);
        std::this_thread::sleep_for(std::chrono::milliseconds(script.pausesMs.value(i)));
    }
}

QString WithTools(const QString &tools) {
    return TerminalRig::DefaultSetting() + QStringLiteral("[Tools]\n") + tools;
}

// How many bytes the Hex lines show, however they are cut.
qsizetype HexBytes(const Lines &lines) {
    qsizetype count = 0;
    for (const QByteArray &line : lines)
        count += (line.size() - qsizetype(sizeof("Received: ")) + 2) / 3;
    return count;
}

} // namespace

class TestReceiveRules : public QObject {
    Q_OBJECT
private slots:
    void gapRuleSeparatesFramesBySilence();
    void autoGapSeparatesModbusFrames();
    void newlineRuleJoinsReadsIntoTextLines();
    void recordCarriesTimestamps();
    void floodStaysWithinTheLogBound();
};

// Frames of three pieces 5 ms apart, 40 ms of silence between frames: each
// frame stands on its own line however the reads fall. The rule reads the
// clock when a read arrives, so a machine too busy to keep the script's
// timing (a 5 ms pause that took 20) gets a few more tries; a wrong rule
// fails every one.
void TestReceiveRules::gapRuleSeparatesFramesBySilence() {
    Script script;
    Lines expected;
    for (int frame = 0; frame < 6; ++frame) {
        QByteArray hex;
        for (int piece = 0; piece < 3; ++piece) {
            const QByteArray bytes = QByteArray(2, char(frame * 16 + piece));
            script.pieces.append(bytes);
            script.pausesMs.append(piece < 2 ? 5 : 40);
            hex += bytes;
        }
        expected.append("Received: " + hex.toHex(' ').toUpper());
    }
    Lines seen;
    for (int attempt = 0; attempt < 5 && seen != expected; ++attempt) {
        TerminalRig rig;
        QVERIFY(rig.start(WithTools(QStringLiteral("LineBreak=Gap\nGapMs=20\n"))));
        std::thread writer([&] { Play(rig, script); });
        QTRY_COMPARE(HexBytes(rig.logLines()), HexBytes(expected));
        writer.join();
        seen = rig.logLines();
    }
    QCOMPARE(seen, expected);
}

// Modbus RTU at 9600 8N1: a byte every millisecond inside a frame, 15 ms
// between frames. GapMs=Auto ends a line after 3.6 ms of silence, where the
// 20 ms of the default gap would join the frames.
void TestReceiveRules::autoGapSeparatesModbusFrames() {
    const QList<QByteArray> frames{QByteArray::fromHex("010300000002c40b"),
                                   QByteArray::fromHex("0103040001000aabcd"),
                                   QByteArray::fromHex("110600010003")};
    Script script;
    Lines expected;
    for (const QByteArray &frame : frames) {
        for (qsizetype i = 0; i < frame.size(); ++i) {
            script.pieces.append(frame.mid(i, 1));
            script.pausesMs.append(i + 1 < frame.size() ? 1 : 15);
        }
        expected.append("Received: " + frame.toHex(' ').toUpper());
    }
    Lines seen;
    for (int attempt = 0; attempt < 5 && seen != expected; ++attempt) {
        TerminalRig rig;
        QVERIFY(rig.start(WithTools(QStringLiteral("LineBreak=Gap\nGapMs=Auto\n"))));
        QVERIFY(rig.terminal->Options().GapAuto);
        // The loop wakes as each byte comes; a test wait would look only
        // every 10 ms and join or cut the frames itself.
        QEventLoop loop;
        qsizetype received = 0;
        QObject::connect(rig.terminal.get(), &Terminal::BlockReceived, &loop,
                         [&](const QByteArray &block) {
                             received += block.size();
                             if (received >= HexBytes(expected))
                                 loop.quit();
                         });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        std::thread writer([&] { Play(rig, script); });
        loop.exec();
        writer.join();
        seen = rig.logLines();
    }
    QCOMPARE(seen, expected);
}

void TestReceiveRules::newlineRuleJoinsReadsIntoTextLines() {
    TerminalRig rig;
    QVERIFY(rig.start(WithTools(QStringLiteral("LineBreak=Newline\n"))));
    rig.shell.dataType = 0;
    const Script script{{"ver", "\r", "\nTarve", "link 2.7\r\nOK", "\r\n", "> "},
                        {2, 2, 2, 2, 2, 0}};
    std::thread writer([&] { Play(rig, script); });
    const Lines expected{"Received: ver", "Received: Tarvelink 2.7", "Received: OK",
                         "Received: > "};
    QTRY_COMPARE(rig.logLines(), expected);
    writer.join();
}

void TestReceiveRules::recordCarriesTimestamps() {
    TerminalRig rig;
    QVERIFY(rig.start(WithTools(QStringLiteral("Timestamps=1\n"))));
    QVERIFY(rig.terminal->Options().Timestamps);
    quint32 now = 45296789;
    rig.terminal->SetArrivalSource([&now] { return ArrivalTime{0, now}; });
    rig.writeFarEnd("AB");
    QTRY_COMPARE(rig.terminal->Log().count(), 1);
    now = 86399999;
    rig.terminal->SendOnce();
    QCOMPARE(rig.readFarEnd(3), QByteArray("efg"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.txt"));
    const auto saved = [&] {
        rig.terminal->WriteRecordFile(path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    QCOMPARE(saved(), QByteArray("12:34:56.789 Received: 41 42\r\n"
                                 "23:59:59.999 Sending: 65 66 67\r\n"));
    rig.terminal->SetTimestamps(false);
    QCOMPARE(saved(), QByteArray("Received: 41 42\r\nSending: 65 66 67\r\n"));
}

// With AutoClear off, 64 MB of traffic would make a log of some 280 MB;
// at LogLimitMB=4 it starts afresh instead and memory stays flat.
void TestReceiveRules::floodStaysWithinTheLogBound() {
    TerminalRig rig;
    QVERIFY(rig.start(WithTools(QStringLiteral("LogLimitMB=4\n"))));
    QByteArray data(64 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 4099);
    qsizetype received = 0;
    QObject::connect(rig.terminal.get(), &Terminal::BlockReceived, rig.terminal.get(),
                     [&](const QByteArray &block) { received += block.size(); });
    qsizetype most = 0;
    QObject::connect(&rig.terminal->Log(), &QAbstractItemModel::rowsInserted, &rig.terminal->Log(),
                     [&] { most = qMax(most, rig.terminal->Log().usedBytes()); });
    const qint64 rssBefore = StatusKiB("VmRSS") * 1024;
    std::thread writer([&] { rig.writeFarEnd(data); });
    QTRY_VERIFY_WITH_TIMEOUT(received >= data.size(), 120000);
    writer.join();
    QCOMPARE(received, data.size());
    QVERIFY2(most <= 4 * 1024 * 1024, qPrintable(QString::number(most)));
    const LogModel &log = rig.terminal->Log();
    QVERIFY(log.line(log.count() - 1).endsWith(data.right(1).toHex().toUpper()));
    if constexpr (ResidentSizeIsMeaningful) {
        const qint64 growth = StatusKiB("VmRSS") * 1024 - rssBefore;
        QVERIFY2(growth < 48 * 1024 * 1024, qPrintable(QString::number(growth)));
    }
}

QTEST_MAIN(TestReceiveRules)
#include "tst_receiverules.moc"
