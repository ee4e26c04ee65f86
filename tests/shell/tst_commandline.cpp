/*
 * Runs the built program as a child process and judges it from outside: by exit code, the two
 * output streams, and the line speed it sets on a pseudo terminal. Each test pairs with a _data
 * method whose rows give the arguments and what must come back. Environment builds the child's
 * variables for the kind of screen a row asks for, so that the desktop the tests run on does not
 * decide the outcome. Temporary folders hold the settings files, and they live until the child has
 * ended.
 */
#include "tests/support/ptypair.h"
#include "tests/support/ttyline.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Tarvelink;

namespace {

// NoXServer names a display where no X server runs; X11Unnamed asks for the
// X11 platform by name with no display named; NoSuchPlatform asks for a
// platform Qt has no plugin for, so Qt itself fails to start.
enum class Screen { None, Offscreen, NoXServer, X11Unnamed, NoSuchPlatform };

// A local display number without a server socket.
QString DisplayWithoutServer() {
    // The socket file is taken as the sign of a running server, so counting goes on past each
    // number that has one: with X4711 present the result is ":4712". The function is called once
    // for the expected message and again for the child's environment; both calls must find the
    // same number for the texts to match.
    int number = 4711;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

// Starts from the caller's own environment, because the child still needs things such as library
// paths, and then controls only the variables that choose a screen. Screen::None adds nothing
// back.
QProcessEnvironment Environment(Screen display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three go first. A WAYLAND_DISPLAY or DISPLAY left over from the desktop would give the
    // child a screen in the rows that must have none.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (display == Screen::Offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (display == Screen::NoXServer)
        env.insert(QStringLiteral("DISPLAY"), DisplayWithoutServer());
    if (display == Screen::X11Unnamed)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (display == Screen::NoSuchPlatform)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nonesuch"));
    return env;
}

// The chained arg calls fill the lowest marker first, so baud goes to %1 and device to %2: 19200
// gives "BordRate=19200,n,8,1". Port=1 and the key 1 under [Ports] belong together and must change
// together. The file is closed when the function returns, before the program is started.
void WriteSettings(const QString &path, int baud, const QString &device) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Setting]\nPort=1\nBordRate=%1,n,8,1\nSendStr=41\nAutoClear=0\n"
                              "ClearLines=100\nLineBytes=16\n[Ports]\n1=%2\n")
                   .arg(baud)
                   .arg(device)
                   .toLocal8Bit());
}

} // namespace

// Lets Screen be a column type in the data table and be read back by QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Screen)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void printsAndEnds_data();
    void printsAndEnds();
    void settingsFileInUse_data();
    void settingsFileInUse();
    void refusesWhatIsNoSettingsFile_data();
    void refusesWhatIsNoSettingsFile();
};

// The last character of an expected text picks the comparison: with a newline at its end the
// stream must match in full, without one it need only contain the text. Add the newline to a new
// row when extra output should fail it.
void TestCommandLine::printsAndEnds_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Screen>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString noDisplay = "tarvelink: no display to open the window on: DISPLAY is not set "
                              "(set it, or QT_QPA_PLATFORM=offscreen to run without a screen)\n";
    const QString noServer = "tarvelink: no display to open the window on: no X server answers "
                             "at DISPLAY=" +
                             DisplayWithoutServer() +
                             " (start one, or QT_QPA_PLATFORM=offscreen to run without a screen)\n";
    // Built from the constant in version.h, so a new version number needs no change here.
    const QString version =
        QStringLiteral("tarvelink ") + QLatin1StringView(Tarvelink::ProgramVersion) + u'\n';

    QTest::newRow("--help") << QStringList{"--help"} << Screen::Offscreen << 0
                            << "--settings <FILE>"
                            << "";
    // With no display at all, help and version must still be answered, which holds only if they
    // are handled before the program looks for a screen.
    QTest::newRow("--help without a display")
        << QStringList{"--help"} << Screen::None << 0 << "Usage: "
        << "";
    QTest::newRow("--version") << QStringList{"--version"} << Screen::Offscreen << 0 << version
                               << "";
    QTest::newRow("-v without a display")
        << QStringList{"-v"} << Screen::None << 0 << version << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Screen::Offscreen << 1 << ""
                                    << "Unknown option 'bogus'";
    QTest::newRow("--settings without its file")
        << QStringList{"--settings"} << Screen::Offscreen << 1 << ""
        << "Missing value after '--settings'";
    QTest::newRow("no display") << QStringList{} << Screen::None << 1 << "" << noDisplay;
    QTest::newRow("no display, another settings file")
        << QStringList{"--settings", "other.ini"} << Screen::None << 1 << "" << noDisplay;
    // Naming the platform does not supply a display, so this row expects the same message as the
    // row with nothing set.
    QTest::newRow("the X11 platform by name, no display")
        << QStringList{} << Screen::X11Unnamed << 1 << "" << noDisplay;
    QTest::newRow("no X server at the display")
        << QStringList{} << Screen::NoXServer << 1 << "" << noServer;
    // Left to itself, Qt ends the process with an abort when it finds no platform plugin. The text
    // ends in a newline, so any further line from Qt on standard error would fail the row.
    QTest::newRow("Qt cannot start: one line, no abort")
        << QStringList{} << Screen::NoSuchPlatform << 1 << ""
        << "tarvelink: the window cannot be shown: Could not find the Qt platform plugin "
           "\"nonesuch\" in \"\"\n";
    QTest::newRow("--version with no X server at the display")
        << QStringList{"--version"} << Screen::NoXServer << 0 << version << "";
}

// Each ends by itself, which a program with a window open would not do.
void TestCommandLine::printsAndEnds() {
    QFETCH(QStringList, arguments);
    QFETCH(Screen, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    program.setProcessEnvironment(Environment(display));
    program.start(QStringLiteral(TARVELINK_EXE), arguments);
    // A program that opened its window would still be running after the minute, and the wait would
    // return false.
    QVERIFY(program.waitForFinished(60000));
    // Checked before the exit code, which means something only after a normal end; an abort would
    // be reported as CrashExit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    else if (out.endsWith('\n'))
        QCOMPARE(stdOut, out);
    else
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    // An empty err takes the second branch and asks nothing of standard error, since any text
    // contains the empty one. An empty out is stricter: standard output must then be empty too.
    if (err.endsWith('\n'))
        QCOMPARE(stdErr, err);
    else
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
}

// The speed doubles as the name of the file that must be read: 57600 stands in tarvelink.ini,
// 19200 in other.ini. {dir} is filled in later, as the temporary folder does not exist yet when
// the rows are built.
void TestCommandLine::settingsFileInUse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("baud");
    QTest::newRow("the file beside the program") << QStringList{} << 57600;
    QTest::newRow("--settings FILE") << QStringList{"--settings", "{dir}/other.ini"} << 19200;
    QTest::newRow("--settings relative to the working folder")
        << QStringList{"--settings", "other.ini"} << 19200;
}

// The program opens the port its settings file names with that file's line
// settings: the device shows which file was read.
void TestCommandLine::settingsFileInUse() {
    QFETCH(QStringList, arguments);
    QFETCH(int, baud);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("tarvelink"));
    // The program is copied so that a tarvelink.ini can lie beside it without touching the build
    // folder. QFile::copy carries the permissions over, so the copy can be run.
    QVERIFY(QFile::copy(QStringLiteral(TARVELINK_EXE), program));
    PtyPair beside;
    PtyPair other;
    WriteSettings(dir.filePath(QStringLiteral("tarvelink.ini")), 57600, beside.slavePath());
    WriteSettings(dir.filePath(QStringLiteral("other.ini")), 19200, other.slavePath());
    const PtyPair &device = baud == 57600 ? beside : other;
    arguments.replaceInStrings(QStringLiteral("{dir}"), dir.path());

    QProcess run;
    run.setProcessEnvironment(Environment(Screen::Offscreen));
    run.setWorkingDirectory(dir.path());
    run.start(program, arguments);
    QVERIFY(run.waitForStarted());
    // Line settings belong to the device and not to one descriptor, so the test sees through its
    // own descriptor what the program set through another. The port opens some time after the
    // start, hence the repeated try.
    QTRY_COMPARE_WITH_TIMEOUT(ReadTtyLine(device.slaveFd()).baudRate, baud, 30000);
    QCOMPARE(run.state(), QProcess::Running);
    // With its window open the program would not end by itself. Waiting afterwards makes sure it
    // is gone before the temporary folder is removed.
    run.kill();
    run.waitForFinished();
    // The device named in the other file must have kept its first speed, which shows that the
    // program did not open both.
    const PtyPair &unused = baud == 57600 ? other : beside;
    QVERIFY(ReadTtyLine(unused.slaveFd()).baudRate != 57600 &&
            ReadTtyLine(unused.slaveFd()).baudRate != 19200);
}

void TestCommandLine::refusesWhatIsNoSettingsFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "{dir}"
                              << "a folder";
    QTest::newRow("a device") << "/dev/null"
                              << "a device";
    QTest::newRow("a FIFO") << "{dir}/fifo"
                            << "a FIFO";
    // The kernel reports such a file as a regular one, so a test of the file type alone would let
    // it through.
    QTest::newRow("a file of /proc") << "/proc/self/status"
                                     << "a file of the kernel";
}

// One line says why and the run ends, before any window or box.
void TestCommandLine::refusesWhatIsNoSettingsFile() {
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // Made for each row, though one row uses it. Opening a FIFO for reading waits for a writer, so
    // a program that opened the path before checking its kind would hang until the wait below runs
    // out.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    path.replace(QStringLiteral("{dir}"), dir.path());
    QProcess program;
    program.setProcessEnvironment(Environment(Screen::Offscreen));
    program.start(QStringLiteral(TARVELINK_EXE), {QStringLiteral("--settings"), path});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // Qt may say something of its own environment before.
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    // The first form demands a newline before the message, so it must start a line of its own; the
    // second covers a stream that holds nothing else.
    QVERIFY2(
        stdErr.endsWith("\ntarvelink: " + path + " is not a settings file: it is " + kind + "\n") ||
            stdErr == "tarvelink: " + path + " is not a settings file: it is " + kind + "\n",
        qPrintable(stdErr));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
