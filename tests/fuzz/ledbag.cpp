#include "inibag.h"
#include "numberled.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

using namespace Tarvelink;

// A hand-edited or damaged [NumberLED] bag of any bytes loads without harm:
// the control lays out and redraws whatever it took.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_ledbag";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's warnings about damaged fonts and pictures would only slow the runs.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return new QApplication(argc, argv);
    }();
    static QTemporaryDir dir;
    Q_UNUSED(app);
    const QString path = dir.filePath(QStringLiteral("bag.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write("[NumberLED]\n");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniBag bag(path);
    bag.load();
    NumberLED led;
    led.setRunMode(false);
    led.Load(bag);
    led.resize(320, 69);
    led.Refresh();
    return 0;
}
