/*
 * Runs the leddemo program as a child process and checks its exit status, its output and the PNG
 * it renders. RunLedDemo builds the environment, starts the program and returns a Run; most slots
 * first write a settings file, the bag, into a temporary folder and pass it with --render. The
 * display variables are removed in every run, so results do not depend on the desktop the tests
 * run on. Statuses expected are 0 for success, 1 for a failure while working and 2 for a bad
 * command line. The expected default picture is made in this process from a NumberLED.
 */
#include "ledcontrol/numberled.h"
#include "ledtestsupport.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>
#include <unistd.h>

using namespace Tarvelink;

namespace {

// An exitCode of -1 means the program did not start or did not finish in time, and -2 that it
// crashed. Neither equals a status the tests expect, so both fail the comparison.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// leddemo as a user starts it; unset names environment variables to drop,
// set those to give a value.
Run RunLedDemo(const QStringList &arguments, const QStringList &unset = {},
               const QList<std::pair<QString, QString>> &set = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Names are dropped before values are set, so a name in both lists ends up set. The X server
    // test relies on this: it drops DISPLAY through NoDisplay and then gives its own.
    for (const QString &name : unset)
        environment.remove(name);
    for (const auto &[name, value] : set)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    // LEDDEMO has to be a string literal defined by the build, because QStringLiteral does not
    // take a variable.
    process.start(QStringLiteral(LEDDEMO), arguments);
    // False after 60 seconds or when the start failed. The QProcess destructor then kills a child
    // that is still running.
    if (!process.waitForFinished(60000))
        return {};
    Run run;
    // exitCode() has no meaning after a crash, so the exit status is looked at first.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// QT_QPA_PLATFORM is dropped as well, otherwise a platform chosen for the test run would be
// inherited by the child.
const QStringList NoDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// A local display number without a server socket.
QString DisplayWithoutServer() {
    // Counts up until no socket file has the number, so a server that happens to use 4711 does not
    // spoil the test.
    int number = 4711;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

// Drops empty lines and Qt's QStandardPaths messages. Each line kept ends in a newline, even if
// the input lacked the last one, so counting newlines counts lines.
QByteArray WithoutQtNoise(const QByteArray &text) {
    QByteArray kept;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.isEmpty() && !line.startsWith("QStandardPaths:"))
            kept += line + '\n';
    }
    return kept;
}

void WriteAll(const QString &path, const QByteArray &content) {
    QFile file(path);
    // A failing QVERIFY leaves only this helper. The test is marked failed, but the calling slot
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A 64 KiB tmpfs of the test's own, taken down again when the test ends;
// mounting it needs root.
class SmallDisk {
public:
    explicit SmallDisk(const QString &path) : m_path(path) {
        // The steps run left to right and stop at the first failure, which leaves m_mounted false;
        // callers must ask mounted() before using the path.
        m_mounted =
            geteuid() == 0 && QDir().mkpath(path) &&
            mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        // The lazy unmount takes the folder out of the tree even if something still holds a file
        // open there.
        if (m_mounted)
            umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    // A copy would unmount the same path a second time.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &path() const { return m_path; }
    // Writes until the disk refuses a byte more.
    void fill() const {
        QFile file(m_path + "/filler");
        // Unbuffered, so that write() itself reports the full disk; with a buffer the failure
        // would show up only at a later flush.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Whole blocks fill the disk quickly, at most sixteen of them in 64 KiB. The single bytes
        // after that use up what a block no longer fits into.
        while (file.write(block) == block.size()) {
        }
        while (file.write("x", 1) == 1) {
        }
    }

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace

class TestLedDemo : public QObject {
    Q_OBJECT

private slots:
    // None of these needs a display: they print and end before any window.
    void commandLineWithoutAWindow_data() {
        // The out text may stand anywhere in standard output, while err must be the beginning of
        // standard error. A default QByteArray matches in both cases and so demands nothing.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray("--render")
                              << QByteArray();
        QTest::newRow("short help")
            << QStringList{"-h"} << 0 << QByteArray("Usage:") << QByteArray();
        // The expected text is built from ProgramVersion, so a new version number needs no change
        // here.
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << QByteArray("leddemo ") + Tarvelink::ProgramVersion + "\n"
                                 << QByteArray();
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray()
                                        << QByteArray("leddemo: Unknown option 'bogus'.\n");
        QTest::newRow("stray argument") << QStringList{"bag.ini"} << 2 << QByteArray()
                                        << QByteArray("leddemo: unexpected argument bag.ini");
        QTest::newRow("no display for the window")
            << QStringList{} << 1 << QByteArray() << QByteArray("leddemo: no display");
    }
    void commandLineWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const Run run = RunLedDemo(arguments, NoDisplay);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.contains(out), run.out.constData());
        QVERIFY2(WithoutQtNoise(run.err).startsWith(err), run.err.constData());
        // One clear line, not Qt's abort message.
        if (!err.isEmpty())
            QCOMPARE(WithoutQtNoise(run.err).count('\n'), 1);
    }

    // A display named where no X server runs, or the X11 platform asked for
    // without a display: one line and status 1, not Qt's abort; the renderer
    // needs no display at all.
    void noXServerForTheWindow_data() {
        QTest::addColumn<bool>("render");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        // Looked up once, because the same display has to go into the child's environment and into
        // the message expected from it.
        const QString dead = DisplayWithoutServer();
        const QByteArray noServer = "leddemo: no display to show the window on (no X server "
                                    "answers at DISPLAY=" +
                                    dead.toLatin1() + "); --render needs none\n";
        QTest::newRow("window") << false << "" << dead << 1 << noServer;
        QTest::newRow("window, X11 by name") << false << "xcb" << dead << 1 << noServer;
        QTest::newRow("window, X11 by name, no display")
            << false << "xcb"
            << "" << 1
            << QByteArray("leddemo: no display to show the window on (neither DISPLAY nor "
                          "WAYLAND_DISPLAY is set); --render needs none\n");
        // The same dead display does not hinder rendering: status 0 and nothing on standard error.
        QTest::newRow("render") << true << "" << dead << 0 << QByteArray();
    }
    void noXServerForTheWindow() {
        QFETCH(bool, render);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        QStringList arguments;
        // Without --render the program gets no arguments and tries to open its window.
        if (render) {
            const QString bag = dir.filePath("bag.ini");
            WriteAll(bag, "[NumberLED]\n");
            arguments = {"--render", bag, dir.filePath("out.png")};
        }
        QList<std::pair<QString, QString>> set;
        // An empty column leaves the variable unset instead of setting it to an empty value.
        if (!platform.isEmpty())
            set.append({"QT_QPA_PLATFORM", platform});
        if (!display.isEmpty())
            set.append({"DISPLAY", display});
        const Run run = RunLedDemo(arguments, NoDisplay, set);
        QCOMPARE(run.exitCode, exitCode);
        // Compared whole, so any further line from Qt fails the test.
        QCOMPARE(WithoutQtNoise(run.err), err);
        QCOMPARE(QFile::exists(dir.filePath("out.png")), render);
    }

    // Keys absent from the section, or the whole section empty, are the
    // defaults; a zero cell count draws nothing over the first picture.
    void renderFallsBackToTheDefaults_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::newRow("empty section") << QByteArray("[NumberLED]\n");
        // The section holds nothing but a comment, and keys of the neighbouring sections must not
        // be taken for its own.
        QTest::newRow("empty section among others")
            << QByteArray("[Setting]\nPort=1\n[NumberLED]\n; nothing here\n[Other]\nMode=1\n");
        QTest::newRow("keys at their defaults") << QByteArray("[NumberLED]\nMode=2\nLedSize=60\n");
    }
    void renderFallsBackToTheDefaults() {
        QFETCH(QByteArray, section);
        QTemporaryDir dir;
        const QString bag = dir.filePath("bag.ini");
        const QString png = dir.filePath("out.png");
        WriteAll(bag, section);
        const Run run = RunLedDemo({"--render", bag, png}, NoDisplay);
        QCOMPARE(run.exitCode, 0);

        // The reference is a NumberLED without any loaded settings, sized by FirstResize and
        // painted here.
        NumberLED led;
        FirstResize(led);
        // QImage comparison also looks at the pixel format, and a PNG may load in another one than
        // the surface uses; converting both sides leaves only the picture to compare.
        const QImage expected = Surface(led).image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), expected);
    }

    // A bag without cells is loaded before the display is first drawn, so
    // nothing is drawn at all: no digits, no frame, not the default picture.
    void renderOfABagWithoutCellsDrawsNothing() {
        QTemporaryDir dir;
        const QString bag = dir.filePath("bag.ini");
        const QString png = dir.filePath("out.png");
        // The text and the background colour are given so that they would show if anything were
        // drawn in spite of the zero count.
        WriteAll(bag, "[NumberLED]\nLEDBitNum=0\nAlphaText=HELLO\nBackColor=255\n");
        const Run run = RunLedDemo({"--render", bag, png}, NoDisplay);
        QCOMPARE(run.exitCode, 0);
        const QImage picture = QImage(png).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(320, 69));
        // The test asks for one uniform colour, whichever it is, by comparing all pixels with the
        // first.
        const QRgb first = picture.pixel(0, 0);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(picture.pixel(x, y), first);
    }

    // A full file system: status 1 with the reason, no empty picture left,
    // and an old picture keeps its bytes.
    void renderOnAFullDiskKeepsTheOldPicture_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("over an old picture") << true;
    }
    void renderOnAFullDiskKeepsTheOldPicture() {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString bag = dir.filePath("bag.ini");
        WriteAll(bag, "[NumberLED]\nMode=1\nValue=42\n");
        // Declared after dir, so it is destroyed first: the disk is unmounted before QTemporaryDir
        // removes the folder it sits in. The bag stays outside the small disk and is readable when
        // that is full.
        const SmallDisk disk(dir.filePath("disk"));
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString png = disk.path() + "/out.png";
        const QByteArray old = "an old picture";
        // The old picture has to be written before fill(), which leaves no room for it.
        if (existing)
            WriteAll(png, old);
        disk.fill();
        const Run run = RunLedDemo({"--render", bag, png}, NoDisplay);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(WithoutQtNoise(run.err),
                 "leddemo: cannot write " + png.toUtf8() + ": No space left on device\n");
        QFile file(png);
        // For a new file, not even an empty one may remain after the failed write.
        QCOMPARE(file.exists(), existing);
        if (existing) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), old);
        }
    }

    // A picture that could not be written whole is an error, and a device
    // stays a device.
    void renderReportsAPictureItCouldNotWrite_data() {
        QTest::addColumn<QString>("target");
        // /dev/full can be opened, but writing to it fails with "no space left", so the error
        // appears at the write and not at the open. The other two targets cannot be opened as
        // files at all.
        QTest::newRow("full disk") << "/dev/full";
        QTest::newRow("missing folder") << "no/such/folder/out.png";
        QTest::newRow("a folder") << ".";
    }
    void renderReportsAPictureItCouldNotWrite() {
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString bag = dir.filePath("bag.ini");
        WriteAll(bag, "[NumberLED]\nMode=1\n");
        const QString path = target.startsWith('/') ? target : dir.filePath(target);
        const Run run = RunLedDemo({"--render", bag, path}, NoDisplay);
        QCOMPARE(run.exitCode, 1);
        // Only the beginning is compared, since the reason after the path differs between the
        // targets.
        QVERIFY2(WithoutQtNoise(run.err).startsWith("leddemo: cannot write " + path.toUtf8()),
                 run.err.constData());
        // Guards against a writer that renames a finished file over its target, which with root
        // rights would replace the device by an ordinary file.
        if (target == "/dev/full")
            QVERIFY(!QFileInfo(target).isFile());
    }

    // A missing section is an error and leaves no picture, unlike an empty section, which renders
    // the defaults.
    void renderWithoutASectionFails() {
        QTemporaryDir dir;
        const QString bag = dir.filePath("bag.ini");
        WriteAll(bag, "[Setting]\nPort=1\n");
        const Run run = RunLedDemo({"--render", bag, dir.filePath("out.png")}, NoDisplay);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(WithoutQtNoise(run.err).contains("has no [NumberLED] section"));
        QVERIFY(!QFile::exists(dir.filePath("out.png")));
    }
};

QTEST_MAIN(TestLedDemo)
#include "tst_leddemo.moc"
