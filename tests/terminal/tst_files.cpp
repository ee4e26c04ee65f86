/*
 * Tests the two file commands of the terminal, sending a file over the serial line and saving the
 * log as a record, against a TerminalRig whose port has a pty as its far end. A test queues the
 * dialog answers first, then calls the command, then checks the bytes at the far end, the recorded
 * drawing operations, the message boxes and the files on disk. mnuSendFile_Click returns only when
 * the transfer is over but handles events meanwhile, so whatever must happen during a transfer is
 * put in a zero timer or in the reader's callback beforehand. A FarEndReader empties the far end
 * for the larger transfers.
 */
#include "log/lineformat.h"
#include "platform/core/profile.h"
#include "terminalrig.h"
#include "tests/support/logtext.h"
#include "tests/support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Tarvelink;

using Lines = QList<QByteArray>;
using Op = DrawingSurface::Op;

namespace {

// Marks the bar among the recorded rectangles; the rectangle that erases the panel has the menu
// colour instead.
constexpr WinColor Blue = RGBColor(0, 0, 255);
constexpr WinColor White = RGBColor(255, 255, 255);

// Drains the device side in a thread of its own, as a device would, so a
// transfer never waits on a full pty. onBytes runs in that thread with the
// count so far and may write to or close the device side.
class FarEndReader {
public:
    // The thread starts here, while the object is still being constructed, so everything run()
    // touches must be initialised before m_thread.
    explicit FarEndReader(PtyPair &pty, std::function<void(qsizetype)> onBytes = {})
        : m_pty(pty), m_onBytes(std::move(onBytes)), m_thread([this] { run(); }) {}
    // Stops without draining: bytes still in the pty are left there. A test that wants the whole
    // content has to wait for size() to reach it while the reader is alive.
    ~FarEndReader() {
        m_stop = true;
        m_thread.join();
    }
    // Returns a copy made under the lock, since the thread may append at the same moment.
    QByteArray bytes() {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    qsizetype size() {
        std::lock_guard lock(m_mutex);
        return m_bytes.size();
    }

private:
    // Runs until the destructor asks it to stop, the master side is closed, or a read fails.
    void run() {
        char buffer[65536];
        while (!m_stop && m_pty.isValid()) {
            pollfd p{m_pty.masterFd(), POLLIN, 0};
            // The 10 ms limit lets the loop look at m_stop again when nothing arrives; a blocking
            // read would leave the destructor waiting in join().
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::read(m_pty.masterFd(), buffer, sizeof buffer);
            // End of file or an error ends the thread for good, so the count stays where it is
            // from then on.
            if (n <= 0)
                return;
            qsizetype total = 0;
            {
                // The lock covers only the append and the count. It is released before m_onBytes
                // runs, so a callback may call size() or bytes() without blocking on a mutex its
                // own thread holds.
                std::lock_guard lock(m_mutex);
                m_bytes.append(buffer, n);
                total = m_bytes.size();
            }
            if (m_onBytes)
                m_onBytes(total);
        }
    }

    // Held by reference: the rig that owns the pty must outlive the reader, so tests declare the
    // reader after the rig.
    PtyPair &m_pty;
    std::function<void(qsizetype)> m_onBytes;
    std::mutex m_mutex;
    QByteArray m_bytes;
    // Written by the destructor's thread and read by run(), hence atomic.
    std::atomic<bool> m_stop = false;
    // Must stay the last member. Members are initialised in the order of their declaration, and
    // the thread uses the mutex, the bytes and the stop flag from its first moment.
    std::thread m_thread;
};

// The fixed seed gives the same bytes on each run, so a failure can be repeated. All 256 values
// can occur, including NUL and control bytes that a line in text mode would alter.
QByteArray RandomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(777);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Replaces any earlier content, and creates the file even when content is empty.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

// Right edges of the blue rectangles in the order they were drawn, which is the history of the
// bar's growth.
std::vector<qint32> BarRights(const DrawingSurface &surface) {
    std::vector<qint32> rights;
    for (const Op &op : surface.ops())
        if (op.kind == Op::Kind::Rectangle && op.fillColor == Blue)
            rights.push_back(op.rect.right);
    return rights;
}

// Looks through this process's own descriptors: each entry in /proc/self/fd is a link to what is
// open. The path is made canonical first because the links name the resolved file, which differs
// if the temporary folder is reached through a symbolic link.
bool FileIsOpen(const QString &path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

} // namespace

// Each test builds its own rig and temporary folder, so no state passes from one test to the next.
class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void progressBarRect_data();
    void progressBarRect();
    void sendsTheFileWithAGrowingBar();
    void barFollowsEachByte();
    void emptyFileErasesAtOnce();
    void cancelledDialogSendsNothing();
    void receivedDuringTransferIsLoggedAtOnce();
    void lostDeviceEndsTheTransferWithOneMessage();
    void closedPortEndsTheTransferWithItsDescription();
    void unreadableFileEndsWithItsDescription();
    void commandsDuringATransferAreRefused();
    void closingTheWindowDuringATransfer_data();
    void closingTheWindowDuringATransfer();
    void records_data();
    void records();
    void saveRecordAsksInTheProgramFolder();
    void recordErrorsAreNamed_data();
    void recordErrorsAreNamed();
    void specialFilesAreNamedInOneBox_data();
    void specialFilesAreNamedInOneBox();
};

// The panel in the test is 223 wide, from 296 to 519. A quarter is 55.75, rounded to 56, giving
// 352; a half is 111.5, which goes to the even 112, giving 408. A fraction above 1 stops at the
// panel's right edge.
void TestFiles::progressBarRect_data() {
    QTest::addColumn<float>("fraction");
    QTest::addColumn<int>("right");
    QTest::newRow("nothing") << 0.0f << 296;
    QTest::newRow("a quarter") << 0.25f << 352;
    QTest::newRow("half, 111.5 to even") << 0.5f << 408;
    QTest::newRow("whole") << 1.0f << 519;
    QTest::newRow("past the end") << 1.5f << 519;
}

void TestFiles::progressBarRect() {
    QFETCH(float, fraction);
    QFETCH(int, right);
    const Rect panel{296, 328, 519, 348};
    QCOMPARE(ProgressBarRect(panel, fraction), (Rect{296, 328, right, 348}));
}

// Checks both results of a transfer: the bytes at the far end and the sequence of drawing
// operations.
void TestFiles::sendsTheFileWithAGrowingBar() {
    TerminalRig rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    const QByteArray content = RandomBytes(5000);
    rig.dialogs.openAnswers = {WriteFile(dir, "data.bin", content)};
    FarEndReader reader(rig.pty);
    rig.terminal->mnuSendFile_Click();
    QVERIFY(!rig.terminal->Transferring());
    // The command can return while the last bytes are still in the pty, so the count is awaited
    // before the contents are compared.
    QTRY_COMPARE(reader.size(), content.size());
    QVERIFY(reader.bytes() == content);
    QCOMPARE(rig.terminal->Log().count(), 0);
    QVERIFY(rig.dialogs.boxes.empty());

    const std::vector<Op> &ops = rig.shell.Surface().ops();
    const std::vector<qint32> rights = BarRights(rig.shell.Surface());
    // 5000 bytes on a bar 223 wide must give many steps, not one jump to the end. Equal neighbours
    // are allowed, as several bytes can share one pixel.
    QVERIFY(rights.size() > 100);
    QVERIFY(std::is_sorted(rights.begin(), rights.end()));
    QCOMPARE(rights.back(), 519);
    // The erasing rectangle matches neither branch here; it is checked as the last operation
    // below.
    for (const Op &op : ops) {
        if (op.kind == Op::Kind::Text) {
            QCOMPARE(op.text, QStringLiteral("Sending File..."));
            QCOMPARE(op.rect, rig.shell.messageRect);
            QCOMPARE(op.foreColor, White);
        } else if (op.fillColor == Blue) {
            QCOMPARE(op.rect.left, 296);
            QCOMPARE(op.rect.top, 328);
            QCOMPARE(op.rect.bottom, 348);
        }
    }
    // The full bar and its text come last before the panel is erased.
    QCOMPARE(ops.size() >= 3, true);
    QCOMPARE(ops[ops.size() - 3].rect.right, 519);
    QCOMPARE(ops[ops.size() - 2].kind, Op::Kind::Text);
    QCOMPARE(ops.back().fillColor, SystemColor(COLOR_MENU));
    QCOMPARE(ops.back().rect, rig.shell.messageRect);
    QCOMPARE(rig.shell.clearMessagePanelCount, 1);
}

// With four bytes each step shows: 0.25, 0.5, 0.75 and 1 of 223 round to 56, 112, 167 and 223, and
// adding 296 gives the four edges. No reader is needed for so few bytes.
void TestFiles::barFollowsEachByte() {
    TerminalRig rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    rig.dialogs.openAnswers = {WriteFile(dir, "four.bin", "WXYZ")};
    rig.terminal->mnuSendFile_Click();
    QCOMPARE(BarRights(rig.shell.Surface()), (std::vector<qint32>{352, 408, 463, 519}));
    QCOMPARE(rig.readFarEnd(4), QByteArray("WXYZ"));
}

// No bar is drawn for an empty file, yet the panel is still cleared once, as after any transfer.
void TestFiles::emptyFileErasesAtOnce() {
    TerminalRig rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    rig.dialogs.openAnswers = {WriteFile(dir, "empty.bin", "")};
    rig.terminal->mnuSendFile_Click();
    // A marker sent afterwards: that it is the first byte to arrive shows the file itself put
    // nothing on the line.
    rig.terminal->Comm().output(QByteArray("!"));
    QCOMPARE(rig.readFarEnd(1), QByteArray("!"));
    QVERIFY(BarRights(rig.shell.Surface()).empty());
    QCOMPARE(rig.shell.clearMessagePanelCount, 1);
    QVERIFY(rig.dialogs.boxes.empty());
}

// No answer is queued, which stands for a cancelled dialog. The command must stop before it
// touches the panel, so even the clearing is not counted.
void TestFiles::cancelledDialogSendsNothing() {
    TerminalRig rig;
    QVERIFY(rig.start());
    rig.terminal->mnuSendFile_Click();
    QCOMPARE(rig.shell.clearMessagePanelCount, 0);
    QVERIFY(rig.shell.Surface().ops().empty());
    QVERIFY(rig.dialogs.boxes.empty());
}

// A block that arrives in the middle of a transfer must reach the log then, not after the last
// byte, and must not disturb the bytes going out.
void TestFiles::receivedDuringTransferIsLoggedAtOnce() {
    TerminalRig rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    const QByteArray content = RandomBytes(1 << 20);
    rig.dialogs.openAnswers = {WriteFile(dir, "data.bin", content)};
    FarEndReader reader(rig.pty);
    // The device answers during the first event pass of the transfer.
    QTimer::singleShot(0, rig.terminal.get(), [&rig] { rig.pty.write("ping"); });
    bool loggedWhileSending = false;
    // Once a refresh is seen while the transfer runs the flag stays true; a later refresh, after
    // the end, cannot clear it.
    rig.shell.onRefreshStatusBar = [&] {
        loggedWhileSending = loggedWhileSending || rig.terminal->Transferring();
    };
    rig.terminal->mnuSendFile_Click();
    QVERIFY(loggedWhileSending);
    QCOMPARE(rig.logLines(), Lines{"Received: 70 69 6E 67"});
    QTRY_COMPARE(reader.size(), content.size());
    QVERIFY(reader.bytes() == content);
    QCOMPARE(rig.shell.clearMessagePanelCount, 1);
}

// The far end vanishes after at least 2000 of 200000 bytes. The transfer must end by itself,
// release the file, close the port and report the loss once.
void TestFiles::lostDeviceEndsTheTransferWithOneMessage() {
    TerminalRig rig;
    QVERIFY(rig.start());
    // The loss is told in a box when the device is not awaited.
    SetOption(*rig.terminal, &TerminalOptions::Reopen, false);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "data.bin", RandomBytes(200000));
    rig.dialogs.openAnswers = {path};
    // Written in the reader's thread and read here only after the inner block has ended; the join
    // in the reader's destructor makes that read safe without a lock.
    qsizetype receivedAtClose = 0;
    {
        FarEndReader reader(rig.pty, [&](qsizetype total) {
            // The second condition keeps the close to a single time.
            if (total >= 2000 && receivedAtClose == 0) {
                receivedAtClose = total;
                rig.pty.closeMaster();
            }
        });
        rig.terminal->mnuSendFile_Click();
    }
    QVERIFY(receivedAtClose > 0);
    QVERIFY(!rig.terminal->Transferring());
    QVERIFY(!rig.terminal->Comm().portOpen());
    QCOMPARE(rig.shell.clearMessagePanelCount, 1);
    // Awaited, so the box may also come from an event handled after the command has returned.
    QTRY_COMPARE(rig.dialogs.boxes.size(), size_t(1));
    QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Error!"));
    QVERIFY(!FileIsOpen(path));
    // The last bar drawn falls short of the panel's edge: an interrupted transfer must not look
    // complete.
    QVERIFY(BarRights(rig.shell.Surface()).back() < 519);
}

// Here the port is closed by the program while the device is still there. The box then carries the
// plain description, with no title or icon, unlike the "Error!" box of a lost device.
void TestFiles::closedPortEndsTheTransferWithItsDescription() {
    TerminalRig rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "data.bin", RandomBytes(50000));
    rig.dialogs.openAnswers = {path};
    // The callback runs in the reader's thread, but the port belongs to the terminal's thread.
    // invokeMethod queues the call there, and it runs when the transfer next handles events.
    // Further reads may queue it again.
    FarEndReader reader(rig.pty, [&](qsizetype total) {
        if (total >= 1000)
            QMetaObject::invokeMethod(rig.terminal.get(),
                                      [&rig] { rig.terminal->Comm().setPortOpen(false); });
    });
    rig.terminal->mnuSendFile_Click();
    QVERIFY(!rig.terminal->Transferring());
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    QCOMPARE(rig.dialogs.boxes[0].text, QStringLiteral("Port is closed"));
    QCOMPARE(rig.dialogs.boxes[0].title, QString());
    QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::None);
    QCOMPARE(rig.shell.clearMessagePanelCount, 1);
    QVERIFY(!FileIsOpen(path));
}

// Calls SendFile directly with a folder, so the failure arises past the file dialog. Only the
// presence of a description is checked, not its wording.
void TestFiles::unreadableFileEndsWithItsDescription() {
    TerminalRig rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    rig.terminal->SendFile(dir.path());
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    QVERIFY(!rig.dialogs.boxes[0].text.isEmpty());
    QCOMPARE(rig.shell.clearMessagePanelCount, 1);
    QVERIFY(!rig.terminal->Transferring());
}

// The zero timer fires inside the outer mnuSendFile_Click, so both inner commands meet a running
// transfer. Each must give one warning and leave the transfer whole.
void TestFiles::commandsDuringATransferAreRefused() {
    TerminalRig rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    const QByteArray content = RandomBytes(3000);
    rig.dialogs.openAnswers = {WriteFile(dir, "data.bin", content), dir.filePath("other")};
    rig.dialogs.saveAnswers = {dir.filePath("record.txt")};
    FarEndReader reader(rig.pty);
    QTimer::singleShot(0, rig.terminal.get(), [&rig] {
        rig.terminal->mnuSendFile_Click();
        rig.terminal->mnuSaveRecord_Click();
    });
    rig.terminal->mnuSendFile_Click();
    QCOMPARE(rig.dialogs.boxes.size(), size_t(2));
    for (const auto &box : rig.dialogs.boxes) {
        QCOMPARE(box.text, QStringLiteral("A file is being sent; wait until it ends."));
        QCOMPARE(box.title, QStringLiteral("Warning"));
    }
    // The outer command took the first answer. The second is still queued and no save folder was
    // asked for, so neither refused command opened its dialog.
    QCOMPARE(rig.dialogs.openAnswers.size(), size_t(1));
    QVERIFY(rig.dialogs.saveFolders.empty());
    QTRY_COMPARE(reader.size(), content.size());
    QVERIFY(reader.bytes() == content);
}

void TestFiles::closingTheWindowDuringATransfer_data() {
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("window closed") << false;
    QTest::newRow("window closed and destroyed at once") << true;
}

// Form_Unload, and in the second row the terminal's destruction, happen while mnuSendFile_Click is
// still on the stack. After the event pass the transfer must notice this and return without
// touching the terminal.
void TestFiles::closingTheWindowDuringATransfer() {
    QFETCH(bool, destroyed);
    TerminalRig rig;
    QVERIFY(rig.start());
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "data.bin", RandomBytes(1 << 20));
    rig.dialogs.openAnswers = {path};
    FarEndReader reader(rig.pty);
    bool closedWhileOpen = false;
    QTimer::singleShot(0, rig.terminal.get(), [&] {
        SetSetting(*rig.terminal, &TerminalSettings::SendStr, QStringLiteral("written"));
        rig.terminal->Form_Unload();
        // Taken right after Form_Unload, before the transfer has unwound: unloading itself must
        // release the file and end the transfer. It also has to precede reset(), after which there
        // is no terminal to ask.
        closedWhileOpen = !FileIsOpen(path) && !rig.terminal->Transferring();
        if (destroyed)
            rig.terminal.reset();
    });
    rig.terminal->mnuSendFile_Click();
    QVERIFY(closedWhileOpen);
    QCOMPARE(rig.terminal == nullptr, destroyed);
    QVERIFY(!FileIsOpen(path));
    // Shows the window really closed midway; had all of the 1 MiB arrived, the test would prove
    // nothing.
    QVERIFY(reader.size() < (1 << 20));
    QVERIFY(rig.dialogs.boxes.empty());
    QCOMPARE(GetPrivateProfileString("Setting", "SendStr", "", 1024, rig.iniPath()),
             QStringLiteral("written"));
}

// Each log line is written followed by CR LF, and whatever the file held before is replaced.
void TestFiles::records_data() {
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty log") << Lines{} << QByteArray() << QByteArray();
    QTest::newRow("three lines") << Lines{"Received: 41", "Sending: 1 2 ", "Received: FF"}
                                 << QByteArray()
                                 << QByteArray("Received: 41\r\nSending: 1 2 \r\nReceived: FF\r\n");
    // The lengths are given because a C string would end at the NUL. The first line takes 10 + 3 +
    // 2 = 15 bytes and the second 10 + 1 + 2 = 13, together 28.
    QTest::newRow("received CR and NUL kept")
        << Lines{"Received: a\rb", QByteArray("Received: \0", 11)} << QByteArray()
        << QByteArray("Received: a\rb\r\nReceived: \0\r\n", 28);
    QTest::newRow("longer old file truncated")
        << Lines{"Received: x"} << QByteArray(5000, 'o') << QByteArray("Received: x\r\n");
    QTest::newRow("empty log over an old file") << Lines{} << QByteArray("old") << QByteArray();
}

// The target always exists beforehand, empty or with old content, so each row overwrites a file.
// Saving must also leave the log as it was.
void TestFiles::records() {
    QFETCH(Lines, lines);
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, file);
    TerminalRig rig;
    rig.make();
    for (const QByteArray &line : lines)
        AppendShown(rig.terminal->Log(), line);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "record.txt", old);
    rig.terminal->WriteRecordFile(path);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), file);
    QCOMPARE(rig.terminal->Log().count(), lines.size());
}

// The dialog is to start in the folder of the program. The single queued answer serves the first
// call; the second finds none and counts as cancelled.
void TestFiles::saveRecordAsksInTheProgramFolder() {
    TerminalRig rig;
    rig.make();
    AppendShown(rig.terminal->Log(), "Received: 01");
    QTemporaryDir dir;
    rig.dialogs.saveAnswers = {dir.filePath("r.txt")};
    rig.terminal->mnuSaveRecord_Click();
    QCOMPARE(rig.dialogs.saveFolders, std::vector<QString>{QCoreApplication::applicationDirPath()});
    QFile saved(dir.filePath("r.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("Received: 01\r\n"));
    // Cancelled: nothing is written.
    rig.terminal->mnuSaveRecord_Click();
    // The dialog was shown again, yet r.txt is still the only file.
    QCOMPARE(rig.dialogs.saveFolders.size(), size_t(2));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.txt"});
}

void TestFiles::recordErrorsAreNamed_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder missing") << "missing" << QByteArray() << "No such file or directory";
    QTest::newRow("full disk, old file kept")
        << "full" << QByteArray("Received: 41\r\n") << "No space left on device";
}

// A record that cannot be saved is told in one box with the file and the
// reason; an old file keeps every byte. The log (about 600 KB as a record)
// outgrows the 64 KB file system.
void TestFiles::recordErrorsAreNamed() {
    QFETCH(QString, where);
    QFETCH(QByteArray, old);
    QFETCH(QString, reason);
    TerminalRig rig;
    rig.make();
    // Each entry is one line of 10 + 47 + 2 = 59 bytes in the record, 16 bytes in hex with spaces
    // between, so 10000 of them make 590000 bytes.
    for (int i = 0; i < 10000; ++i)
        rig.terminal->Log().append(false, DataTypeHex,
                                   QByteArray::fromHex("00112233445566778899AABBCCDDEEFF"));
    QTemporaryDir dir;
    QString path = dir.filePath("missing/folder/r.txt");
    // Declared after dir and so destroyed before it: the file system goes first, then the folder
    // it was mounted on.
    std::unique_ptr<SmallFileSystem> disk;
    if (where != "missing") {
        disk = std::make_unique<SmallFileSystem>(dir.path());
        if (!disk->mounted())
            QSKIP("mounting a tmpfs needs root");
        // The old file has to be written after the mount. Written earlier, it would lie hidden
        // beneath the mounted file system.
        path = WriteFile(dir, "r.txt", old);
    }
    rig.terminal->WriteRecordFile(path);
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    const QString text = rig.dialogs.boxes[0].text;
    QVERIFY2(text.contains(path) && text.contains(reason), qPrintable(text));
    QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::Error);
    QFile file(path);
    // The old file must survive a full disk, and for the missing folder no file may appear.
    QCOMPARE(file.exists(), !old.isEmpty());
    if (file.exists()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
    QCOMPARE(rig.terminal->Log().count(), 10000);
}

// Eight rows: both commands against each of the four kinds. The kind is also the wording expected
// in the box.
void TestFiles::specialFilesAreNamedInOneBox_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("kind");
    for (const bool save : {false, true}) {
        const char *command = save ? "save record" : "send file";
        for (const char *kind : {"a FIFO", "a folder", "a device", "a socket"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(command, kind)))
                << save << QString::fromLatin1(kind);
    }
}

// Neither command may hang in open() on a FIFO nobody else has open, nor
// read or write anything that is not a file: one box names it, nothing is
// sent or written, and the run goes on.
void TestFiles::specialFilesAreNamedInOneBox() {
    QFETCH(bool, save);
    QFETCH(QString, kind);
    TerminalRig rig;
    QVERIFY(rig.start());
    AppendShown(rig.terminal->Log(), "Received: 41");
    QTemporaryDir dir;
    QString path = dir.filePath("special");
    const QByteArray name = QFile::encodeName(path);
    // Stays -1 except for the socket kind, so the close below is skipped for the others.
    int listener = -1;
    if (kind == "a FIFO") {
        QCOMPARE(::mkfifo(name.constData(), 0666), 0);
    } else if (kind == "a folder") {
        QVERIFY(QDir(dir.path()).mkdir("special"));
    } else if (kind == "a device") {
        // Existing devices stand in for the path in the temporary folder. /dev/zero would supply
        // bytes without end to a send, and /dev/full refuses each write.
        path = save ? QStringLiteral("/dev/full") : QStringLiteral("/dev/zero");
    } else {
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte less than the array is copied; the structure was zeroed, so the path stays
        // terminated. bind() then creates the socket file under that name.
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 1), 0);
    }
    if (save) {
        rig.dialogs.saveAnswers = {path};
        rig.terminal->mnuSaveRecord_Click();
    } else {
        rig.dialogs.openAnswers = {path};
        rig.terminal->mnuSendFile_Click();
    }
    if (listener >= 0)
        ::close(listener);
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    const QString text = rig.dialogs.boxes[0].text;
    QVERIFY2(text.contains(path) && text.contains(kind), qPrintable(text));
    QVERIFY(!rig.terminal->Transferring());
    QVERIFY(!FileIsOpen(path));
    // Nothing reached the serial line, and the log line added at the start is still the only one.
    QCOMPARE(rig.readFarEnd(1, 50), QByteArray());
    QCOMPARE(rig.logLines(), QList<QByteArray>{"Received: 41"});
}

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
