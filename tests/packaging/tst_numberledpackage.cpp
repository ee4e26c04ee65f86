#include "ledcontrol/numberled.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvelink;

namespace {

struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// A command run as a user would, without the build's own search paths.
Run RunCommand(const QString &program, const QStringList &arguments,
               const QList<std::pair<QString, QString>> &set = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"CMAKE_PREFIX_PATH", "PKG_CONFIG_PATH", "LD_LIBRARY_PATH"})
        environment.remove(QString::fromLatin1(name));
    for (const auto &[name, value] : set)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    run.finished = process.waitForFinished(200000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = process.readAll();
    return run;
}

// How many pixels of the picture's rows top to bottom (exclusive) are colour.
int Count(const QImage &picture, QRgb colour, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) == colour;
    return count;
}

} // namespace

// libnumberled as a host program meets it: installed into a prefix of its
// own and found there by CMake or pkg-config alone.
class TestNumberLEDPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_work.isValid());
        m_prefix = m_work.filePath("prefix");
        const Run install =
            RunCommand(QStringLiteral(CMAKE_COMMAND),
                       {"--install", BUILD_DIR, "--prefix", m_prefix, "--component", "Library"});
        QVERIFY2(install.finished && install.exitCode == 0, install.output.constData());
    }

    // No file a host reads (headers, the CMake package, the pkg-config file)
    // leads back into the build or the sources.
    void installedFilesNameNoBuildTree() {
        QDirIterator files(m_prefix, {"*.h", "*.cmake", "*.pc"}, QDir::Files,
                           QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(!content.contains(BUILD_DIR) && !content.contains(SOURCE_DIR),
                     qPrintable(file.fileName()));
            ++count;
        }
        QCOMPARE(count, 7);
    }

    // The example's own CMakeLists finds the package through the prefix path
    // alone; its window shows the clock in green above the count in red.
    void exampleBuildsAgainstThePackage() {
        const QString build = m_work.filePath("host");
        const Run configure =
            RunCommand(QStringLiteral(CMAKE_COMMAND),
                       {"-S", SOURCE_DIR "/examples/numberled-host", "-B", build,
                        "-DCMAKE_PREFIX_PATH=" + m_prefix, "-DCMAKE_BUILD_TYPE=Release",
                        "-DCMAKE_CXX_FLAGS=" CONSUMER_FLAGS});
        QVERIFY2(configure.finished && configure.exitCode == 0, configure.output.constData());
        const Run compile = RunCommand(QStringLiteral(CMAKE_COMMAND), {"--build", build});
        QVERIFY2(compile.finished && compile.exitCode == 0, compile.output.constData());

        const QString png = m_work.filePath("host.png");
        const Run show = RunCommand(build + "/numberled-host", {"--picture", png},
                                    {{"QT_QPA_PLATFORM", "offscreen"}});
        QVERIFY2(show.finished && show.exitCode == 0, show.output.constData());
        const QImage picture = QImage(png).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!picture.isNull());
        const int half = picture.height() / 2;
        const QRgb green = qRgb(0, 255, 0);
        const QRgb red = qRgb(255, 0, 0);
        QVERIFY(Count(picture, green, 0, half) > 500);
        QCOMPARE(Count(picture, green, half, picture.height()), 0);
        QVERIFY(Count(picture, red, half, picture.height()) > 500);
        QCOMPARE(Count(picture, red, 0, half), 0);
    }

    // Three lines of a host compiled by hand with pkg-config draw exactly
    // what the control draws here.
    void pkgConfigConsumerDrawsTheControl() {
        const QString consumer = m_work.filePath("consumer");
        const QString pkgConfig = "PKG_CONFIG_PATH=" + m_prefix + "/lib/pkgconfig";
        const Run compile = RunCommand(QStringLiteral("sh"),
                                       {"-c", pkgConfig +
                                                  " c++ -std=c++17 " CONSUMER_FLAGS " " SOURCE_DIR
                                                  "/tests/packaging/consumer.cpp -o " +
                                                  consumer + " $(" + pkgConfig +
                                                  " pkg-config --cflags --libs numberled)"});
        QVERIFY2(compile.finished && compile.exitCode == 0, compile.output.constData());
        const QString png = m_work.filePath("consumer.png");
        const Run draw =
            RunCommand(consumer, {png},
                       {{"QT_QPA_PLATFORM", "offscreen"}, {"LD_LIBRARY_PATH", m_prefix + "/lib"}});
        QVERIFY2(draw.finished && draw.exitCode == 0, draw.output.constData());

        NumberLED led;
        led.setMode(NumberLED::NumberMode);
        led.setLedOnColor(0x0000FF);
        led.setValue(-8.5f);
        const QImage expected = led.picture().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), expected);
        QVERIFY(Count(expected, qRgb(255, 0, 0), 0, expected.height()) > 500);
    }

private:
    QTemporaryDir m_work;
    QString m_prefix;
};

QTEST_MAIN(TestNumberLEDPackage)
#include "tst_numberledpackage.moc"
