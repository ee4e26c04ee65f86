#include "leddemorender.h"

#include "ledcontrol/inibag.h"
#include "ledcontrol/numberled.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

// A regular file is replaced in one step, so a failed write leaves the old
// picture whole. A device or FIFO is written to directly: replacing it would
// put a file where the device node was. The reason on failure, or empty.
QString WritePicture(const QString &path, const QByteArray &png) {
    const QFileInfo target(path);
    if (target.isDir())
        return QStringLiteral("it is a folder");
    if (target.exists() && !target.isFile()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.flush())
            return file.errorString();
        file.close();
        if (file.error() != QFileDevice::NoError)
            return file.errorString();
        return {};
    }
    // The write only fills the file's buffer; a full disk shows first in the
    // flush, which commit() would not report, and the empty file would
    // replace the old picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.flush() ||
        !file.commit())
        return file.errorString();
    return {};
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
    // An empty section is a display at its defaults.
    if (!bag.hasSection())
        return Fail(QStringLiteral("%1 has no [NumberLED] section").arg(bagPath));

    // A still picture needs no timers: the display loads as in a designer.
    // It loads before its first Resize, as a host recreates a saved control:
    // a bag that draws nothing (no cells) leaves no default picture behind.
    NumberLED led;
    led.setRunMode(false);
    led.setAttribute(Qt::WA_DontShowOnScreen);
    led.Load(bag);
    led.resize(width, height);
    led.show();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!led.picture().save(&buffer, "PNG"))
        return Fail(QStringLiteral("cannot encode the picture"));
    const QString reason = WritePicture(pngPath, png);
    if (!reason.isEmpty())
        return Fail(QStringLiteral("cannot write %1: %2").arg(pngPath, reason));
    return 0;
}

} // namespace Tarvelink
