#include "ledcontrol/inibag.h"
#include "ledcontrol/numberled.h"
#include "quietapplication.h"

#include <QFile>
#include <QImage>
#include <QMetaProperty>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Tarvelink;

namespace {

// A float as text, so that a NaN compares equal to the NaN it was saved from.
QVariant Comparable(const QVariant &value) {
    const int type = value.metaType().id();
    if (type == QMetaType::Float || type == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value;
}

// What a bag carries of a control: every property, and the fonts and
// captions it counts. In clock mode the text is the time of the redraw.
QVariantMap Snapshot(NumberLED &led) {
    QVariantMap state;
    const QMetaObject &meta = NumberLED::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        QVariant value = property.read(&led);
        if (value.metaType().id() == QMetaType::QPixmap)
            value = value.value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32);
        state.insert(QString::fromLatin1(property.name()), Comparable(value));
    }
    if (led.Mode() == 0)
        state.remove(QStringLiteral("AlphaText"));
    for (qint32 i = 0; i < led.FontNum(); ++i)
        state.insert(QStringLiteral("Font%1").arg(i), led.Font(i)->toString());
    for (qint32 i = 0; i < led.CaptionNum(); ++i) {
        const auto caption = led.Caption(i);
        state.insert(QStringLiteral("Caption%1").arg(i),
                     QVariantList{caption->Text(), caption->FontID(), Comparable(caption->X()),
                                  Comparable(caption->Y()), caption->Color()});
    }
    return state;
}

void Write(const QString &path, const QByteArray &content) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

} // namespace

// Whatever a bag of any bytes loads, saving it and loading the saved bag
// gives the same control.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartQuietApplication("fuzz_ledbagroundtrip");
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.ini"));
    const QString saved = dir.filePath(QStringLiteral("saved.ini"));
    Write(input,
          "[NumberLED]\n" + QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QFile::remove(saved);

    IniBag bag(input);
    bag.load();
    NumberLED first;
    first.setRunMode(false);
    first.Load(bag);

    IniBag out(saved);
    first.Save(out);
    if (!out.save())
        return 0;
    IniBag back(saved);
    back.load();
    NumberLED second;
    second.setRunMode(false);
    second.Load(back);

    const QVariantMap before = Snapshot(first);
    const QVariantMap after = Snapshot(second);
    if (before != after) {
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (after.value(it.key()) != it.value())
                std::fprintf(stderr, "%s: %s became %s\n", qPrintable(it.key()),
                             qPrintable(it.value().toString()),
                             qPrintable(after.value(it.key()).toString()));
        }
        std::abort();
    }
    return 0;
}
