/*
 * Follows a terminal from reading its settings file in Form_Load to saving it in Form_Unload. Most
 * tests build a fresh TerminalRig, prepare the ini file, load, change a setting or the file's
 * surroundings, unload, and then look at the file and at the message boxes the rig recorded. The
 * load table covers how each value is cut, converted and defaulted, and whether the port opens.
 * One test leaves the rig out and kills a forked writer to show that a save is all or nothing.
 */
#include "platform/core/profile.h"
#include "terminal/settingsfile.h"
#include "terminalrig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tarvelink;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void settingsFilePath_data();
    void settingsFilePath();
    void load_data();
    void load();
    void missingFileEndsTheRunWithoutAFile();
    void unloadWritesTheSixKeysAndKeepsTheRest();
    void unloadLeavesAReadOnlyFileAlone();
    void unloadWritesEvenWithThePortClosed();
    void folderInPlaceOfTheFile();
    void killedDuringTheWriteLeavesAWholeFile();
    void unloadKeepsOwnerGroupAndMode();
    void unloadWritesThroughALink();
    void unloadIntoAFolderGoneSaysSo();
};

void TestStartup::settingsFilePath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain folder") << "/opt/tarvelink"
                                  << "tarvelink"
                                  << "/opt/tarvelink/tarvelink.ini";
    QTest::newRow("root folder") << "/"
                                 << "tarvelink"
                                 << "/tarvelink.ini";
    QTest::newRow("folder ending in slash") << "/opt/t/"
                                            << "tarvelink"
                                            << "/opt/t/tarvelink.ini";
    QTest::newRow("extension dropped") << "/opt"
                                       << "term.exe"
                                       << "/opt/term.ini";
    // Only what follows the last dot is replaced, so my.term.bin keeps its inner dot and becomes
    // my.term.ini.
    QTest::newRow("only the last extension") << "/opt"
                                             << "my.term.bin"
                                             << "/opt/my.term.ini";
}

void TestStartup::settingsFilePath() {
    QFETCH(QString, folder);
    QFETCH(QString, exe);
    QFETCH(QString, path);
    QCOMPARE(SettingsFilePath(folder, exe), path);
}

void TestStartup::load_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("bordRate");
    QTest::addColumn<QString>("sendStr");
    QTest::addColumn<int>("autoClear");
    QTest::addColumn<int>("clearLines");
    QTest::addColumn<int>("lineBytes");
    QTest::addColumn<bool>("open");

    QTest::newRow("all six") << TerminalRig::DefaultSetting() << 1 << "9600,n,8,1"
                             << "65,66,67" << 0 << 1000 << 16 << true;
    // The port text is cut to two characters before it is converted, so 123 becomes 12.
    QTest::newRow("port 123 opens 12")
        << "Port=123\nBordRate=9600,n,8,1\nLineBytes=4" << 12 << "9600,n,8,1"
        << "" << 0 << 1 << 4 << true;
    // A missing ClearLines ends up as 1, as 0 and -5 do in the next rows; LineBytes has no such
    // lower limit and stays 0.
    QTest::newRow("no ClearLines, no LineBytes")
        << "Port=1\nBordRate=9600,n,8,1" << 1 << "9600,n,8,1"
        << "" << 0 << 1 << 0 << true;
    QTest::newRow("ClearLines 0") << "Port=1\nBordRate=9600,n,8,1\nClearLines=0" << 1
                                  << "9600,n,8,1"
                                  << "" << 0 << 1 << 0 << true;
    QTest::newRow("ClearLines negative")
        << "Port=1\nBordRate=9600,n,8,1\nClearLines=-5" << 1 << "9600,n,8,1"
        << "" << 0 << 1 << 0 << true;
    // Conversion skips leading blanks and stops at the first character that does not fit, so " 1x"
    // is 1. &H10 is hexadecimal 16. Halves round to the even neighbour: 1.5 and 2.5 both give 2.
    QTest::newRow("numbers read as far as they go")
        << "Port= 1x\nBordRate=9600,N,8,1\nAutoClear=1.5\nClearLines=&H10\nLineBytes=2.5e0" << 1
        << "9600,N,8,1"
        << "" << 2 << 16 << 2 << true;
    QTest::newRow("negative LineBytes kept")
        << "Port=1\nBordRate=9600,n,8,1\nLineBytes=-3" << 1 << "9600,n,8,1"
        << "" << 0 << 1 << -3 << true;
    QTest::newRow("SendStr cut to 1023")
        << "Port=1\nBordRate=9600,n,8,1\nSendStr=" + QString(2000, u'7') << 1 << "9600,n,8,1"
        << QString(1023, u'7') << 0 << 1 << 0 << true;
    // arg() puts a NUL at both markers. The rest of the value is dropped, so the port still opens
    // and SendStr is 41, but the keys after it are read as usual.
    QTest::newRow("values end at their first NUL")
        << QStringLiteral("Port=1\nBordRate=9600,n,8,1%1x\nSendStr=41%1,42\nLineBytes=8")
               .arg(QChar(0))
        << 1 << "9600,n,8,1"
        << "41" << 0 << 1 << 8 << true;
    // A refused rate closes off the port only: the text is kept as it was read and LineBytes is
    // still taken.
    QTest::newRow("refused BordRate") << "Port=1\nBordRate=fast\nLineBytes=16" << 1 << "fast"
                                      << "" << 0 << 1 << 16 << false;
    // The value has 23 characters; the first 19 keep eight of the twelve x, and the remaining text
    // is still no valid rate.
    QTest::newRow("BordRate cut to 19 is refused")
        << "Port=1\nBordRate=9600,n,8,1,xxxxxxxxxxxx" << 1 << "9600,n,8,1,xxxxxxxx"
        << "" << 0 << 1 << 0 << false;
    QTest::newRow("port 0") << "Port=ab\nBordRate=9600,n,8,1" << 0 << "9600,n,8,1"
                            << "" << 0 << 1 << 0 << false;
    QTest::newRow("absent device") << "Port=99\nBordRate=9600,n,8,1" << 99 << "9600,n,8,1"
                                   << "" << 0 << 1 << 0 << false;
    // An overflow stops the conversions: the later ones keep 0.
    QTest::newRow("AutoClear overflow")
        << "Port=1\nBordRate=9600,n,8,1\nSendStr=1\nAutoClear=9e99\nClearLines=5\nLineBytes=16" << 1
        << "9600,n,8,1"
        << "1" << 0 << 0 << 0 << false;
    QTest::newRow("no section") << "" << 0 << ""
                                << "" << 0 << 1 << 0 << false;
}

void TestStartup::load() {
    QFETCH(QString, setting);
    QFETCH(int, port);
    QFETCH(QString, bordRate);
    QFETCH(QString, sendStr);
    QFETCH(int, autoClear);
    QFETCH(int, clearLines);
    QFETCH(int, lineBytes);
    QFETCH(bool, open);

    TerminalRig rig;
    // The file exists but is empty. That differs from a missing file, with which Form_Load returns
    // false.
    if (setting.isEmpty()) {
        QFile file(rig.iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        rig.writeIni(setting);
    }
    Terminal &t = rig.make();
    // A port that cannot be opened does not fail the load; it shows up below as a closed port and
    // one message box.
    QVERIFY(t.Form_Load());

    QCOMPARE(t.Settings().Port, port);
    QCOMPARE(t.Settings().BordRate, bordRate);
    QCOMPARE(t.Settings().SendStr, sendStr);
    QCOMPARE(t.Settings().AutoClear, autoClear);
    QCOMPARE(t.Settings().ClearLines, clearLines);
    QCOMPARE(t.Settings().LineBytes, lineBytes);
    QCOMPARE(t.Comm().portOpen(), open);
    // Receiving is on and sending off in every row, even when the port did not open.
    QVERIFY(!t.Sending());
    QVERIFY(t.Receiving());
    QCOMPARE(rig.shell.setSendReceiveStateCount, 1);
    QVERIFY(!t.Timer1().enabled());
    QCOMPARE(t.Timer1().interval(), 1000);
    if (open) {
        QCOMPARE(t.Comm().deviceText(), rig.pty.slavePath());
        QVERIFY(rig.dialogs.boxes.empty());
    } else {
        QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
        // Compared as a whole, including the bare carriage return between the two sentences.
        QCOMPARE(rig.dialogs.boxes[0].text,
                 "The comm port open error,check whether or not the port is being used by "
                 "another program\rOr modify config file " +
                     rig.iniPath() + " to set parameters!");
        QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Error!"));
        QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::Error);
    }
}

void TestStartup::missingFileEndsTheRunWithoutAFile() {
    TerminalRig rig;
    Terminal &t = rig.make();
    QVERIFY(!t.Form_Load());
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    QCOMPARE(rig.dialogs.boxes[0].text, "Config File " + rig.iniPath() + " not found!");
    QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::Error);
    QVERIFY(!t.Comm().portOpen());
    // Destroys the terminal before looking, so a file written during teardown would be caught too.
    rig.terminal.reset();
    QVERIFY(!QFile::exists(rig.iniPath()));
}

void TestStartup::unloadWritesTheSixKeysAndKeepsTheRest() {
    TerminalRig rig;
    // The key is spelled in lower case with blanks around the equals sign. The save has to
    // recognise it as Port and replace it, not add a second one.
    rig.writeIni("; the terminal's own\nport = 1\nBordRate=9600,n,8,1\nExtra=kept\n");
    {
        QFile file(rig.iniPath());
        QVERIFY(file.open(QIODevice::Append));
        // A section the save knows nothing about; both its key and its comment must survive.
        file.write("[Other]\n; a comment\nkey=value\n");
    }
    Terminal &t = rig.make();
    QVERIFY(t.Form_Load());
    QVERIFY(t.Comm().portOpen());
    // Every value but Port differs from what was loaded, so finding them in the file shows that
    // the save took the current settings.
    t.UseSettings({.Port = 1,
                   .BordRate = QStringLiteral("19200,E,7,2"),
                   .SendStr = QStringLiteral("1f, FF"),
                   .AutoClear = 1,
                   .ClearLines = 250,
                   .LineBytes = -3});
    t.Form_Unload();
    QVERIFY(!t.Comm().portOpen());

    const QString path = rig.iniPath();
    // The default tells a missing key from one that is present but empty.
    const auto key = [&path](const char *name) {
        return GetPrivateProfileString("Setting", name, "<none>", 1024, path);
    };
    QCOMPARE(key("Port"), QStringLiteral("1"));
    QCOMPARE(key("BordRate"), QStringLiteral("19200,E,7,2"));
    QCOMPARE(key("SendStr"), QStringLiteral("1f, FF"));
    QCOMPARE(key("AutoClear"), QStringLiteral("1"));
    QCOMPARE(key("ClearLines"), QStringLiteral("250"));
    QCOMPARE(key("LineBytes"), QStringLiteral("-3"));
    QCOMPARE(key("Extra"), QStringLiteral("kept"));
    QCOMPARE(GetPrivateProfileString("Other", "key", "", 100, path), QStringLiteral("value"));
    QCOMPARE(GetPrivateProfileString("Ports", "1", "", 100, path), rig.pty.slavePath());
    const QString text = rig.readIni();
    QVERIFY(text.contains("; the terminal's own"));
    QVERIFY(text.contains("; a comment"));
    QCOMPARE(text.count("Port", Qt::CaseInsensitive), 2); // the key and [Ports]
    // Nothing is left beside the file.
    QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files), QStringList{"tarvelink.ini"});
}

void TestStartup::unloadLeavesAReadOnlyFileAlone() {
    TerminalRig rig;
    QVERIFY(rig.start());
    const QString before = rig.readIni();
    // Made read-only after the load, so only the save meets the restriction.
    QFile::setPermissions(rig.iniPath(), QFileDevice::ReadOwner);
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, QStringLiteral("changed"));
    rig.terminal->Form_Unload();
    QCOMPARE(rig.readIni(), before);
    // Unlike a folder that has disappeared, a read-only file is passed over without a message.
    QVERIFY(rig.dialogs.boxes.empty());
}

void TestStartup::unloadWritesEvenWithThePortClosed() {
    TerminalRig rig;
    // The rate is refused, so the port stays closed. ClearLines is absent here, so the 1 found
    // after the unload is the loaded default being written out.
    QVERIFY(rig.start("Port=1\nBordRate=bad"));
    QVERIFY(!rig.terminal->Comm().portOpen());
    rig.terminal->Form_Unload();
    QCOMPARE(GetPrivateProfileString("Setting", "ClearLines", "", 10, rig.iniPath()),
             QStringLiteral("1"));
    QCOMPARE(GetPrivateProfileString("Setting", "BordRate", "", 20, rig.iniPath()),
             QStringLiteral("bad"));
}

void TestStartup::folderInPlaceOfTheFile() {
    TerminalRig rig;
    // Creates a folder under the very name of the settings file. The path exists, so the load goes
    // on and reports only the port.
    QVERIFY(QDir().mkpath(rig.iniPath()));
    Terminal &t = rig.make();
    QVERIFY(t.Form_Load());
    QVERIFY(!t.Comm().portOpen());
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    t.Form_Unload();
    QVERIFY(QFileInfo(rig.iniPath()).isDir());
    // Still the one box from the load: the save adds none and leaves the folder in place.
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
}

// A child process writes the six keys over and over, alternating two sets of
// values, and is killed at some point of a write; the file must then hold one
// set whole and everything else it had.
void TestStartup::killedDuringTheWriteLeavesAWholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarvelink.ini");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Setting]\nPort=1\n[Ports]\n1=loop://\n");
    }
    // Set 0 gives Port 0, BordRate 00 and 3000 times a; set 1 gives 1, 11 and 3000 times b. All
    // six values differ between the sets, so a mixture of two writes cannot pass for either.
    const auto keysFor = [](int set) {
        const QString v = QString::number(set);
        return std::vector<std::pair<QString, QString>>{
            {"Port", v},      {"BordRate", v + v}, {"SendStr", QString(3000, QChar(u'a' + set))},
            {"AutoClear", v}, {"ClearLines", v},   {"LineBytes", v}};
    };
    for (int round = 0; round < 20; ++round) {
        int pipeFds[2];
        QVERIFY(::pipe(pipeFds) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            // The child never returns into the test framework: it loops until it is killed, or
            // leaves through _exit, which skips the exit handlers inherited from the parent.
            for (int i = 0;; ++i) {
                WriteProfileKeys("Setting", keysFor(i % 2), path);
                const char done = 1;
                if (::write(pipeFds[1], &done, 1) != 1)
                    ::_exit(0);
            }
        }
        ::close(pipeFds[1]);
        char done = 0;
        // Waits for one to four finished writes, depending on the round, so the kill falls at
        // varying points of later ones. The parent has closed its own write end, so a child that
        // dies early gives a read of 0 and a failed comparison, not a hang.
        for (int writes = 0; writes <= round % 4; ++writes)
            QCOMPARE(::read(pipeFds[0], &done, 1), ssize_t(1));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(pipeFds[0]);

        const QString port = GetPrivateProfileString("Setting", "Port", "", 10, path);
        QVERIFY2(port == "0" || port == "1", qPrintable(port));
        // Port says which set the file should hold; the other five keys must then belong to the
        // same set.
        const int set = port.toInt();
        for (const auto &[key, value] : keysFor(set))
            QCOMPARE(GetPrivateProfileString("Setting", key, "", 4000, path), value);
        QCOMPARE(GetPrivateProfileString("Ports", "1", "", 100, path), QStringLiteral("loop://"));
    }
    // A kill between the link and the rename can leave a staging name; the
    // next write removes it.
    QVERIFY(WriteProfileKeys("Setting", keysFor(1), path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tarvelink.ini"});
}

// As root (common for reaching a device) the file must stay its owner's,
// or every later run of the owner would silently save nothing.
void TestStartup::unloadKeepsOwnerGroupAndMode() {
    TerminalRig rig;
    QVERIFY(rig.start());
    const QByteArray name = QFile::encodeName(rig.iniPath());
    // Giving a file away needs privileges an ordinary user lacks, so the test is skipped there.
    if (::chown(name.constData(), 1234, 5678) != 0)
        QSKIP("files cannot be given to another owner here");
    QCOMPARE(::chmod(name.constData(), 0640), 0);
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, QStringLiteral("changed"));
    rig.terminal->Form_Unload();
    // Checked first to show that a save took place; an untouched file would keep its owner and
    // mode anyway.
    QCOMPARE(GetPrivateProfileString("Setting", "SendStr", "", 100, rig.iniPath()),
             QStringLiteral("changed"));
    struct stat info {};
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(info.st_uid, uid_t(1234));
    QCOMPARE(info.st_gid, gid_t(5678));
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QVERIFY(rig.dialogs.boxes.empty());
}

// A settings file kept elsewhere and linked beside the program: the link
// stays, the file it points to gets the values.
void TestStartup::unloadWritesThroughALink() {
    TerminalRig rig;
    rig.writeIni(TerminalRig::DefaultSetting());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("device.ini");
    // The file is moved away first, so that its old name is free for the link.
    QVERIFY(QFile::rename(rig.iniPath(), target));
    QVERIFY(QFile::link(target, rig.iniPath()));
    QVERIFY(rig.make().Form_Load());
    SetSetting(*rig.terminal, &TerminalSettings::SendStr, QStringLiteral("through the link"));
    rig.terminal->Form_Unload();
    // Renaming a new file onto the link's own name would replace the link, so the save has to work
    // at the target.
    QVERIFY(QFileInfo(rig.iniPath()).isSymLink());
    QCOMPARE(QFileInfo(rig.iniPath()).symLinkTarget(), target);
    QCOMPARE(GetPrivateProfileString("Setting", "SendStr", "", 100, target),
             QStringLiteral("through the link"));
    // Looks in the target's folder, hidden names included, for anything the save left behind.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"device.ini"});
    QVERIFY(rig.dialogs.boxes.empty());
}

void TestStartup::unloadIntoAFolderGoneSaysSo() {
    TerminalRig rig;
    QVERIFY(rig.start());
    // The folder goes while the terminal is loaded, so the failure can only come from the save.
    QVERIFY(QDir(QFileInfo(rig.iniPath()).absolutePath()).removeRecursively());
    rig.terminal->Form_Unload();
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    const QString text = rig.dialogs.boxes[0].text;
    // The message has to carry both the full path and the system's own text for the error, here
    // that of ENOENT.
    QVERIFY2(text.contains(rig.iniPath()) && text.contains(std::strerror(ENOENT)),
             qPrintable(text));
    QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::Error);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
