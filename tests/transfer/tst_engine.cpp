/*
 * Plays a SendEngine against a ReceiveEngine in one thread, with time kept as a plain number. Ends
 * builds both engines around in-memory files, and Line::Run carries bytes between them, letting a
 * test's hook alter each delivery, until both have stopped. The tests then judge the run from the
 * files kept, the events of each side and the logs of what each side sent. Hooks must be set
 * before Run is called. Separate tests cover block framing, YMODEM headers, file names and the
 * lines of text shown to the user.
 */
#include "memoryfiles.h"
#include "transfer/receiveengine.h"
#include "transfer/sendengine.h"
#include "transfer/transfertext.h"
#include "transfer/xmodemframe.h"
#include "transfer/ymodemheader.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

using namespace Tarvelink;
using Kind = TransferEvent::Kind;

// Lets the enum travel in a QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(TransferProtocol)

namespace {

// The same size and seed give the same bytes, so a failing run can be repeated. Values cover 0 to
// 255, so bytes equal to the protocol's control codes can turn up inside the data.
QByteArray Pattern(qsizetype size, quint32 seed = 1) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// What an XMODEM receiver keeps: the file filled with SUB to whole blocks.
QByteArray Padded(const QByteArray &file) {
    // Rounds up to whole blocks: 129 bytes give 2 blocks and 127 of fill, 128 give 1 block and
    // none, and an empty file stays empty. It serves XMODEM-1K as well, which therefore may use a
    // long block only where the fill stays below 128 bytes.
    const qsizetype blocks = (file.size() + 127) / 128;
    return file + QByteArray(blocks * 128 - file.size(), Xmodem::SUB);
}

// A sender and a receiver on one line, in virtual time: bytes cross at
// once, and while the line is quiet the clock jumps to the next deadline.
// A test may change the bytes on their way.
struct Line {
    Line(TransferEngine &sender, TransferEngine &receiver) : sender(sender), receiver(receiver) {}

    // Each pass does one thing: deliver to the receiver, deliver to the sender, or move the clock.
    // Time moves only when both buffers are empty, so an answer always beats a timeout. The loop
    // ends once both engines have stopped and nothing is left on the way. The limit on passes
    // turns two engines that answer each other forever into a failure instead of a hang.
    void Run() {
        Take(sender.Start(now), toReceiver, senderEvents);
        Take(receiver.Start(now), toSender, receiverEvents);
        for (int round = 0; round < 1000000; ++round) {
            if (!toReceiver.isEmpty()) {
                QByteArray bytes = std::exchange(toReceiver, QByteArray());
                if (damageToReceiver)
                    damageToReceiver(bytes);
                // An end that has stopped gets nothing more; its bytes are still taken off the
                // line, or the loop would not reach the check that ends it.
                if (receiver.Running())
                    Take(receiver.Received(bytes, now), toSender, receiverEvents);
                continue;
            }
            if (!toSender.isEmpty()) {
                // The buffer is emptied before the hook runs, because a hook may itself add to
                // toSender, as the cancel test does. Those bytes then wait for the next pass.
                QByteArray bytes = std::exchange(toSender, QByteArray());
                if (damageToSender)
                    damageToSender(bytes);
                if (sender.Running())
                    Take(sender.Received(bytes, now), toReceiver, senderEvents);
                continue;
            }
            if (!sender.Running() && !receiver.Running())
                return;
            // At least one engine is running here, so one of the two deadlines replaces the
            // maximum.
            qint64 next = std::numeric_limits<qint64>::max();
            for (TransferEngine *end : {&sender, &receiver}) {
                if (end->Running())
                    next = qMin(next, end->Deadline());
            }
            // A deadline already past must not turn the clock back. Both engines may be due at the
            // same moment, and then both tick in this pass before either sees what the other sent.
            now = qMax(now, next);
            if (sender.Running() && sender.Deadline() <= now)
                Take(sender.Tick(now), toReceiver, senderEvents);
            if (receiver.Running() && receiver.Deadline() <= now)
                Take(receiver.Tick(now), toSender, receiverEvents);
        }
        QFAIL("the ends never stopped");
    }

    // Bytes are stored twice: in out, where a hook may still damage them, and in a log that keeps
    // them as sent. The log is chosen by the address of out, so out must be this line's own
    // toReceiver or toSender, not a copy.
    void Take(TransferStep step, QByteArray &out, std::vector<TransferEvent> &events) {
        out += step.send;
        (&out == &toReceiver ? fromSender : fromReceiver) += step.send;
        events.insert(events.end(), step.events.begin(), step.events.end());
    }

    static const TransferEvent *Last(const std::vector<TransferEvent> &events) {
        return events.empty() ? nullptr : &events.back();
    }

    TransferEngine &sender;
    TransferEngine &receiver;
    std::function<void(QByteArray &)> damageToReceiver;
    std::function<void(QByteArray &)> damageToSender;
    QByteArray toReceiver, toSender;
    QByteArray fromSender, fromReceiver;
    std::vector<TransferEvent> senderEvents, receiverEvents;
    qint64 now = 0;
};

// The nth byte to cross is changed by change, once.
std::function<void(QByteArray &)> AtByte(qint64 nth,
                                         std::function<void(QByteArray &, qsizetype)> change) {
    // The count of bytes seen is shared, because std::function copies its callable and each copy
    // must go on from the same count. nth counts from 0: with nth 3 and deliveries of 1, 1 and 5
    // bytes, the third covers 2 to 6 and is changed at index 1.
    auto seen = std::make_shared<qint64>(0);
    return [=](QByteArray &bytes) {
        const qint64 first = *seen;
        *seen += bytes.size();
        if (nth >= first && nth < *seen)
            change(bytes, qsizetype(nth - first));
    };
}

struct Ends {
    // The pointer to the sink is taken before the receiver becomes its owner, so received is valid
    // as long as the receiver lives. Both ends get the same timings.
    Ends(TransferProtocol protocol, std::vector<std::pair<QString, QByteArray>> files,
         TransferTimings timings = {}) {
        auto sink = std::make_unique<MemorySink>();
        received = sink.get();
        sender =
            std::make_unique<SendEngine>(protocol, std::make_unique<MemorySource>(files), timings);
        receiver = std::make_unique<ReceiveEngine>(protocol, std::move(sink), timings);
        line = std::make_unique<Line>(*sender, *receiver);
    }
    std::unique_ptr<SendEngine> sender;
    std::unique_ptr<ReceiveEngine> receiver;
    // Declared after the engines and so destroyed before them, since Line holds references to
    // both.
    std::unique_ptr<Line> line;
    MemorySink *received = nullptr;
};

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

private slots:
    void checks();
    void header_data();
    void header();
    void fileNames_data();
    void fileNames();

    void wholeFiles_data();
    void wholeFiles();
    void batchOfThree();
    void faultyLine_data();
    void faultyLine();
    void checksumsWhenCrcIsNotAnswered();
    void runOfAnswersSendsOneBlock();
    void givesUp_data();
    void givesUp();
    void cancelFromEitherEnd_data();
    void cancelFromEitherEnd();

    void lines_data();
    void lines();
};

// 0x31C3 is the well-known check value of this CRC for the digits 1 to 9. The checksum wraps at
// 256: 0x80 + 0x80 + 1 is 257, which leaves 1.
void TestEngine::checks() {
    QCOMPARE(Xmodem::Crc16("123456789"), quint16(0x31C3));
    QCOMPARE(Xmodem::Checksum(QByteArray("\x80\x80\x01", 3)), quint8(1));
    for (const bool crc : {false, true}) {
        const QByteArray block = Xmodem::FrameBlock(7, "data", 128, Xmodem::SUB, crc);
        QCOMPARE(block.size(), Xmodem::FramedSize(128, crc));
        // Header byte, block number and its complement: 255 - 7 is 248, or 0xF8.
        QCOMPARE(block.left(3), QByteArray("\x01\x07\xF8"));
        QCOMPARE(block.mid(3, 5), QByteArray("data\x1A"));
        QVERIFY(Xmodem::BlockIntact(block, crc));
        // Any single damaged byte after the header byte is caught.
        for (qsizetype at = 1; at < block.size(); ++at) {
            QByteArray damaged = block;
            damaged[at] = char(damaged[at] ^ 0x10);
            QVERIFY2(!Xmodem::BlockIntact(damaged, crc), qPrintable(QString::number(at)));
        }
    }
    QCOMPARE(Xmodem::FrameBlock(0, "", 1024, '\0', true).front(), Xmodem::STX);
}

void TestEngine::header_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("modified");
    // The size is written in decimal but the time in octal, hence the leading zero: 01234567 is
    // 342391.
    QTest::newRow("ours") << YmodemHeader({"fw.bin", 300000, 01234567}) << "fw.bin"
                          << qint64(300000) << qint64(01234567);
    // Lengths are given because the payloads hold NULs, where a plain C string would end. The
    // literal is split after \0, since \0 followed by 10 would be read as the single octal escape
    // \010.
    QTest::newRow("lrzsz's, with mode and serial")
        << QByteArray("a.txt\0"
                      "1025 14620175005 100644 0 1 1025\0\0",
                      41)
        << "a.txt" << qint64(1025) << qint64(014620175005);
    QTest::newRow("no size") << QByteArray("a\0\0\0", 4) << "a" << qint64(-1) << qint64(0);
    // A size that cannot be read becomes -1 but does not stop the parsing: the time after it is
    // still taken, here 7.
    QTest::newRow("size not a number")
        << QByteArray("a\0x12 7", 7) << "a" << qint64(-1) << qint64(7);
    // Twenty nines are beyond the largest qint64, about 9.2e18, and must count as unknown instead
    // of wrapping to some other size.
    QTest::newRow("size overflows") << QByteArray("a\0"
                                                  "99999999999999999999",
                                                  22)
                                    << "a" << qint64(-1) << qint64(0);
    QTest::newRow("no NUL at all") << QByteArray("name") << "name" << qint64(-1) << qint64(0);
    QTest::newRow("end of batch") << QByteArray(128, '\0') << "" << qint64(-1) << qint64(0);
    QTest::newRow("UTF-8 name") << QByteArray("d\xC3\xA9j\xC3\xA0\0"
                                              "3",
                                              8)
                                << "déjà" << qint64(3) << qint64(0);
}

void TestEngine::header() {
    QFETCH(QByteArray, payload);
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(qint64, modified);
    const YmodemFileInfo info = ParseYmodemHeader(payload);
    QCOMPARE(info.name, name);
    QCOMPARE(info.size, size);
    QCOMPARE(info.modified, modified);
}

void TestEngine::fileNames_data() {
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "fw.bin"
                           << "fw.bin";
    QTest::newRow("folders dropped") << "../../etc/passwd"
                                     << "passwd";
    QTest::newRow("DOS folders dropped") << "C:\\boot\\fw.bin"
                                         << "fw.bin";
    // The escape byte and the newline go, while the printable rest of the sequence stays in the
    // name.
    QTest::newRow("control characters") << "a\x1b[2Jb\n"
                                        << "a[2Jb";
    // Here and in the next two rows nothing usable is left as a name, so the fixed one takes its
    // place.
    QTest::newRow("dot dot") << ".."
                             << "received";
    QTest::newRow("folder only") << "dir/"
                                 << "received";
    QTest::newRow("empty") << ""
                           << "received";
}

void TestEngine::fileNames() {
    QFETCH(QString, offered);
    QFETCH(QString, safe);
    QCOMPARE(SafeFileName(offered), safe);
    const QStringList taken = {safe, safe + ".1"};
    // A suffix is added only when the name is taken, and counts up to the first free one: with the
    // plain name and .1 gone, .2 is next.
    QCOMPARE(FreeFileName(safe, [&](const QString &n) { return taken.contains(n); }), safe + ".2");
    QCOMPARE(FreeFileName(safe, [](const QString &) { return false; }), safe);
}

void TestEngine::wholeFiles_data() {
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<int>("size");
    for (const TransferProtocol p :
         {TransferProtocol::XMODEM, TransferProtocol::XMODEM1K, TransferProtocol::YMODEM}) {
        // The sizes sit on either side of each limit: one short block, the point where a long
        // block pays, and one long block. The last needs 257 blocks even in XMODEM-1K, 256 long
        // and one short, so the one-byte block number wraps.
        for (const int size : {0, 1, 127, 128, 129, 896, 897, 1024, 1025, 256 * 1024 + 5})
            QTest::addRow("%s %d", qPrintable(ProtocolKey(p)), size) << p << size;
    }
}

// YMODEM keeps the size its header gives; XMODEM keeps the fill of the
// last block, since nothing tells where the file ended.
void TestEngine::wholeFiles() {
    QFETCH(TransferProtocol, protocol);
    QFETCH(int, size);
    const QByteArray file = Pattern(size);
    Ends ends(protocol, {{"f.bin", file}});
    ends.line->Run();
    QCOMPARE(ends.line->senderEvents.back().kind, Kind::Finished);
    QCOMPARE(ends.line->receiverEvents.back().kind, Kind::Finished);
    QCOMPARE(ends.received->files.size(), size_t(1));
    const bool batch = protocol == TransferProtocol::YMODEM;
    QCOMPARE(ends.received->files[0].second, batch ? file : Padded(file));
    QCOMPARE(ends.received->files[0].first, batch ? QString("f.bin") : QString("xmodem.bin"));
    // Nothing was asked for again on a clean line but YMODEM's first EOT;
    // long blocks go where they save bytes.
    QCOMPARE(ends.line->fromReceiver.count(Xmodem::NAK), batch ? 1 : 0);
    // The YMODEM header block comes first and takes 133 bytes: 3 of header, 128 of payload and 2
    // of CRC. For 897 bytes of data a long block costs 1029 bytes against 8 * 133 = 1064, while
    // 896 bytes fit in 7 * 133 = 931, so the long block starts to pay above 896.
    const qsizetype firstData = batch ? 133 : 0;
    if (size > 896)
        QCOMPARE(ends.line->fromSender.at(firstData) == Xmodem::STX,
                 protocol != TransferProtocol::XMODEM);
}

void TestEngine::batchOfThree() {
    const std::vector<std::pair<QString, QByteArray>> files = {
        {"a.bin", Pattern(3000, 1)}, {"empty", QByteArray()}, {"c.bin", Pattern(128, 3)}};
    Ends ends(TransferProtocol::YMODEM, files);
    ends.line->Run();
    // Compares names, contents and order at once. An empty file between two others must arrive as
    // a file of its own, and the fill after byte 3000 must be cut off.
    QCOMPARE(ends.received->files, files);
    int done = 0;
    for (const TransferEvent &event : ends.line->senderEvents)
        done += event.kind == Kind::FileDone ? 1 : 0;
    QCOMPARE(done, 3);
}

void TestEngine::faultyLine_data() {
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<bool>("toReceiver");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("fault");
    // Offsets count from the first byte sent in that direction, so what they hit depends on the
    // protocol. In XMODEM-1K a block takes 1029 bytes: 1029 is the start of the second block, 1030
    // its number, and 2600 lies in the data of the third. On the way back in XMODEM, C comes first
    // and then an ACK for each block, so offset 3 is the ACK of the third.
    for (const TransferProtocol p :
         {TransferProtocol::XMODEM, TransferProtocol::XMODEM1K, TransferProtocol::YMODEM}) {
        const QByteArray name = ProtocolKey(p).toLatin1();
        const char *key = name.constData();
        QTest::addRow("%s flipped data byte", key) << p << true << qint64(2600) << "flip";
        QTest::addRow("%s flipped block number", key) << p << true << qint64(1030) << "flip";
        QTest::addRow("%s lost byte", key) << p << true << qint64(2600) << "drop";
        QTest::addRow("%s noise between blocks", key) << p << true << qint64(1029) << "noise";
        QTest::addRow("%s lost ACK", key) << p << false << qint64(3) << "drop";
        QTest::addRow("%s ACK turned NAK", key) << p << false << qint64(3) << "nak";
    }
}

// Whatever goes wrong once on the line, the file arrives whole.
void TestEngine::faultyLine() {
    QFETCH(TransferProtocol, protocol);
    QFETCH(bool, toReceiver);
    QFETCH(qint64, at);
    QFETCH(QString, fault);
    const QByteArray file = Pattern(10000);
    Ends ends(protocol, {{"f.bin", file}});
    auto damage = AtByte(at, [fault](QByteArray &bytes, qsizetype i) {
        if (fault == "flip")
            bytes[i] = char(bytes[i] ^ 0x01);
        else if (fault == "drop")
            bytes.remove(i, 1);
        else if (fault == "nak")
            bytes[i] = Xmodem::NAK;
        else
            bytes.insert(i, "\r\nhello\r\n");
    });
    (toReceiver ? ends.line->damageToReceiver : ends.line->damageToSender) = damage;
    ends.line->Run();
    // The reason is compared before the kind, so that a failed run prints why it ended.
    QCOMPARE(ends.line->receiverEvents.back().reason, QString());
    QCOMPARE(ends.line->receiverEvents.back().kind, Kind::Finished);
    QCOMPARE(ends.line->senderEvents.back().kind, Kind::Finished);
    QCOMPARE(ends.received->files.size(), size_t(1));
    // A lost or changed ACK makes the sender repeat a block the receiver already has, so this also
    // proves that a repeated block is not stored twice.
    QCOMPARE(ends.received->files[0].second,
             protocol == TransferProtocol::YMODEM ? file : Padded(file));
}

void TestEngine::checksumsWhenCrcIsNotAnswered() {
    const QByteArray file = Pattern(300);
    Ends ends(TransferProtocol::XMODEM, {{"f.bin", file}});
    // A sender of the oldest kind does not know C at all.
    ends.line->damageToSender = [](QByteArray &bytes) { bytes.replace("C", ""); };
    ends.line->Run();
    // Three unanswered requests for CRC are followed by a NAK, which asks for checksum blocks. The
    // log is written before the hook removes the Cs, so they still show here.
    QCOMPARE(ends.line->fromReceiver.left(4), QByteArray("CCC\x15"));
    QCOMPARE(ends.received->files.at(0).second, Padded(file));
    // Three blocks of 132 bytes and the EOT.
    QCOMPARE(ends.line->fromSender.size(), 3 * 132 + 1);
}

// Answers that came together were sent before the block they would answer:
// a far end flooding ACKs gets one block per read, not one per ACK, so what
// waits to go out stays bounded; a cancel among them still ends it.
void TestEngine::runOfAnswersSendsOneBlock() {
    SendEngine sender(TransferProtocol::XMODEM1K,
                      std::make_unique<MemorySource>(
                          std::vector<std::pair<QString, QByteArray>>{{"f", Pattern(100000)}}));
    sender.Start(0);
    // No line here: the engine is driven by hand at time 0, so no deadline can pass. 1029 is one
    // long block with its 3 bytes of header and 2 of CRC.
    QCOMPARE(sender.Received("C", 0).send.size(), 1029);
    QCOMPARE(sender.Received(QByteArray(500, Xmodem::ACK), 0).send.size(), 1029);
    // Two CAN bytes in a row end the transfer, even behind two ACKs in the same read.
    const TransferStep cancelled = sender.Received("\x06\x06\x18\x18", 0);
    QCOMPARE(cancelled.events.back().reason, QString("The receiver cancelled the transfer."));
    QVERIFY(!sender.Running());
}

// An empty reason means that side is not checked, and -1 that the sends are not counted. The count
// is of the header block, the first thing a YMODEM sender sends and here never accepted: 11 sends
// are the first and ten repeats, and a receiver that never asks gets none.
void TestEngine::givesUp_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("senderReason");
    QTest::addColumn<QString>("receiverReason");
    QTest::addColumn<int>("blockSends");
    QTest::newRow("silent receiver") << "no receiver"
                                     << "The receiver did not ask for f.bin within 60 s."
                                     << "" << 0;
    QTest::newRow("silent sender") << "no sender"
                                   << ""
                                   << "The sender did not begin within 60 s." << -1;
    QTest::newRow("every block damaged")
        << "damage"
        << "The receiver cancelled the transfer."
        << "The header of the next file came damaged, asked for 11 times." << 11;
    QTest::newRow("receiver only ever NAKs")
        << "nak"
        << "The receiver did not take the header of f.bin, sent 11 times."
        << "The sender cancelled the transfer." << 11;
    QTest::newRow("no answer to a block")
        << "no answer"
        << "The receiver did not answer the header of f.bin, sent 11 times."
        << "The sender cancelled the transfer." << 11;
}

// A far end that never gets it right ends the transfer after the protocol's
// tries, with the cancel sequence so the far end stops too.
void TestEngine::givesUp() {
    QFETCH(QString, fault);
    QFETCH(QString, senderReason);
    QFETCH(QString, receiverReason);
    QFETCH(int, blockSends);
    Ends ends(TransferProtocol::YMODEM, {{"f.bin", Pattern(5000)}});
    Line &line = *ends.line;
    bool cut = false;
    if (fault == "no receiver") {
        line.damageToSender = [](QByteArray &bytes) { bytes.clear(); };
    } else if (fault == "no sender") {
        line.damageToReceiver = [](QByteArray &bytes) { bytes.clear(); };
    } else if (fault == "damage") {
        line.damageToReceiver = [](QByteArray &bytes) {
            // The length test picks out blocks, which are longer than 100 bytes, and leaves short
            // control sequences as they are. It also keeps index 50 within range.
            if (bytes.size() > 100)
                bytes[50] = char(bytes[50] ^ 1);
        };
    } else if (fault == "nak") {
        // C still passes, so the sender begins and then sees its header refused each time.
        line.damageToSender = [](QByteArray &bytes) { bytes.replace(Xmodem::ACK, Xmodem::NAK); };
    } else {
        // The first delivery, the opening C, passes so that the sender begins; everything after it
        // is lost.
        line.damageToSender = [&cut](QByteArray &bytes) {
            if (cut)
                bytes.clear();
            cut = true;
        };
    }
    line.Run();
    const TransferEvent *s = Line::Last(line.senderEvents);
    const TransferEvent *r = Line::Last(line.receiverEvents);
    if (!senderReason.isEmpty()) {
        QVERIFY(s);
        QCOMPARE(s->kind, Kind::Failed);
        QCOMPARE(s->reason, senderReason);
    }
    if (!receiverReason.isEmpty()) {
        QVERIFY(r);
        QCOMPARE(r->kind, Kind::Failed);
        QCOMPARE(r->reason, receiverReason);
    }
    // These are the first three bytes of a block numbered 0: header byte, number and complement.
    // The log holds them as sent, so blocks damaged on the way count too.
    if (blockSends >= 0)
        QCOMPARE(line.fromSender.count(QByteArray("\x01\x00\xFF", 3)), blockSends);
    QCOMPARE(ends.received->files.size(), size_t(0));
    if (fault == "no sender") {
        // C every 3 s for the minute.
        QCOMPARE(line.fromReceiver.count('C'), 20);
        // The clock moves only to deadlines, so this also shows that the sender did not run on
        // after the receiver gave up.
        QCOMPARE(line.now, 60000);
    }
}

void TestEngine::cancelFromEitherEnd_data() {
    QTest::addColumn<bool>("senderCancels");
    QTest::newRow("sender cancels") << true;
    QTest::newRow("receiver cancels") << false;
}

void TestEngine::cancelFromEitherEnd() {
    QFETCH(bool, senderCancels);
    Ends ends(TransferProtocol::YMODEM, {{"f.bin", Pattern(20000)}});
    Line &line = *ends.line;
    // The casts give both arms of the conditional the common base type, which it needs to yield
    // one reference.
    TransferEngine &canceller = senderCancels ? static_cast<TransferEngine &>(*ends.sender)
                                              : static_cast<TransferEngine &>(*ends.receiver);
    // Must be a reference to the buffer of the cancelling side, as Take appends to it and picks
    // the log by its address.
    QByteArray &out = senderCancels ? line.toReceiver : line.toSender;
    std::vector<TransferEvent> &events = senderCancels ? line.senderEvents : line.receiverEvents;
    // Used as a moment to act and not to damage anything: it runs at each delivery to the sender,
    // and cancels once more than 5000 of the 20000 bytes are out, in the middle of the file. The
    // Running() test keeps it from cancelling an engine that has already ended.
    line.damageToSender = [&](QByteArray &) {
        if (line.fromSender.size() > 5000 && canceller.Running())
            line.Take(canceller.Cancel(), out, events);
    };
    line.Run();
    QCOMPARE(events.back().kind, Kind::Cancelled);
    const TransferEvent *other =
        Line::Last(senderCancels ? line.receiverEvents : line.senderEvents);
    // Only the end that was told to cancel reports Cancelled; the other learns it from the line
    // and reports a failure with the reason.
    QCOMPARE(other->kind, Kind::Failed);
    QCOMPARE(other->reason, senderCancels ? QString("The sender cancelled the transfer.")
                                          : QString("The receiver cancelled the transfer."));
    QVERIFY(
        (senderCancels ? line.fromSender : line.fromReceiver).endsWith(Xmodem::CancelSequence()));
    QCOMPARE(ends.received->files.size(), size_t(0));
    // Whichever end cancels, the partly received file is dropped, and dropped just once.
    QCOMPARE(ends.received->discarded, 1);
}

void TestEngine::lines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    // Leaves the outcome at its default, which has to be the successful one, as the rows using it
    // expect "sent" and "received".
    const auto done = [](QStringList files, qint64 bytes, qint64 ms) {
        TransferResult r;
        r.files = files;
        r.bytes = bytes;
        r.elapsedMs = ms;
        return r;
    };
    TransferResult failed;
    failed.outcome = TransferResult::Outcome::Failed;
    failed.reason = "The receiver cancelled the transfer.";
    TransferResult cancelled;
    cancelled.outcome = TransferResult::Outcome::Cancelled;
    using P = TransferProtocol;
    using D = TransferDirection;
    QTest::newRow("sending one") << TransferStartLine(P::YMODEM, D::Send, {"/tmp/fw.bin"})
                                 << "--- YMODEM sending fw.bin";
    QTest::newRow("sending three")
        << TransferStartLine(P::YMODEM, D::Send, {"/a/x", "/a/y", "/a/z"})
        << "--- YMODEM sending x and 2 more";
    // A YMODEM receiver is given a folder, shown with its whole path; in the next row XMODEM-1K is
    // given a file, shown by name alone.
    QTest::newRow("receiving into a folder")
        << TransferStartLine(P::YMODEM, D::Receive, {"/home/me/in"})
        << "--- YMODEM receiving into /home/me/in";
    QTest::newRow("receiving a file")
        << TransferStartLine(P::XMODEM1K, D::Receive, {"/home/me/dump.bin"})
        << "--- XMODEM-1K receiving dump.bin";
    // Times are shown in seconds with one decimal: 2949 ms gives 2.9.
    QTest::newRow("sent") << TransferEndLine(P::YMODEM, D::Send, done({"fw.bin"}, 300000, 2949))
                          << "--- YMODEM sent fw.bin, 300000 bytes in 2.9 s";
    QTest::newRow("received three")
        << TransferEndLine(P::YMODEM, D::Receive, done({"a", "b", "c"}, 4100, 200))
        << "--- YMODEM received 3 files, 4100 bytes in 0.2 s";
    QTest::newRow("failed") << TransferEndLine(P::XMODEM, D::Send, failed)
                            << "--- XMODEM failed: The receiver cancelled the transfer.";
    QTest::newRow("cancelled") << TransferEndLine(P::XMODEM, D::Receive, cancelled)
                               << "--- XMODEM cancelled";
    // The rate counts 1000 bytes to the kB: 150000 bytes in 1464 ms is 102.46, shown as 102.5.
    QTest::newRow("progress") << TransferProgressText("fw.bin", 150000, 300000, 1464)
                              << "fw.bin: 150000 of 300000 bytes, 102.5 kB/s";
    // A size of -1 leaves out the total, and with no time elapsed there is no rate to divide out,
    // so that part is left out too.
    QTest::newRow("progress of unknown size")
        << TransferProgressText("dump.bin", 1024, -1, 0) << "dump.bin: 1024 bytes";
}

// The text was already produced while the rows were built, so only the comparison is left.
void TestEngine::lines() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
