/*
 * Checks reading and writing of ini-style settings through GetPrivateProfileString and
 * WritePrivateProfileString, on real files in a temporary folder. Two tables fix the format byte
 * for byte: one writes a content and reads a value from it, the other edits a file and compares
 * the whole result. The later tests use POSIX calls to set up links, a FIFO, other owners or a
 * file size limit, and then look at the folder as well as the file. Before each run init() makes a
 * new folder, so no table row sees the files of another.
 */
#include "platform/core/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tarvelink;

namespace {

// The file is not opened in text mode, so line ends and bytes above 0x7F reach the disk just as
// the tables give them. A failed check marks the running test as failed but returns from this
// helper alone.
void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened and an empty file both come back as an empty array. The result is
// therefore compared with non-empty bytes in the tests below.
QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without that ending, which then runs once per row, with init() before each run.
class TestProfile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readsValue_data();
    void readsValue();
    void missingFileGivesDefault();
    void writeEditsFile_data();
    void writeEditsFile();
    void writeCreatesMissingFile();
    void writtenValueReadsBack();
    void readOnlyFileIsLeftAlone();
    void folderOrDeviceIsRefused();
    void missingFolderIsRefused();
    void failedWriteKeepsOldFile();
    void writeKeepsOwnerGroupAndMode_data();
    void writeKeepsOwnerGroupAndMode();
    void linkStaysALink_data();
    void linkStaysALink();
    void fifoIsNeverOpenedBlocking();

private:
    // Owns the folder of the current run. Assigning a new one in init() destroys the previous
    // QTemporaryDir, which removes its folder and the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A path inside m_dir. init() sets the name without creating a file, so a test that needs one
    // has to write it first.
    QString m_path;
};

void TestProfile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("tarvelink.ini"));
}

// bufferSize counts a terminator, as the Windows call of that name does, so at most bufferSize - 1
// characters come back. A row that expects "default" means that the key was not found, while an
// empty result means a key without a value or a buffer without room.
void TestProfile::readsValue_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QString>("expected");
    const QByteArray setting = "[Setting]\nPort=1\nBordRate=9600,n,8,1\n";
    QTest::newRow("plain") << setting << "Setting"
                           << "BordRate" << 20 << "9600,n,8,1";
    QTest::newRow("section and key in any case") << setting << "SETTING"
                                                 << "bordrate" << 20 << "9600,n,8,1";
    QTest::newRow("blanks around key and value trimmed")
        << QByteArray("[Setting]\n  Port \t=  7  \n") << "Setting"
        << "Port" << 10 << "7";
    QTest::newRow("blanks inside section brackets")
        << QByteArray("[ Setting ]\nPort=3\n") << "Setting"
        << "Port" << 10 << "3";
    // With a size of 3 the value 123 is cut to 12. The next two rows show the same rule for the
    // default, cut to "de", and for a size of 1, which leaves room for no character.
    QTest::newRow("cut to buffer size - 1") << QByteArray("[Setting]\nPort=123\n") << "Setting"
                                            << "Port" << 3 << "12";
    QTest::newRow("default cut as well") << setting << "Setting"
                                         << "None" << 3 << "de";
    QTest::newRow("buffer of one gives empty") << setting << "Setting"
                                               << "Port" << 1 << "";
    QTest::newRow("first of two keys wins")
        << QByteArray("[Setting]\nPort=1\nPort=2\n") << "Setting"
        << "Port" << 10 << "1";
    QTest::newRow("key of another section not seen")
        << QByteArray("[Other]\nPort=5\n[Setting]\nX=1\n") << "Setting"
        << "Port" << 10 << "default";
    QTest::newRow("key before any section not seen")
        << QByteArray("Port=5\n[Setting]\n") << "Setting"
        << "Port" << 10 << "default";
    QTest::newRow("missing section") << setting << "Ports"
                                     << "1" << 10 << "default";
    QTest::newRow("commented key not seen") << QByteArray("[Setting]\n;Port=5\n") << "Setting"
                                            << "Port" << 10 << "default";
    QTest::newRow("empty value is a value") << QByteArray("[Setting]\nSendStr=\n") << "Setting"
                                            << "SendStr" << 10 << "";
    QTest::newRow("equals sign inside value") << QByteArray("[Setting]\nSendStr=a=b\n") << "Setting"
                                              << "SendStr" << 10 << "a=b";
    QTest::newRow("CRLF lines") << QByteArray("[Setting]\r\nPort=4\r\nX=5\r\n") << "Setting"
                                << "Port" << 10 << "4";
    QTest::newRow("last line without line end") << QByteArray("[Setting]\nPort=6") << "Setting"
                                                << "Port" << 10 << "6";
    // In Windows-1252 the byte 0xE9 is é and 0x80 is the euro sign. Latin-1 would give a control
    // character for 0x80, and as UTF-8 these bytes would be invalid.
    QTest::newRow("Windows-1252 text")
        << QByteArray("[Setting]\nSendStr=caf\xE9 \x80\n") << "Setting"
        << "SendStr" << 20 << QString::fromUtf8("café €");
    // The length is passed because a QByteArray made from a plain literal would stop at the NUL.
    // The 35 bytes are 10 for the section line, 19 up to the end of the value, and 6 for the NUL,
    // junk and the line end.
    QTest::newRow("value ends at its first NUL")
        << QByteArray("[Setting]\nBordRate=9600,n,8,1\0junk\n", 35) << "Setting"
        << "BordRate" << 20 << "9600,n,8,1";
    // The cut at the NUL has to come before the trimming: " 5 " is left and becomes 5. Trimming
    // first would stop at the NUL and keep the blank after the 5.
    QTest::newRow("blanks before a NUL trimmed")
        << QByteArray("[Setting]\nPort= 5 \0\n", 20) << "Setting"
        << "Port" << 10 << "5";
    // QString::trimmed() would also remove the no-break space and the vertical tab, which must
    // stay here. The literal is split after \xA0 because a hex escape takes in the hex digits that
    // follow and would swallow the 41.
    QTest::newRow("only spaces and tabs trimmed") << QByteArray("[Setting]\nSendStr=\xA0"
                                                                "41\xA0\x0B\n")
                                                  << "Setting"
                                                  << "SendStr" << 20
                                                  << QString::fromUtf8("\u00A0"
                                                                       "41\u00A0\v");
    QTest::newRow("no-break space is part of a key")
        << QByteArray("[Setting]\nPort\xA0=5\n") << "Setting"
        << "Port" << 10 << "default";
    // Port=1 belongs to [Other] and must not be returned. If a lone CR did not end a line, the
    // whole content would be one line and [Setting] would not be found.
    QTest::newRow("CR-only lines")
        << QByteArray("[Other]\rPort=1\r[Setting]\rX=2\rPort=3\r") << "Setting"
        << "Port" << 10 << "3";
}

void TestProfile::readsValue() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, bufferSize);
    QFETCH(QString, expected);
    WriteBytes(m_path, content);
    QCOMPARE(GetPrivateProfileString(section, key, QStringLiteral("default"), bufferSize, m_path),
             expected);
}

// The second read names a folder instead of a file and has to fall back to the default too. The
// last check makes sure that reading does not create the file.
void TestProfile::missingFileGivesDefault() {
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "dflt", 10, m_path), QString("dflt"));
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "dflt", 10, m_dir->path()),
             QString("dflt"));
    QVERIFY(!QFileInfo::exists(m_path));
}

// A row holds the whole file before and after one write, so a change to a comment, a blank line or
// another setting makes it fail as well.
void TestProfile::writeEditsFile_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    const QByteArray file = "; terminal settings\n"
                            "[Setting]\n"
                            "Port=1\n"
                            "a line without equals\n"
                            "SendStr=hello\n"
                            "\n"
                            "[Ports]\n"
                            "1=loop://\n";
    // replace() changes the array it is called on, so these rows work on copies of file. Each
    // pattern used occurs once in it, which keeps the expected difference to a single place.
    QTest::newRow("replaces one value, keeps the rest")
        << file << "Setting"
        << "SendStr"
        << "bye" << QByteArray(file).replace("SendStr=hello", "SendStr=bye");
    // The line takes the caller's spelling of the key, so Port=1 becomes PORT=2, while the section
    // line keeps the spelling it has in the file.
    QTest::newRow("key matched in any case") << file << "setting"
                                             << "PORT"
                                             << "2" << QByteArray(file).replace("Port=1", "PORT=2");
    // The new line goes before the blank line that separates the sections, not after it.
    QTest::newRow("adds key after last line of section")
        << file << "Setting"
        << "LineBytes"
        << "8" << QByteArray(file).replace("SendStr=hello\n", "SendStr=hello\nLineBytes=8\n");
    QTest::newRow("adds section at end") << file << "NumberLED"
                                         << "Value"
                                         << "3" << file + QByteArray("[NumberLED]\nValue=3\n");
    QTest::newRow("first of two keys replaced") << QByteArray("[S]\nK=1\nK=2\n") << "S"
                                                << "K"
                                                << "3" << QByteArray("[S]\nK=3\nK=2\n");
    QTest::newRow("commented key stays a comment") << QByteArray("[S]\n;K=1\n") << "S"
                                                   << "K"
                                                   << "2" << QByteArray("[S]\n;K=1\nK=2\n");
    QTest::newRow("CRLF kept when replacing") << QByteArray("[S]\r\nK=1\r\nL=2\r\n") << "S"
                                              << "K"
                                              << "9" << QByteArray("[S]\r\nK=9\r\nL=2\r\n");
    // Added lines follow the line end the file already uses; a plain \n here would leave the file
    // with mixed line ends.
    QTest::newRow("CRLF used for added lines") << QByteArray("[S]\r\nK=1\r\n") << "T"
                                               << "M"
                                               << "x" << QByteArray("[S]\r\nK=1\r\n[T]\r\nM=x\r\n");
    // Without a line end put after K=1 first, the new setting would run into that value as K=1L=2.
    QTest::newRow("unterminated last line gets a line end") << QByteArray("[S]\nK=1") << "S"
                                                            << "L"
                                                            << "2" << QByteArray("[S]\nK=1\nL=2\n");
    QTest::newRow("empty section gets its key") << QByteArray("[S]\n[T]\n") << "S"
                                                << "K"
                                                << "1" << QByteArray("[S]\nK=1\n[T]\n");
    QTest::newRow("value written as Windows-1252")
        << QByteArray("[S]\n") << "S"
        << "K" << QString::fromUtf8("é€") << QByteArray("[S]\nK=\xE9\x80\n");
    // 0x81 and 0x9D have no character assigned in Windows-1252, so decoding and encoding the whole
    // file could lose them. Lines that are not edited must keep their bytes.
    QTest::newRow("other bytes survive untouched")
        << QByteArray("[S]\nK=1\nX=\x81\x9D\xFF\n") << "S"
        << "K"
        << "2" << QByteArray("[S]\nK=2\nX=\x81\x9D\xFF\n");
    QTest::newRow("CR-only kept when replacing") << QByteArray("[S]\rK=1\rL=2\r") << "S"
                                                 << "K"
                                                 << "9" << QByteArray("[S]\rK=9\rL=2\r");
    QTest::newRow("CR-only used for added lines") << QByteArray("[S]\rK=1\r") << "T"
                                                  << "M"
                                                  << "x" << QByteArray("[S]\rK=1\r[T]\rM=x\r");
    // Left in, the line breaks would make the rest of the value a section line and a separate
    // Port=9 setting at the next read.
    QTest::newRow("line breaks and NUL inside a value are left out")
        << QByteArray("[S]\nK=1\n") << "S"
        << "K" << QStringLiteral("a\r[Setting]\rPort=9\nb") + QChar(0) + QStringLiteral("c")
        << QByteArray("[S]\nK=a[Setting]Port=9bc\n");
    QTest::newRow("trailing no-break space of another value kept")
        << QByteArray("[S]\nK=1\nX=a\xA0\n") << "S"
        << "K"
        << "2" << QByteArray("[S]\nK=2\nX=a\xA0\n");
}

void TestProfile::writeEditsFile() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    WriteBytes(m_path, before);
    QVERIFY(WritePrivateProfileString(section, key, value, m_path));
    QCOMPARE(ReadBytes(m_path), after);
}

void TestProfile::writeCreatesMissingFile() {
    QVERIFY(WritePrivateProfileString("Setting", "Port", "1", m_path));
    QCOMPARE(ReadBytes(m_path), QByteArray("[Setting]\nPort=1\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"tarvelink.ini"});
}

void TestProfile::writtenValueReadsBack() {
    // The reads start after the last write, so a write that dropped an earlier key would be
    // noticed. The section is read in lower case and the keys in upper case, which must still find
    // what was written.
    const QStringList keys{"Port", "BordRate", "SendStr", "AutoClear", "ClearLines", "LineBytes"};
    for (const QString &key : keys)
        QVERIFY(WritePrivateProfileString("Setting", key, key + " value", m_path));
    for (const QString &key : keys)
        QCOMPARE(GetPrivateProfileString("setting", key.toUpper(), "", 100, m_path),
                 key + " value");
}

void TestProfile::readOnlyFileIsLeftAlone() {
    const QByteArray before = "[Setting]\nPort=1\n";
    WriteBytes(m_path, before);
    // The file loses its write permission but the folder stays writable, so the system would still
    // let another file be renamed over this one. The refusal has to follow from the mode of the
    // file itself.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup));
    QVERIFY(!WritePrivateProfileString("Setting", "Port", "2", m_path));
    QCOMPARE(ReadBytes(m_path), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"tarvelink.ini"});
}

void TestProfile::folderOrDeviceIsRefused() {
    QVERIFY(!WritePrivateProfileString("Setting", "Port", "2", m_dir->path()));
    QVERIFY(QFileInfo(m_dir->path()).isDir());

    // QDir::System brings device nodes into the listing, so both a file left behind in /dev and a
    // node that vanished would show in the comparison at the end.
    const QStringList devBefore = QDir("/dev").entryList(QDir::AllEntries | QDir::System);
    // /dev/full fails each write for lack of space. /dev/zero has no end, so a reader that tried
    // to take in the whole file would not return.
    QVERIFY(!WritePrivateProfileString("Setting", "Port", "2", "/dev/full"));
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "d", 10, "/dev/zero"), QString("d"));
    struct stat info {};
    QCOMPARE(::stat("/dev/full", &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
    QCOMPARE(QDir("/dev").entryList(QDir::AllEntries | QDir::System), devBefore);
}

void TestProfile::missingFolderIsRefused() {
    QVERIFY(!WritePrivateProfileString("Setting", "Port", "2", m_dir->filePath("no/such.ini")));
}

// A write that runs out of room (here the file size limit) must leave the
// old file as it was and no temporary file behind.
void TestProfile::failedWriteKeepsOldFile() {
    const QByteArray before = "[Setting]\nPort=1\n";
    WriteBytes(m_path, before);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering the soft limit alone allows a process without privileges to raise it again
    // afterwards. The value of 100000 characters is far beyond these 4096 bytes.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written =
        WritePrivateProfileString("Setting", "SendStr", QString(100000, u'x'), m_path);
    // The limit and the handler are restored before the checks, because a failing check returns at
    // once and would leave them in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!written);
    QCOMPARE(ReadBytes(m_path), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"tarvelink.ini"});
}

void TestProfile::writeKeepsOwnerGroupAndMode_data() {
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::addColumn<uint>("mode");
    // This row and the last one need the right to give files away and are skipped without it. The
    // middle row uses the ids of the process, so it needs no chown().
    QTest::newRow("another user's, group-readable") << 1234u << 5678u << 0640u;
    QTest::newRow("own, private") << uint(::getuid()) << uint(::getgid()) << 0600u;
    QTest::newRow("shared with the group, set-gid") << 4321u << 4321u << 02664u;
}

// A run as root (common for reaching a device) must not leave the file
// owned by root, nor any run change who may read it.
void TestProfile::writeKeepsOwnerGroupAndMode() {
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(uint, mode);
    WriteBytes(m_path, "[Setting]\nPort=1\n");
    const QByteArray name = QFile::encodeName(m_path);
    if ((uid != ::getuid() || gid != ::getgid()) && ::chown(name.constData(), uid, gid) != 0)
        QSKIP("files cannot be given to another owner here");
    // The mode is set after the owner because chown() may clear the set-gid bit, which the 02664
    // row depends on.
    QCOMPARE(::chmod(name.constData(), mode), 0);
    QVERIFY(WritePrivateProfileString("Setting", "Port", "2", m_path));
    struct stat info {};
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(uint(info.st_uid), uid);
    QCOMPARE(uint(info.st_gid), gid);
    // The mask 07777 drops the file type but keeps the set-id and sticky bits; with 0777 the
    // set-gid bit of 02664 would be lost from the comparison.
    QCOMPARE(uint(info.st_mode & 07777), mode);
    QCOMPARE(ReadBytes(m_path), QByteArray("[Setting]\nPort=2\n"));
}

void TestProfile::linkStaysALink_data() {
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("absolute link") << false << true;
    QTest::newRow("relative link into another folder") << true << true;
    QTest::newRow("link to a file not there yet") << true << false;
}

// The write goes to the file the link points to, through a file in that
// file's folder; the link itself and the link's folder stay as they were.
void TestProfile::linkStaysALink() {
    QFETCH(bool, relative);
    QFETCH(bool, targetExists);
    QVERIFY(QDir(m_dir->path()).mkpath("real"));
    const QString target = m_dir->filePath("real/settings.ini");
    if (targetExists)
        WriteBytes(target, "[Setting]\nPort=1\n[Other]\nk=v\n");
    // A relative link text counts from the folder of the link, not from the working directory, so
    // "real/settings.ini" leads to target as well.
    QVERIFY(QFile::link(relative ? "real/settings.ini" : target, m_path));
    QVERIFY(WritePrivateProfileString("Setting", "Port", "2", m_path));
    QVERIFY(QFileInfo(m_path).isSymLink());
    // symLinkTarget() gives an absolute path for a relative link too, so one comparison serves all
    // rows.
    QCOMPARE(QFileInfo(m_path).symLinkTarget(), target);
    QCOMPARE(ReadBytes(target), targetExists ? QByteArray("[Setting]\nPort=2\n[Other]\nk=v\n")
                                             : QByteArray("[Setting]\nPort=2\n"));
    QCOMPARE(QDir(m_dir->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"real", "tarvelink.ini"}));
    // Hidden files are listed because a temporary file might have a name that starts with a dot.
    QCOMPARE(QDir(m_dir->filePath("real")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"settings.ini"});
}

// A FIFO in place of the file would hold a blocking open() until some
// other program opened its other end.
void TestProfile::fifoIsNeverOpenedBlocking() {
    QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0644), 0);
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "d", 10, m_path), QString("d"));
    QVERIFY(!WritePrivateProfileString("Setting", "Port", "2", m_path));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &info), 0);
    // The path must still be a FIFO: the refused write may not have put a regular file in its
    // place.
    QVERIFY(S_ISFIFO(info.st_mode));
}

// No application object is created, as nothing here waits for signals or events. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
