/*
 * Qt Test cases that check how a NumberLED writes its state to a property bag and restores it, in
 * memory and through an INI file. Changed() builds a control with altered values, Save fills the
 * bag, Load fills a fresh control, and Snapshot turns both controls into maps that can be
 * compared. With the INI bag, save() writes the file and load() must parse it before the control
 * reads from the bag. Other cases feed Load odd, extreme or mistyped entries and check the values
 * that result.
 */
#include "ledcontrol/inibag.h"
#include "ledcontrol/memorybag.h"
#include "ledcontrol/numberled.h"
#include "ledtestsupport.h"

#include <QFile>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace Tarvelink;

namespace {

// A new QPixmap has undefined pixels, so the fill is what makes two snapshots comparable.
QPixmap Filled(int width, int height, Qt::GlobalColor color) {
    QPixmap picture(width, height);
    picture.fill(color);
    return picture;
}

// Every property of the control, the fonts and captions it holds and its
// timers, in a form QCOMPARE shows.
QVariantMap Snapshot(NumberLED &led) {
    QVariantMap state;
    const QMetaObject &meta = NumberLED::staticMetaObject;
    // Starting at propertyOffset() skips the properties inherited from base classes.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        QVariant value = property.read(&led);
        // QPixmap has no equality operator, so it is turned into a QImage, which compares by
        // pixels.
        if (value.metaType().id() == QMetaType::QPixmap)
            value = value.value<QPixmap>().toImage();
        state.insert(property.name(), value);
    }
    // Fonts and captions are reached by index and not through the meta-object, so they are added
    // by hand. Their contents are stored as text because the pointers differ between two controls.
    // A negative count simply skips the loop.
    for (qint32 i = 0; i < led.FontNum(); ++i)
        state.insert(QStringLiteral("Font%1").arg(i), led.Font(i)->toString());
    for (qint32 i = 0; i < led.CaptionNum(); ++i) {
        const auto caption = led.Caption(i);
        // QString::number keeps six significant digits by default, enough for 100.25 and 101.25; a
        // finer difference in position would not show up here.
        state.insert(QStringLiteral("Caption%1").arg(i),
                     QStringList{caption->Text(), QString::number(caption->FontID()),
                                 QString::number(caption->X()), QString::number(caption->Y()),
                                 QString::number(caption->Color())});
    }
    state.insert(QStringLiteral("clock"), led.clockRunning());
    state.insert(QStringLiteral("flash"), led.flashRunning());
    return state;
}

// A control with every property away from its default.
std::unique_ptr<NumberLED> Changed() {
    auto led = std::make_unique<NumberLED>();
    led->setMode(0);
    led->setTimePatten(2);
    // Mode 0 is only passed through while the time pattern is set. The control ends in mode 1 and
    // still saves the pattern as 2.
    led->setMode(1);
    led->setLEDBitNum(9);
    led->setDecimalNum(2);
    led->setValue(-3.25f);
    led->setLedType(0);
    led->setItalic(true);
    led->setLedOffColor(0x202020);
    led->setLedOnColor(0x00FF00);
    led->setFlashRate(250);
    led->setFlashEnabled(true);
    led->setLeadingZeros(true);
    led->setPlusMinuMode(1);
    led->setAdjustMode(0);
    led->setLedSize(40);
    led->setLedPosX(4);
    led->setLedPosY(6);
    led->setSegmentWidth(5);
    led->setSegmentSeparation(1);
    led->setHSpace(9);
    led->setDecimalSize(6);
    led->setDecimalPosX(1);
    led->setDecimalPosY(-1);
    led->setItalicAngle(80);
    led->setBorderWidth(2);
    led->setBorderColor(0x404040);
    led->setBorderLight(0xEEEEEE);
    led->setBorderShadow(0x80000004);
    led->setInLineStyle(1);
    led->setOutLineStyle(2);
    led->setOutLineWidth(3);
    led->setInLineWidth(1);
    led->setFontNum(2);
    led->setFont(0, std::make_shared<QFont>(QStringLiteral("DejaVu Sans Mono"), 7));
    auto serif = std::make_shared<QFont>(QStringLiteral("DejaVu Serif"), 20);
    // Sets an attribute beyond family and size, so a save that kept only those two would be
    // noticed.
    serif->setItalic(true);
    led->setFont(1, serif);
    led->setCaptionNum(2);
    for (qint32 i = 0; i < 2; ++i) {
        // The pointer is shared with the control, so editing through it is enough and no
        // setCaption call is needed.
        const auto caption = led->Caption(i);
        // The outer blanks of the second text check that the INI file does not trim them.
        caption->setText(i == 0 ? QStringLiteral("kV") : QStringLiteral(" two words "));
        caption->setFontID(1);
        // Quarters and halves are exact in binary, so 100.25, 101.25 and 20.5 can be compared for
        // equality after a round trip.
        caption->setX(100.25f + float(i));
        caption->setY(20.5f);
        caption->setColor(0xFF + WinColor(i));
    }
    led->setBackColor(0x101010);
    led->setBackPicture(Filled(8, 4, Qt::darkGreen));
    led->setEnabled(false);
    led->setMouseIcon(Filled(16, 16, Qt::magenta));
    led->setMousePointer(99);
    return led;
}

// Compared as an ordered list, so it must follow the order in which Save writes. The indexed keys
// match the two fonts and two captions of Changed(): a new saved property, or a different count
// there, has to be entered here as well.
const QStringList AllKeys{"BackPicture",
                          "BackColor",
                          "Enabled",
                          "Mode",
                          "TimePatten",
                          "DecimalNum",
                          "LEDBitNum",
                          "Value",
                          "Italic",
                          "LedType",
                          "LedOffColor",
                          "LedOnColor",
                          "AlphaText",
                          "FlashRate",
                          "FlashEnabled",
                          "LeadingZeros",
                          "PlusMinuMode",
                          "AdjustMode",
                          "LedSize",
                          "LedPosX",
                          "LedPosY",
                          "SegmentWidth",
                          "SegmentSeparation",
                          "HSpace",
                          "DecimalSize",
                          "DecimalPosX",
                          "DecimalPosY",
                          "ItalicAngle",
                          "BorderWidth",
                          "BorderColor",
                          "BorderLight",
                          "BorderShadow",
                          "InLineStyle",
                          "OutLineStyle",
                          "OutLineWidth",
                          "InLineWidth",
                          "FontNum",
                          "CaptionNum",
                          "Font0",
                          "Font1",
                          "CaptionText0",
                          "CaptionFontID0",
                          "CaptionX0",
                          "CaptionY0",
                          "CaptionColor0",
                          "CaptionText1",
                          "CaptionFontID1",
                          "CaptionX1",
                          "CaptionY1",
                          "CaptionColor1",
                          "MouseIcon",
                          "MousePointer"};

// Opening with WriteOnly replaces any older content, and the file is closed when the function
// ends, so the text is on disk before the caller loads the path.
void WriteAll(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestNumberLEDPersistence : public QObject {
    Q_OBJECT

private slots:
    void defaultControlSavesOnlyWhatDiffers() {
        NumberLED led;
        MemoryBag bag;
        led.Save(bag);
        // The surface starts in system colour 7 while the bag's default is 0.
        QCOMPARE(bag.keys(), QStringList{"BackColor"});
        QCOMPARE(bag.value("BackColor"), QVariant(0x80000007u));

        NumberLED loaded;
        loaded.Load(bag);
        // With a single key in the bag, every missing one has to load as the value a new control
        // starts with, or the snapshots would differ.
        QCOMPARE(Snapshot(loaded), Snapshot(led));
    }

    void saveWritesEveryKeyInOrder() {
        const auto led = Changed();
        MemoryBag bag;
        led->Save(bag);
        // Save leaves out values equal to their defaults, so the full list appears only because
        // Changed() alters each saved property.
        QCOMPARE(bag.keys(), AllKeys);
        QCOMPARE(bag.value("Value"), QVariant(-3.25f));
        QCOMPARE(bag.value("TimePatten"), QVariant(2));
        QCOMPARE(bag.value("BorderShadow"), QVariant(0x80000004u));
        QCOMPARE(bag.value("MousePointer"), QVariant::fromValue(qint16(99)));
        // The second caption sits one further right than the first: 100.25 + 1.
        QCOMPARE(bag.value("CaptionX1"), QVariant(101.25f));
    }

    void roundTrip_data() {
        QTest::addColumn<bool>("throughIni");
        QTest::newRow("memory bag") << false;
        QTest::newRow("INI bag") << true;
    }
    void roundTrip() {
        QFETCH(bool, throughIni);
        const auto led = Changed();
        QTemporaryDir dir;
        const QString path = dir.filePath("led.ini");
        MemoryBag memory;
        IniBag ini(path);
        PropertyBag &bag = throughIni ? static_cast<PropertyBag &>(ini) : memory;
        led->Save(bag);
        if (throughIni) {
            QVERIFY(ini.save());
            // A fresh bag on the same path replaces the one that was saved, so values still held
            // in memory cannot hide something lost in the file.
            ini = IniBag(path);
            QVERIFY(ini.load());
            QCOMPARE(ini.keys(), AllKeys);
        }
        NumberLED loaded;
        loaded.Load(bag);
        QCOMPARE(Snapshot(loaded), Snapshot(*led));
        // The cell layout is not part of the snapshot. It is checked apart to show that Load also
        // rebuilt the row from the restored geometry, with nine cells for a LEDBitNum of 9.
        QCOMPARE(Cells(loaded).size(), size_t(9));
        QCOMPARE(Cells(loaded)[1].Left, 38);
    }

    void numberModeSavesTheTextShown() {
        NumberLED led;
        led.setMode(1);
        // With no decimals the text is "20" without a point. AlphaText is never set here, so the
        // saved text can only come from the value.
        led.setDecimalNum(0);
        led.setValue(20);
        MemoryBag bag;
        led.Save(bag);
        QCOMPARE(bag.value("AlphaText"), QVariant(QStringLiteral("20")));
    }

    void timersAfterLoadFollowTheRunMode_data() {
        QTest::addColumn<bool>("runMode");
        QTest::newRow("run mode") << true;
        QTest::newRow("design mode") << false;
    }
    void timersAfterLoadFollowTheRunMode() {
        QFETCH(bool, runMode);
        MemoryBag bag;
        // The third argument is the default, and a value equal to it is not stored. Passing 2 for
        // Mode makes sure that the 0 reaches the bag.
        bag.WriteProperty("Mode", 0, 2);
        bag.WriteProperty("FlashEnabled", true, false);
        NumberLED led;
        // Has to precede Load, because loading decides whether the timers start.
        led.setRunMode(runMode);
        led.Load(bag);
        QCOMPARE(led.clockRunning(), runMode);
        QCOMPARE(led.flashRunning(), runMode);
        // Holds in both rows: loading mode 0 lays out six cells instead of the usual seven,
        // whether or not the clock runs.
        QCOMPARE(Cells(led).size(), size_t(6));
    }

    void loadedInnerStyle3IsKeptAndLeftOut() {
        MemoryBag bag;
        bag.WriteProperty("InLineStyle", 3, 2);
        NumberLED led;
        Surface(led).setRecording(true);
        led.Load(bag);
        QCOMPARE(led.InLineStyle(), 3);
        const auto &ops = Surface(led).ops();
        const auto frame = FramePolygons(320, 69, 2, 1, 3, 3, 1, {});
        QCOMPARE(frame.size(), size_t(4));
        // Strictly more, because the redraw also draws things other than the frame.
        QVERIFY(ops.size() > frame.size());
        for (size_t i = 0; i < frame.size(); ++i) {
            // The frame is drawn last, so its polygons are compared with the tail of the log. With
            // 20 operations and 4 polygons, i = 0 reads operation 16 and i = 3 reads operation 19.
            const auto &op = ops[ops.size() - frame.size() + i];
            QCOMPARE(op.points, QVector<QPoint>(frame[i].points.begin(), frame[i].points.end()));
        }
        QVERIFY(Surface(led).penVisible());
    }

    void handWrittenIniLoadsAsExpected() {
        QTemporaryDir dir;
        const QString path = dir.filePath("hand.ini");
        WriteAll(path, "[NumberLED]\nMode=1\nLedType=0\nItalic=true\nLedOnColor=255\n"
                       "Value=3.14159\nDecimalNum=2\nCaptionNum=1\nCaptionText0=km/h\n"
                       "CaptionX0=200\n");
        IniBag bag(path);
        QVERIFY(bag.load());
        NumberLED led;
        led.Load(bag);
        QCOMPARE(led.Mode(), 1);
        QVERIFY(led.Italic());
        QCOMPARE(led.LedOnColor(), WinColor(255));
        // The value keeps all its digits; only the displayed text is rounded to the two decimals.
        QCOMPARE(led.Value(), 3.14159f);
        QCOMPARE(led.AlphaText(), QStringLiteral("3.14"));
        QCOMPARE(led.Caption(0)->Text(), QStringLiteral("km/h"));
        QCOMPARE(led.Caption(0)->X(), 200.0f);
        // A missing CaptionY0 loads as 0, the default used for saving, and not as the 0.5 a new
        // caption starts with.
        QCOMPARE(led.Caption(0)->Y(), 0.0f);
    }

    void badBagsLoadWithoutHarm_data() {
        // Each row holds the lines below the section header, the one property to check and its
        // expected value. Other keys in a row only create the conditions for it.
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        constexpr qint32 max = std::numeric_limits<qint32>::max();
        constexpr qint32 min = std::numeric_limits<qint32>::min();
        const auto row = [](const char *name, const QByteArray &section, const char *property,
                            const QVariant &expected) {
            QTest::newRow(name) << section << QString(property) << expected;
        };
        // Text that is no number leaves the property at its initial value, here 7 cells.
        row("count not a number", "LEDBitNum=abc", "LEDBitNum", 7);
        row("a failed key does not stop the rest", "LEDBitNum=abc\nLedSize=30", "LedSize", 30);
        row("negative count refused", "LEDBitNum=-3", "LEDBitNum", 7);
        row("count too large refused", "LEDBitNum=1000000", "LEDBitNum", 7);
        // Zero is accepted although -3 and 1000000 are refused. What it does to the cells is
        // checked in loadedZeroCountKeepsTheCellsAndThePicture.
        row("zero count taken", "LEDBitNum=0", "LEDBitNum", 0);
        row("mode taken as it is", "Mode=9", "Mode", 9);
        row("mode not a number", "Mode=x", "Mode", 2);
        row("boolean not a word", "Italic=perhaps\nEnabled=maybe", "Italic", false);
        row("float not a number", "Mode=1\nValue=1.5.2", "Value", 0.0f);
        // Below the float limit of about 3.4e38, so the value stays finite, yet its text has 39
        // digits before the point.
        row("float huge", "Mode=1\nValue=1e38\nDecimalNum=3\nLeadingZeros=true", "Value", 1e38f);
        row("negative band", "BorderWidth=-5", "BorderWidth", -5);
        row("extreme bevels", "OutLineWidth=-2147483648\nInLineWidth=2147483647", "OutLineWidth",
            min);
        row("outer style 7", "OutLineStyle=7", "OutLineStyle", 7);
        row("inner style 0", "InLineStyle=0", "InLineStyle", 0);
        row("huge cells", "LedSize=2147483647\nLEDBitNum=100", "LedSize", max);
        row("huge row offset", "LedSize=-2147483648\nLedPosX=2147483647\nHSpace=2147483647",
            "LedPosX", max);
        row("huge decimals refused", "Mode=1\nDecimalNum=2147483647\nValue=-1e30", "DecimalNum", 1);
        // The limit is the number of cells, not a constant: with LEDBitNum at 100, 101 decimals
        // fall back to 1 and exactly 100 are kept.
        row("decimals above the row's limit refused", "Mode=1\nLEDBitNum=100\nDecimalNum=101",
            "DecimalNum", 1);
        row("decimals at the row's limit taken", "Mode=1\nLEDBitNum=100\nDecimalNum=100",
            "DecimalNum", 100);
        // Puts both ends of the 32-bit range into the geometry at once, so sums and differences of
        // these fields go past what a qint32 holds.
        row("extreme manual geometry",
            "Mode=1\nPlusMinuMode=2\nSegmentWidth=2147483647\nSegmentSeparation=-2147483648\n"
            "DecimalSize=2147483647\nDecimalPosX=-2147483648\nValue=1.5",
            "SegmentWidth", max);
        row("extreme derived geometry", "AdjustMode=0\nLedSize=2147483647\nLedType=0\nItalic=true",
            "AdjustMode", 0);
        row("upright slant", "LedType=0\nItalic=true\nItalicAngle=90", "ItalicAngle", 90);
        row("flat slant", "LedType=0\nItalic=true\nItalicAngle=0\nSegmentWidth=-8", "ItalicAngle",
            0);
        row("adjust mode 5", "AdjustMode=5\nLedType=7", "AdjustMode", 5);
        row("clock pattern huge", "Mode=0\nTimePatten=2147483647", "TimePatten", max);
        // A negative count is stored as it is, while one that is too large leaves the single
        // initial font. Captions behave alike: -1 is kept and 20000 leaves 0.
        row("negative font count", "FontNum=-2", "FontNum", -2);
        row("font count too large", "FontNum=100000", "FontNum", 1);
        row("font garbage", "FontNum=2\nFont1=", "FontNum", 2);
        row("negative caption count", "CaptionNum=-1", "CaptionNum", -1);
        row("captions naming no font", "CaptionNum=2\nCaptionFontID0=7\nCaptionFontID1=-4",
            "CaptionNum", 2);
        row("caption count too large", "CaptionNum=20000", "CaptionNum", 0);
        row("pointer refused", "MousePointer=50", "MousePointer", QVariant::fromValue(qint16(0)));
        // 99999 does not fit a qint16. Cutting it to 16 bits would give -31073, so the expected 0
        // shows that the entry is refused instead.
        row("pointer overflow", "MousePointer=99999", "MousePointer",
            QVariant::fromValue(qint16(0)));
        row("flash rate negative", "FlashRate=-1", "FlashRate", 500);
        row("flash rate too long", "FlashRate=99999", "FlashRate", 500);
        // The unreadable picture is skipped and the key after it still loads.
        row("picture not base64", "BackPicture=!!!\nBackColor=255", "BackColor", 255u);
        // This is 2 to the power 32, one more than a 32-bit colour can hold. Wrapping would give
        // 0, but the initial system colour has to remain.
        row("colour overflow", "BackColor=4294967296", "BackColor", 0x80000007u);
        row("empty text", "AlphaText=", "AlphaText", QString(""));
        row("quoted empty text", "AlphaText=\"\"", "AlphaText", QString(""));
    }
    void badBagsLoadWithoutHarm() {
        QFETCH(QByteArray, section);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.ini");
        WriteAll(path, "[NumberLED]\n" + section + '\n');
        IniBag bag(path);
        QVERIFY(bag.load());
        NumberLED led;
        led.Load(bag);
        // The property is looked up by name through the meta-object, so one test body serves rows
        // of different types.
        QCOMPARE(PlainValue(led.property(property.toLatin1())), expected);
        // No result is compared from here on. Drawing and saving must simply get through with the
        // values just loaded, without a crash or an exception.
        led.Refresh();
        MemoryBag again;
        led.Save(again);
    }

    // Values a host can reach (1e300 through the meta-object is +Inf) are
    // saved in words and load back as they were.
    void nonFiniteValuesLoadBack_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("NaN") << std::nan("") << QByteArray("Value=nan");
        QTest::newRow("+Inf") << std::numeric_limits<double>::infinity() << QByteArray("Value=inf");
        QTest::newRow("-Inf") << -std::numeric_limits<double>::infinity()
                              << QByteArray("Value=-inf");
        QTest::newRow("beyond a float") << 1e300 << QByteArray("Value=inf");
    }
    void nonFiniteValuesLoadBack() {
        QFETCH(double, value);
        QFETCH(QByteArray, line);
        NumberLED led;
        led.setMode(1);
        // Goes through the meta-object because it accepts a double, which is how 1e300 arrives and
        // becomes infinity in a float.
        QVERIFY(led.setProperty("Value", value));
        QTemporaryDir dir;
        const QString path = dir.filePath("led.ini");
        IniBag bag(path);
        led.Save(bag);
        QVERIFY(bag.save());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares whole lines, so the exact spelling in the file is fixed, not just the ability
        // to read it back.
        QVERIFY2(file.readAll().split('\n').contains(line), qPrintable(path));

        IniBag again(path);
        QVERIFY(again.load());
        NumberLED loaded;
        FirstResize(loaded);
        loaded.Load(again);
        // NaN is not equal to itself under ==, so being NaN is compared first and the values only
        // when they are numbers.
        QCOMPARE(std::isnan(loaded.Value()), std::isnan(led.Value()));
        if (!std::isnan(led.Value()))
            QCOMPARE(loaded.Value(), led.Value());
        QCOMPARE(loaded.AlphaText(), led.AlphaText());
        // Equal texts alone would also pass if both controls had fallen back to showing zero,
        // which reads "0.0" with one decimal.
        QVERIFY(loaded.AlphaText() != QStringLiteral("0.0"));
    }

    void loadedZeroCountKeepsTheCellsAndThePicture() {
        MemoryBag bag;
        bag.WriteProperty("LEDBitNum", 0, 7);
        bag.WriteProperty("LedSize", 20, 60);
        NumberLED led;
        FirstResize(led);
        const int refreshes = Surface(led).refreshCount();
        led.Load(bag);
        // A count of zero loads without a refresh, and the old row survives: seven cells of height
        // 60, although the bag also carried a size of 20.
        QCOMPARE(Surface(led).refreshCount(), refreshes);
        QCOMPARE(Cells(led).size(), size_t(7));
        QCOMPARE(Cells(led)[0].Height, 60);
    }

    void wrongTypesInAMemoryBagAreSkipped() {
        MemoryBag bag;
        // An invalid QVariant as the default differs from each of these values, so they all get
        // into the bag.
        bag.WriteProperty("Mode", QStringLiteral("one"), QVariant());
        // Not a wrong type in the end: a double converts to an integer, and 30.4 becomes 30. The
        // text, the number given as a font and the font given as a colour do not convert.
        bag.WriteProperty("LedSize", 30.4, QVariant());
        bag.WriteProperty("Font0", 12, QVariant());
        bag.WriteProperty("LedOnColor", QFont(), QVariant());
        NumberLED led;
        // Copied by value, so a change to the control's font object during Load would show in the
        // comparison.
        const QFont first = *led.Font(0);
        led.Load(bag);
        QCOMPARE(led.Mode(), 2);
        QCOMPARE(led.LedSize(), 30);
        QCOMPARE(*led.Font(0), first);
        QCOMPARE(led.LedOnColor(), WinColor(0x00FFFF));
    }
};

QTEST_MAIN(TestNumberLEDPersistence)
#include "tst_numberled_persist.moc"
