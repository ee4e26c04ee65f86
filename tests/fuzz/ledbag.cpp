#include "ledcontrol/inibag.h"
#include "ledcontrol/numberled.h"
#include "quietapplication.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

using namespace Tarvelink;

// A hand-edited or damaged [NumberLED] bag of any bytes loads without harm:
// the control lays out and redraws whatever it took.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartQuietApplication("fuzz_ledbag");
    static QTemporaryDir dir;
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
