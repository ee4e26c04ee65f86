/*
 * Checks how settings reach an ini file, using real files in temporary folders. Each test seeds
 * its files, calls the copy or write function, then reads the result back through the profile
 * functions or as raw lines. The write-count test also watches the folder through inotify; that
 * watch has to start after the seed file is closed and before the write being measured. The tests
 * share no state, so their order does not matter.
 */
#include "platform/core/profile.h"
#include "terminal/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Tarvelink;

namespace {

// What the folder saw: files closed after writing, and files renamed into it.
struct FolderWrites {
    int written = 0;
    int renamed = 0;
};

// Owns one inotify descriptor from construction to destruction. Counting starts in the
// constructor, so a file closed in the folder earlier is not seen.
class FolderWatch {
public:
    explicit FolderWatch(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }

    // The events so far; inotify has queued them by the time the write returns.
    FolderWrites take() {
        FolderWrites seen;
        // The records are read in place through a cast pointer, so the buffer needs the alignment
        // of inotify_event.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // The descriptor is non-blocking, so an empty queue gives -1 here and ends the loop
            // instead of waiting for another event.
            if (n <= 0)
                return seen;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                seen.written += (event->mask & IN_CLOSE_WRITE) != 0;
                seen.renamed += (event->mask & IN_MOVED_TO) != 0;
                // A record is the fixed header plus len bytes of name; without len the next step
                // would land inside the name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void oneWriteWhateverTheKeyCount_data();
    void oneWriteWhateverTheKeyCount();
    void aNamedFileStartsFromTheDefaults();
    void onePassOverEveryKey();
};

// A read-only template, as the compiled-in defaults are, gives a file the
// user can write; an existing file is never replaced.
void TestSettingsFile::aNamedFileStartsFromTheDefaults() {
    QTemporaryDir dir;
    const QString defaults = dir.filePath(QStringLiteral("defaults.ini"));
    {
        QFile file(defaults);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Setting]\nPort=1\n");
    }
    // The copy must not take over this mode, or the write of Port=2 below could be refused.
    QVERIFY(QFile::setPermissions(defaults, QFile::ReadOwner));
    const QString path = dir.filePath(QStringLiteral("board.ini"));
    QVERIFY(CreateFromDefaults(path, defaults));
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "", 3, path), QStringLiteral("1"));
    QVERIFY(WritePrivateProfileString("Setting", "Port", "2", path));
    QVERIFY(!CreateFromDefaults(path, defaults));
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "", 3, path), QStringLiteral("2"));
    // The parent folder does not exist, so the copy has to report failure.
    QVERIFY(!CreateFromDefaults(dir.filePath(QStringLiteral("missing/board.ini")), defaults));
}

void TestSettingsFile::oneWriteWhateverTheKeyCount_data() {
    QTest::addColumn<int>("historyLines");
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("the six keys into a new file") << 0 << false;
    QTest::newRow("the six keys over an old file") << 0 << true;
    QTest::newRow("with a full send history") << 50 << true;
}

// Closing the window writes every section; each key written and synced on
// its own made the close wait for the disk once per key.
void TestSettingsFile::oneWriteWhateverTheKeyCount() {
    QFETCH(int, historyLines);
    QFETCH(bool, fileExists);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarvelink.ini"));
    if (fileExists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; kept\n[Setting]\nPort=3\n[Ports]\n1=loop://\n");
    }
    std::vector<ProfileSection> sections = {
        {QStringLiteral("Setting"),
         {{"Port", "1"},
          {"BordRate", "9600,n,8,1"},
          {"SendStr", "41"},
          {"AutoClear", "0"},
          {"ClearLines", "1000"},
          {"LineBytes", "16"}}},
        {QStringLiteral("History"), {{"Count", QString::number(historyLines)}}}};
    // With 50 lines the call carries 57 keys: six in Setting, then Count and the 50 lines.
    for (int i = 1; i <= historyLines; ++i)
        sections[1].keys.emplace_back(QString::number(i), QStringLiteral("line %1").arg(i));

    FolderWatch watch(dir.path());
    QVERIFY(watch.valid());
    QVERIFY(WriteProfileSections(sections, path));
    const FolderWrites seen = watch.take();
    // Even the smallest row has seven keys, so writing them one at a time would count seven here
    // instead of one.
    QCOMPARE(seen.written, 1);
    QCOMPARE(seen.renamed, 1);

    QCOMPARE(GetPrivateProfileString("Setting", "Port", "", 10, path), QStringLiteral("1"));
    // With no history this asks for key 1, which was not written, and gets the default; with 50
    // lines it asks for the last one.
    QCOMPARE(GetPrivateProfileString("History", QString::number(qMax(1, historyLines)), "<none>",
                                     100, path),
             historyLines ? QStringLiteral("line %1").arg(historyLines) : QStringLiteral("<none>"));
    QCOMPARE(GetPrivateProfileString("Ports", "1", "", 100, path),
             fileExists ? QStringLiteral("loop://") : QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"tarvelink.ini"});
}

// A write goes over the file once, not once per key: 100,000 keys replaced
// and as many added in a file of 100,000 would take hours key by key. The
// keys come out in place, the new ones after the last in their given order.
void TestSettingsFile::onePassOverEveryKey() {
    constexpr int Keys = 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarvelink.ini"));
    QByteArray old = "[Setting]\nPort=3\n[History]\nCount=100000\n";
    for (int i = 1; i <= Keys; ++i)
        old += QByteArray::number(i) + "=\"old line " + QByteArray::number(i) + "\"\n";
    old += "\n[Ports]\n1=loop://\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    ProfileSection history{QStringLiteral("History"), {}};
    // Handed over from 200000 down to 1, so file order and given order differ: 1 to 100000 must
    // stay ascending in place, and 200000 down to 100001 must follow them.
    for (int i = 2 * Keys; i >= 1; --i)
        history.keys.emplace_back(QString::number(i), QStringLiteral("new %1").arg(i));
    QVERIFY(WriteProfileSections({history, {QStringLiteral("Setting"), {{"Port", "4"}}}}, path));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Two lines for Setting, two for the History header and Count, 200,000 keys, then the blank
    // line, [Ports], its key and the empty piece after the final newline: 200,008.
    QCOMPARE(lines.size(), 2 + 2 + 2 * Keys + 4);
    QCOMPARE(lines[1], QByteArray("Port=4"));
    QCOMPARE(lines[3], QByteArray("Count=100000"));
    QCOMPARE(lines[4], QByteArray("1=new 1"));
    QCOMPARE(lines[3 + Keys], QByteArray("100000=new 100000"));
    QCOMPARE(lines[4 + Keys], QByteArray("200000=new 200000"));
    QCOMPARE(lines[3 + 2 * Keys], QByteArray("100001=new 100001"));
    // The added keys go in ahead of the blank line, which still separates the sections.
    QCOMPARE(lines[4 + 2 * Keys], QByteArray(""));
    QCOMPARE(lines[5 + 2 * Keys], QByteArray("[Ports]"));
    const ProfileSectionReader reader(QStringLiteral("History"), path);
    QCOMPARE(reader.text(QStringLiteral("150000"), 100), QStringLiteral("new 150000"));
}

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
