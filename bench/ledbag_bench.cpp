// Seconds to load and to save a NumberLED property bag with many captions,
// through the INI bag and the memory bag. A bag that rescans its file for
// every key grows with the square of the caption count; one that indexes its
// section once per load grows in proportion.
#include "benchsupport.h"
#include "ledcontrol/inibag.h"
#include "ledcontrol/memorybag.h"
#include "ledcontrol/numberled.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace Tarvelink;

namespace {

// A saved display with count captions, each with all five keys set.
QByteArray BagText(int count) {
    QByteArray text = "[NumberLED]\nCaptionNum=" + QByteArray::number(count) + '\n';
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "CaptionText" + n + "=caption " + n + "\nCaptionFontID" + n + "=0\nCaptionX" + n +
                "=" + QByteArray::number(i % 300) + ".5\nCaptionY" + n + "=" +
                QByteArray::number(i % 60) + ".5\nCaptionColor" + n + "=255\n";
    }
    return text;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%10s %10s %12s %12s %12s\n", "captions", "keys", "INI load s", "INI save s",
                "memory load s");
    for (int count : {100, 1000, 10000}) {
        const QString path = dir.filePath(QStringLiteral("bag%1.ini").arg(count));
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(BagText(count));
        }
        NumberLED led;
        led.setRunMode(false);
        double start = Bench::Now();
        IniBag bag(path);
        bag.load();
        led.Load(bag);
        const double load = Bench::Now() - start;

        start = Bench::Now();
        IniBag saved(dir.filePath(QStringLiteral("saved%1.ini").arg(count)));
        led.Save(saved);
        saved.save();
        const double save = Bench::Now() - start;

        MemoryBag memory;
        led.Save(memory);
        NumberLED fromMemory;
        fromMemory.setRunMode(false);
        start = Bench::Now();
        fromMemory.Load(memory);
        const double memoryLoad = Bench::Now() - start;

        std::printf("%10d %10d %12.3f %12.3f %12.3f\n", led.CaptionNum(), int(bag.keys().size()),
                    load, save, memoryLoad);
    }
    return 0;
}
