#include "leddemorender.h"

#include "inibag.h"
#include "numberled.h"

#include <QFileInfo>
#include <QTextStream>

namespace Tarvelink {

namespace {

// The control's size when created: 4800 x 1035 twips.
constexpr int DefaultWidth = 320;
constexpr int DefaultHeight = 69;
constexpr int LargestSide = 16384;

int Fail(const QString &message) {
    QTextStream(stderr) << "leddemo: " << message << Qt::endl;
    return 1;
}

bool ReadSide(const QString &text, int &side) {
    bool ok = false;
    side = text.toInt(&ok);
    return ok && side > 0 && side <= LargestSide;
}

} // namespace

int RenderBag(const QStringList &arguments) {
    if (arguments.size() != 2 && arguments.size() != 4) {
        QTextStream(stderr) << "usage: leddemo --render BAG.ini OUT.png [WIDTH HEIGHT]" << Qt::endl;
        return 2;
    }
    const QString bagPath = arguments[0];
    const QString pngPath = arguments[1];
    int width = DefaultWidth;
    int height = DefaultHeight;
    if (arguments.size() == 4 &&
        (!ReadSide(arguments[2], width) || !ReadSide(arguments[3], height)))
        return Fail(
            QStringLiteral("WIDTH and HEIGHT must be whole numbers from 1 to %1").arg(LargestSide));

    IniBag bag(bagPath);
    if (!QFileInfo(bagPath).isFile() || !bag.load())
        return Fail(QStringLiteral("cannot read %1").arg(bagPath));
    if (bag.keys().isEmpty())
        return Fail(QStringLiteral("%1 has no [NumberLED] section").arg(bagPath));

    // A still picture needs no timers: the display loads as in a designer.
    NumberLED led;
    led.setRunMode(false);
    led.setAttribute(Qt::WA_DontShowOnScreen);
    led.resize(width, height);
    led.show();
    led.Load(bag);
    if (!led.surface().SavePng(pngPath))
        return Fail(QStringLiteral("cannot write %1").arg(pngPath));
    return 0;
}

} // namespace Tarvelink
