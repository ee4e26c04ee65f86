/*
 * Drives a NumberLED widget through its C++ setters, its meta-object properties and synthetic Qt
 * events, and checks what comes out: stored values, propertyChanged notifications, host events,
 * cell rectangles and the surface's refresh count. Qt Test runs a slot once for each row of the
 * slot with the same name plus _data, and each run builds its own widget, so nothing carries over
 * between rows. Helpers such as Surface, Cells and SetClock reach the widget's inner drawing
 * surface, digit cells and clock source. Many tests depend on order: setup writes come first, then
 * the refresh count is read and the spy attached, and only then comes the write under test.
 * Throughout, Mode 0 is the clock, 1 is number mode and 2 is text mode.
 */
#include "ledcontrol/memorybag.h"
#include "ledcontrol/numberled.h"
#include "ledtestsupport.h"
#include "platform/core/errors.h"

#include <QApplication>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace Tarvelink;

namespace {

// Nothing means the refresh count must not move. Redraw means exactly one refresh with the cell
// rectangles unchanged, and Relayout means exactly one refresh with different rectangles.
enum Effect { Nothing, Redraw, Relayout };

using Setup = QList<QPair<QString, QVariant>>;

// Copies the rectangles by value, so a list taken before a write can still be compared after the
// widget has rebuilt its cells.
QList<Rect> CellRects(const NumberLED &led) {
    QList<Rect> rects;
    for (const DigitCell &cell : Cells(led))
        rects.append(cell.rect());
    return rects;
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace. It lets a test column and QFETCH carry an Effect inside a QVariant.
Q_DECLARE_METATYPE(Effect)

class TestNumberLED : public QObject {
    Q_OBJECT

private slots:
    // Pins the state of an untouched widget. Other tests lean on these numbers, for example on
    // text mode, 7 digits and the colours 0x00FFFF and 0xFF0000, so a changed default shows here
    // first.
    void newInstanceHasTheDefaults() {
        NumberLED led;
        QCOMPARE(led.Mode(), 2);
        QCOMPARE(led.AlphaText(), QStringLiteral("qelvora"));
        QCOMPARE(led.LEDBitNum(), 7);
        QCOMPARE(led.DecimalNum(), 1);
        QCOMPARE(led.LedOnColor(), WinColor(0x00FFFF));
        QCOMPARE(led.LedOffColor(), WinColor(0xFF0000));
        QCOMPARE(led.BorderColor(), WinColor(0x8000000F));
        QCOMPARE(led.BorderShadow(), WinColor(0x80000010));
        QCOMPARE(led.ItalicAngle(), 86);
        QCOMPARE(led.FlashRate(), 500);
        QCOMPARE(led.BackColor(), WinColor(0x80000007));
        QCOMPARE(led.size(), QSize(320, 69));
        QCOMPARE(Surface(led).size(), QSize(320, 69));
        QCOMPARE(led.FontNum(), 1);
        QCOMPARE(led.CaptionNum(), 0);
        QVERIFY(led.Font(0));
        // Font slot 0 has to exist from the start and match the widget's own font, in step with
        // FontNum being 1.
        QCOMPARE(*led.Font(0), led.font());
        QVERIFY(led.Enabled());
        QVERIFY(!led.clockRunning());
        QVERIFY(!led.flashRunning());
        // Creation neither lays out nor draws; the first Resize does both.
        QVERIFY(Cells(led).empty());
        QCOMPARE(Surface(led).refreshCount(), 0);
        FirstResize(led);
        QCOMPARE(Cells(led).size(), size_t(7));
        // With the default HSpace of 14 this fits a first cell running from 10 to 45: 45 + 14 =
        // 59.
        QCOMPARE(Cells(led)[1].Left, 59);
        QCOMPARE(Surface(led).refreshCount(), 1);
        QCOMPARE(LitColor(led), WinColor(0x00FFFF));
    }

    // Each row gives the writes that prepare the widget, the property and value to write, the
    // value to read back, the name propertyChanged must carry (empty for no notification) and the
    // drawing effect. The rows also record that unchanged writes are not treated alike: Mode or
    // LedOnColor stay silent, while LeadingZeros, BorderColor, OutLineStyle and CaptionNum notify
    // and redraw anyway.
    void propertyWrites_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("notified");
        QTest::addColumn<Effect>("effect");
        const Setup none;
        const Setup number{{"Mode", 1}};
        const Setup clock{{"Mode", 0}};
        // With AdjustMode 0 the widget derives its geometry, so writes to HSpace, SegmentWidth and
        // the like are stored and notified but change nothing on screen.
        const Setup derived{{"AdjustMode", 0}};
        // Takes one argument per column and has no defaults, so a row that leaves out a value does
        // not compile.
        const auto row = [](const char *name, const Setup &setup, const char *property,
                            const QVariant &value, const QVariant &stored, const char *notified,
                            Effect effect) {
            QTest::newRow(name) << setup << QString(property) << value << stored
                                << QString(notified) << effect;
        };

        row("Mode to clock", none, "Mode", 0, 0, "Mode", Relayout);
        // Mode accepts 0 to 2. A refused write keeps the old value and sends no notification,
        // which is how the refused rows below read too.
        row("Mode 3 refused", none, "Mode", 3, 2, "", Nothing);
        row("Mode -1 refused", none, "Mode", -1, 2, "", Nothing);
        row("Mode unchanged", none, "Mode", 2, 2, "", Nothing);
        row("TimePatten in clock mode", clock, "TimePatten", 1, 1, "TimePatten", Relayout);
        // TimePatten can be written only in clock mode; elsewhere it keeps its 0.
        row("TimePatten outside clock mode", none, "TimePatten", 1, 0, "", Nothing);
        row("TimePatten unchanged", clock, "TimePatten", 0, 0, "", Nothing);
        row("Value in number mode", number, "Value", 2.5f, 2.5f, "Value", Redraw);
        row("Value in text mode", none, "Value", 2.5f, 0.0f, "", Nothing);
        row("Value unchanged", number, "Value", 0.0f, 0.0f, "", Nothing);
        // While the flash timer runs, a new Value is stored and notified, but drawing is left to
        // the next tick. The test body never enters the event loop, so no tick can disturb the
        // count.
        row("Value while flashing", Setup{{"Mode", 1}, {"FlashEnabled", true}}, "Value", 2.5f, 2.5f,
            "Value", Nothing);
        row("AlphaText in text mode", none, "AlphaText", "HELLO", "HELLO", "AlphaText", Redraw);
        row("AlphaText unchanged", none, "AlphaText", "qelvora", "qelvora", "", Nothing);
        // The comparison with the old text is case sensitive, so a change of case alone counts as
        // a change.
        row("AlphaText differs in case only", none, "AlphaText", "QELVORA", "QELVORA", "AlphaText",
            Redraw);
        // In number mode AlphaText is formed from Value. The refused "HELLO" leaves "0.0", which
        // is 0 formatted with the default single decimal.
        row("AlphaText in number mode", number, "AlphaText", "HELLO", "0.0", "", Nothing);
        row("LEDBitNum 5", none, "LEDBitNum", 5, 5, "LEDBitNum", Relayout);
        row("LEDBitNum 100", none, "LEDBitNum", 100, 100, "LEDBitNum", Relayout);
        row("LEDBitNum 1", none, "LEDBitNum", 1, 1, "LEDBitNum", Relayout);
        // The accepted range is 1 to 100, with both ends covered by the rows above and the first
        // values outside it here and below.
        row("LEDBitNum 0 refused", none, "LEDBitNum", 0, 7, "", Nothing);
        row("LEDBitNum 101 refused", none, "LEDBitNum", 101, 7, "", Nothing);
        row("LEDBitNum unchanged", none, "LEDBitNum", 7, 7, "", Nothing);
        // The clock does not take its digit count from this property, so the write is refused and
        // 7 stays for the other modes.
        row("LEDBitNum in clock mode", clock, "LEDBitNum", 5, 7, "", Nothing);
        row("DecimalNum in number mode", number, "DecimalNum", 3, 3, "DecimalNum", Redraw);
        // Text mode does not use the decimals, so the number is kept for later without a redraw.
        row("DecimalNum in text mode", none, "DecimalNum", 3, 3, "DecimalNum", Nothing);
        // DecimalNum may be at most LEDBitNum - 1. With 7 digits a 9 becomes 6, and the write
        // still counts as accepted.
        row("DecimalNum clamped", number, "DecimalNum", 9, 6, "DecimalNum", Redraw);
        // Only the upper end is clamped; a negative number is refused and the 1 stays.
        row("DecimalNum negative", number, "DecimalNum", -1, 1, "", Nothing);
        row("DecimalNum unchanged", number, "DecimalNum", 1, 1, "", Nothing);
        row("LeadingZeros in number mode", number, "LeadingZeros", true, true, "LeadingZeros",
            Redraw);
        row("LeadingZeros unchanged", number, "LeadingZeros", false, false, "LeadingZeros", Redraw);
        row("LeadingZeros in text mode", none, "LeadingZeros", true, true, "LeadingZeros", Nothing);
        row("PlusMinuMode 2", none, "PlusMinuMode", 2, 2, "PlusMinuMode", Relayout);
        row("LedOnColor", none, "LedOnColor", 255u, 255u, "LedOnColor", Redraw);
        row("LedOnColor unchanged", none, "LedOnColor", 0xFFFFu, 0xFFFFu, "", Nothing);
        row("LedOffColor", none, "LedOffColor", 0u, 0u, "LedOffColor", Redraw);
        row("LedOffColor unchanged", none, "LedOffColor", 0xFF0000u, 0xFF0000u, "", Nothing);
        // Turning flashing on draws nothing by itself; the first visible change comes with the
        // first timer tick.
        row("FlashEnabled", none, "FlashEnabled", true, true, "FlashEnabled", Nothing);
        row("FlashEnabled unchanged", none, "FlashEnabled", false, false, "FlashEnabled", Nothing);
        row("FlashRate", none, "FlashRate", 100, 100, "FlashRate", Nothing);
        row("FlashRate 0", none, "FlashRate", 0, 0, "FlashRate", Nothing);
        row("FlashRate negative", none, "FlashRate", -5, 500, "", Nothing);
        // The old rate of 500 stays, yet a notification goes out, unlike the silent refusal of a
        // negative rate in the row above.
        row("FlashRate the timer refuses", none, "FlashRate", 70000, 500, "FlashRate", Nothing);
        row("LedType 0", none, "LedType", 0, 0, "LedType", Redraw);
        row("LedType 2 refused", none, "LedType", 2, 1, "", Nothing);
        row("LedType unchanged", none, "LedType", 1, 1, "", Nothing);
        // LedType is 1 by default, and that style refuses a slant, so the rows that set Italic
        // successfully switch to LedType 0 first.
        row("Italic with bevels refused", none, "Italic", true, false, "", Nothing);
        row("Italic with hexagons", Setup{{"LedType", 0}}, "Italic", true, true, "Italic", Redraw);
        row("Italic unchanged", Setup{{"LedType", 0}}, "Italic", false, false, "", Nothing);
        row("ItalicAngle manual", none, "ItalicAngle", 60, 60, "ItalicAngle", Redraw);
        row("ItalicAngle derived", derived, "ItalicAngle", 60, 60, "ItalicAngle", Nothing);
        // Writing HSpace first makes the widget lay out its manual cells, so the switch has to
        // move existing rectangles and not just fill an empty list.
        row("AdjustMode 0", Setup{{"HSpace", 0}}, "AdjustMode", 0, 0, "AdjustMode", Relayout);
        // In derived geometry the HSpace of 0 is stored without effect. Going back to AdjustMode 1
        // brings the stored manual values into use, and the cells move.
        row("AdjustMode 1", Setup{{"AdjustMode", 0}, {"HSpace", 0}}, "AdjustMode", 1, 1,
            "AdjustMode", Relayout);
        row("AdjustMode 2 refused", none, "AdjustMode", 2, 1, "", Nothing);
        row("AdjustMode -1 refused", none, "AdjustMode", -1, 1, "", Nothing);
        row("LedSize", none, "LedSize", 25, 25, "LedSize", Relayout);
        // A negative LedSize is accepted and stored as it is, unlike a negative HSpace,
        // DecimalSize or line width.
        row("LedSize negative", none, "LedSize", -25, -25, "LedSize", Relayout);
        row("LedPosX", none, "LedPosX", -4, -4, "LedPosX", Relayout);
        row("LedPosY", none, "LedPosY", 0, 0, "LedPosY", Relayout);
        row("HSpace manual", none, "HSpace", 0, 0, "HSpace", Relayout);
        row("HSpace derived", derived, "HSpace", 0, 0, "HSpace", Nothing);
        row("HSpace negative", none, "HSpace", -1, 14, "", Nothing);
        row("SegmentWidth manual", none, "SegmentWidth", 4, 4, "SegmentWidth", Redraw);
        row("SegmentWidth derived", derived, "SegmentWidth", 4, 4, "SegmentWidth", Nothing);
        row("SegmentSeparation manual", none, "SegmentSeparation", -3, -3, "SegmentSeparation",
            Redraw);
        row("SegmentSeparation derived", derived, "SegmentSeparation", 0, 0, "SegmentSeparation",
            Nothing);
        row("DecimalSize manual", none, "DecimalSize", 0, 0, "DecimalSize", Redraw);
        row("DecimalSize derived", derived, "DecimalSize", 4, 4, "DecimalSize", Nothing);
        row("DecimalSize negative", none, "DecimalSize", -1, 10, "", Nothing);
        row("DecimalPosX manual", none, "DecimalPosX", -2, -2, "DecimalPosX", Redraw);
        row("DecimalPosX derived", derived, "DecimalPosX", 2, 2, "DecimalPosX", Nothing);
        row("DecimalPosY manual", none, "DecimalPosY", 3, 3, "DecimalPosY", Redraw);
        row("DecimalPosY derived", derived, "DecimalPosY", 3, 3, "DecimalPosY", Nothing);
        row("BorderWidth 0", none, "BorderWidth", 0, 0, "BorderWidth", Redraw);
        row("BorderWidth negative", none, "BorderWidth", -1, 1, "", Nothing);
        row("BorderColor", none, "BorderColor", 0u, 0u, "BorderColor", Redraw);
        row("BorderColor unchanged", none, "BorderColor", 0x8000000Fu, 0x8000000Fu, "BorderColor",
            Redraw);
        row("BorderLight", none, "BorderLight", 0x808080u, 0x808080u, "BorderLight", Redraw);
        row("BorderShadow", none, "BorderShadow", 0u, 0u, "BorderShadow", Redraw);
        row("OutLineStyle 2", none, "OutLineStyle", 2, 2, "OutLineStyle", Redraw);
        row("OutLineStyle unchanged", none, "OutLineStyle", 1, 1, "OutLineStyle", Redraw);
        // The outline accepts only 1 and 2; 0 and 3 are the nearest values on either side.
        row("OutLineStyle 0 refused", none, "OutLineStyle", 0, 1, "", Nothing);
        row("OutLineStyle 3 refused", none, "OutLineStyle", 3, 1, "", Nothing);
        row("InLineStyle 1", none, "InLineStyle", 1, 1, "InLineStyle", Redraw);
        row("InLineStyle 3 refused", none, "InLineStyle", 3, 2, "", Nothing);
        row("OutLineWidth 0", none, "OutLineWidth", 0, 0, "OutLineWidth", Redraw);
        row("OutLineWidth negative", none, "OutLineWidth", -1, 2, "", Nothing);
        row("InLineWidth 5", none, "InLineWidth", 5, 5, "InLineWidth", Redraw);
        row("InLineWidth negative", none, "InLineWidth", -2, 3, "", Nothing);
        row("FontNum 3", none, "FontNum", 3, 3, "FontNum", Redraw);
        row("FontNum 0", none, "FontNum", 0, 0, "FontNum", Redraw);
        // Negative counts are stored unchanged. Only a count that is too large is refused, which
        // metaObjectWritesRefuseWithAWarning covers.
        row("FontNum -2", none, "FontNum", -2, -2, "FontNum", Redraw);
        row("CaptionNum 2", none, "CaptionNum", 2, 2, "CaptionNum", Redraw);
        row("CaptionNum unchanged", none, "CaptionNum", 0, 0, "CaptionNum", Redraw);
        row("BackColor", none, "BackColor", 0xFFFFFFu, 0xFFFFFFu, "BackColor", Redraw);
        // Enabled notifies on every write, changed or not, and never redraws, because the disabled
        // state does not alter the picture.
        row("Enabled off", none, "Enabled", false, false, "Enabled", Nothing);
        row("Enabled unchanged", none, "Enabled", true, true, "Enabled", Nothing);
        row("MousePointer", none, "MousePointer", QVariant::fromValue(qint16(2)),
            QVariant::fromValue(qint16(2)), "MousePointer", Nothing);
    }
    // Writes through setProperty, as Designer and .ui files do, then compares the stored value,
    // the notification, the refresh count and the cells with the row.
    void propertyWrites() {
        QFETCH(Setup, setup);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(QString, notified);
        QFETCH(Effect, effect);

        NumberLED led;
        for (const auto &[name, setting] : setup)
            QVERIFY(led.setProperty(name.toLatin1(), setting));
        // Everything measured starts here, after the setup. The setup writes may redraw, lay out
        // and notify on their own, and none of that may count towards the write under test.
        const int refreshes = Surface(led).refreshCount();
        const QList<Rect> cells = CellRects(led);
        QSignalSpy spy(&led, &NumberLED::propertyChanged);

        // The result is true even for refused values, since Qt reports only that the property
        // exists and the value converts. A refusal shows in the stored value below.
        QVERIFY(led.setProperty(property.toLatin1(), value));

        // PlainValue lets an enum property such as Mode compare with the plain int in the table.
        QCOMPARE(PlainValue(led.property(property.toLatin1())), stored);
        if (notified.isEmpty()) {
            QCOMPARE(spy.count(), 0);
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toString(), notified);
        }
        // Exactly one refresh is allowed for an effect, so a setter that draws twice fails just
        // like one that forgets to draw.
        QCOMPARE(Surface(led).refreshCount(), refreshes + (effect == Nothing ? 0 : 1));
        if (effect == Redraw)
            QCOMPARE(CellRects(led), cells);
        // Without setup the earlier list is empty, because creation lays out nothing, so the row
        // then proves that a layout ran. With a setup that already laid out cells, the rectangles
        // themselves must change.
        if (effect == Relayout)
            QVERIFY(CellRects(led) != cells);
    }

    // Designer and .ui files name the modes and styles.
    void enumPropertiesTakeTheirNames_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("clock") << "Mode"
                               << "ClockMode" << 0;
        QTest::newRow("number") << "Mode"
                                << "NumberMode" << 1;
        QTest::newRow("hexagons") << "LedType"
                                  << "HexagonSegments" << 0;
        QTest::newRow("derived geometry") << "AdjustMode"
                                          << "DerivedGeometry" << 0;
    }
    // Writes the enumerator's name as a string and expects its number back. Qt converts the string
    // only when the property is registered as an enum.
    void enumPropertiesTakeTheirNames() {
        QFETCH(QString, property);
        QFETCH(QString, name);
        QFETCH(int, value);
        NumberLED led;
        const QMetaObject &meta = NumberLED::staticMetaObject;
        // A misspelt property gives index -1 and an invalid QMetaProperty, which is no enum type,
        // so the test stops here.
        QVERIFY(meta.property(meta.indexOfProperty(property.toLatin1())).isEnumType());
        QVERIFY(led.setProperty(property.toLatin1(), name));
        QCOMPARE(PlainValue(led.property(property.toLatin1())), QVariant(value));
    }

    // Fewer digits force fewer decimals: with 5 decimals stored, setting 4 digits leaves 4 - 1 =
    // 3. The adjustment happens inside setLEDBitNum and sends no notification of its own.
    void ledBitNumPullsDecimalNumBelowIt() {
        NumberLED led;
        led.setMode(1);
        led.setDecimalNum(5);
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        led.setLEDBitNum(4);
        QCOMPARE(led.DecimalNum(), 3);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Cells(led).size(), size_t(4));
    }

    // With no decimals, 20 is shown as "20", without a point or trailing zero. Each setter forms
    // the text anew, so AlphaText is already up to date when it is read.
    void numberModeShowsTheFormattedValue() {
        NumberLED led;
        led.setMode(1);
        led.setDecimalNum(0);
        led.setValue(20);
        QCOMPARE(led.AlphaText(), QStringLiteral("20"));
        // Text mode keeps showing what number mode formed last.
        led.setMode(2);
        QCOMPARE(led.AlphaText(), QStringLiteral("20"));
    }

    // The check on the segment style sits in setItalic alone. setLedType does not clear a slant
    // set earlier, so the value is still there when the style goes back to 0.
    void italicSurvivesASwitchBackToBevels() {
        NumberLED led;
        led.setLedType(0);
        led.setItalic(true);
        led.setLedType(1);
        QVERIFY(led.Italic());
    }

    // Only the bevel style 1 refuses a slant; a loaded style such as 5 draws
    // as bevels but does not guard Italic.
    void italicGuardIsLedTypeOne_data() {
        QTest::addColumn<int>("ledType");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("hexagons") << 0 << true;
        QTest::newRow("bevels") << 1 << false;
        QTest::newRow("loaded 5") << 5 << true;
        QTest::newRow("loaded -1") << -1 << true;
    }
    void italicGuardIsLedTypeOne() {
        QFETCH(int, ledType);
        QFETCH(bool, accepted);
        MemoryBag bag;
        // Loading stores a style that setLedType would refuse, such as 5, and this is the only way
        // the test can reach that state.
        bag.WriteProperty("LedType", ledType, 1);
        NumberLED led;
        led.Load(bag);
        QCOMPARE(led.LedType(), ledType);
        // Attached after Load, so only what setItalic sends is counted: one notification when
        // accepted, none when refused.
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        led.setItalic(true);
        QCOMPARE(led.Italic(), accepted);
        QCOMPARE(spy.count(), accepted ? 1 : 0);
    }

    void clockTimerFollowsModeInRunModeOnly_data() {
        QTest::addColumn<bool>("runMode");
        QTest::newRow("run mode") << true;
        QTest::newRow("design mode") << false;
    }
    // Entering clock mode starts the timer only in run mode, and leaving it stops the timer.
    // RunClock starts and stops it directly, whatever the mode or run mode, as the design mode row
    // shows in number mode.
    void clockTimerFollowsModeInRunModeOnly() {
        QFETCH(bool, runMode);
        NumberLED led;
        // Has to come before setMode, because the mode change is the moment at which the widget
        // decides whether to start the timer.
        led.setRunMode(runMode);
        led.setMode(0);
        QCOMPARE(led.clockRunning(), runMode);
        // Six cells hold the six digits of hours, minutes and seconds, although LEDBitNum is still
        // 7.
        QCOMPARE(Cells(led).size(), size_t(6));
        led.setMode(1);
        QVERIFY(!led.clockRunning());
        led.RunClock(true);
        QVERIFY(led.clockRunning());
        led.RunClock(false);
        QVERIFY(!led.clockRunning());
    }

    // A new widget is already in run mode, so setMode(0) is enough to start the clock. The count
    // is read after that call, so only a redraw made by the timer can end the wait.
    void clockTickShowsTheTime() {
        NumberLED led;
        led.setMode(0);
        const int refreshes = Surface(led).refreshCount();
        // Runs the event loop until a tick has redrawn, for at most three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(Surface(led).refreshCount() > refreshes, 3000);
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(led.AlphaText()).hasMatch());
    }

    // Read in this order, a redraw just after midnight never shows the new
    // time with the old date.
    void clockReadsTheDateThenTheTime() {
        QStringList reads;
        // Replaces the system clock with fixed answers that also log each read. The log is
        // declared before the widget, so it outlives the callbacks that refer to it.
        LocalClock clock;
        clock.date = [&] {
            reads.append("date");
            return QDate(2024, 3, 7);
        };
        clock.time = [&] {
            reads.append("time");
            return QTime(9, 5, 3);
        };
        NumberLED led;
        SetClock(led, clock);
        led.setMode(0);
        led.setTimePatten(1);
        // Both setters above redraw and read the clock as well. Emptying the log leaves just the
        // reads of the one Refresh below.
        reads.clear();
        led.Refresh();
        QCOMPARE(reads, QStringList({"date", "time"}));
        // The date and time are joined without a separator, and single digits are padded: 9, 5 and
        // 3 become 09:05:03.
        QCOMPARE(led.AlphaText(), QStringLiteral("2024-03-0709:05:03"));
    }

    void flashTimerFollowsFlashEnabledInRunModeOnly_data() {
        QTest::addColumn<bool>("runMode");
        QTest::newRow("run mode") << true;
        QTest::newRow("design mode") << false;
    }
    void flashTimerFollowsFlashEnabledInRunModeOnly() {
        QFETCH(bool, runMode);
        NumberLED led;
        led.setRunMode(runMode);
        led.setFlashEnabled(true);
        QCOMPARE(led.flashRunning(), runMode);
        // Value is refused in text mode, so number mode is needed before setValue can show
        // anything. The count is read after this relayout.
        led.setMode(1);
        const int refreshes = Surface(led).refreshCount();
        led.setValue(4);
        // While flashing the next tick shows a new value; a designer shows it at once.
        QCOMPARE(Surface(led).refreshCount(), refreshes + (runMode ? 0 : 1));
        led.setFlashEnabled(false);
        QVERIFY(!led.flashRunning());
    }

    // Each list holds the lit colour at the first three ticks. Yellow shows itself first and then
    // the off colour 0xFF0000, while a black on colour begins with the off colour.
    void flashAlternatesAgainstTheCurrentOnColor_data() {
        QTest::addColumn<WinColor>("onColor");
        QTest::addColumn<QList<WinColor>>("phases");
        QTest::newRow("yellow starts lit")
            << WinColor(0x00FFFF) << QList<WinColor>{0x00FFFF, 0xFF0000, 0x00FFFF};
        QTest::newRow("black starts dark") << WinColor(0) << QList<WinColor>{0xFF0000, 0, 0xFF0000};
    }
    void flashAlternatesAgainstTheCurrentOnColor() {
        QFETCH(WinColor, onColor);
        QFETCH(QList<WinColor>, phases);
        NumberLED led;
        led.setLedOnColor(onColor);
        QList<WinColor> seen;
        // Samples the lit colour at each refresh. The handler is installed after setLedOnColor, so
        // the redraw made by that setter does not enter the list.
        Surface(led).setRefreshHandler([&] { seen.append(LitColor(led)); });
        led.setFlashRate(10);
        led.setFlashEnabled(true);
        QTRY_VERIFY(seen.size() >= 3);
        led.setFlashEnabled(false);
        // More ticks may arrive before flashing stops, so only the first three samples are
        // compared.
        QCOMPARE(seen.mid(0, 3), phases);
    }

    void mousePointerAcceptsTheKnownShapes_data() {
        QTest::addColumn<qint16>("pointer");
        QTest::addColumn<int>("shape");
        QTest::newRow("default") << qint16(0) << int(Qt::ArrowCursor);
        QTest::newRow("arrow") << qint16(1) << int(Qt::ArrowCursor);
        QTest::newRow("cross") << qint16(2) << int(Qt::CrossCursor);
        QTest::newRow("I-beam") << qint16(3) << int(Qt::IBeamCursor);
        QTest::newRow("hourglass") << qint16(11) << int(Qt::WaitCursor);
        QTest::newRow("size all") << qint16(15) << int(Qt::SizeAllCursor);
        // 99 selects the picture from MouseIcon; with none set, the cursor falls back to the
        // arrow.
        QTest::newRow("custom without icon") << qint16(99) << int(Qt::ArrowCursor);
    }
    void mousePointerAcceptsTheKnownShapes() {
        QFETCH(qint16, pointer);
        QFETCH(int, shape);
        NumberLED led;
        led.setMousePointer(pointer);
        QCOMPARE(led.MousePointer(), pointer);
        QCOMPARE(int(led.cursor().shape()), shape);
    }

    // 16 and 98 lie right beside the accepted 15 and 99, and 32767 is the largest qint16.
    void mousePointerRefusesOtherValues_data() {
        QTest::addColumn<qint16>("pointer");
        QTest::newRow("16") << qint16(16);
        QTest::newRow("98") << qint16(98);
        QTest::newRow("-1") << qint16(-1);
        QTest::newRow("largest") << qint16(32767);
    }
    void mousePointerRefusesOtherValues() {
        QFETCH(qint16, pointer);
        NumberLED led;
        // Starts from 2 and not from the default 0, so the checks can tell a kept value from one
        // that was reset.
        led.setMousePointer(2);
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        // The C++ setter reports a bad value by throwing. The value, the cursor and the listeners
        // must all be untouched afterwards.
        QVERIFY_THROWS_EXCEPTION(Error, led.setMousePointer(pointer));
        QCOMPARE(led.MousePointer(), qint16(2));
        QCOMPARE(int(led.cursor().shape()), int(Qt::CrossCursor));
        QCOMPARE(spy.count(), 0);
    }

    // The icon is stored first and takes effect when the pointer becomes 99. That makes two
    // notifications but no redraw, since a cursor is not part of the drawing.
    void mouseIconIsTheCustomCursor() {
        NumberLED led;
        QPixmap icon(16, 16);
        icon.fill(Qt::green);
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        const int refreshes = Surface(led).refreshCount();
        led.setMouseIcon(icon);
        led.setMousePointer(99);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("MouseIcon"));
        QCOMPARE(int(led.cursor().shape()), int(Qt::BitmapCursor));
        QCOMPARE(led.MouseIcon().toImage(), icon.toImage());
        QCOMPARE(Surface(led).refreshCount(), refreshes);
    }

    void backPictureShowsBehindTheDrawing() {
        NumberLED led;
        QPixmap picture(320, 69);
        picture.fill(Qt::red);
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        led.setBackPicture(picture);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("BackPicture"));
        QCOMPARE(led.BackPicture().toImage().pixelColor(5, 5), QColor(Qt::red));
        // The picture has the size of the default surface. Pixel 8,8 lies inside the frame, whose
        // default widths add up to 2 + 1 + 3 = 6, and before the first cell at 10,10, so the
        // picture shows through.
        QCOMPARE(Surface(led).pixel(8, 8), QColor(Qt::red));
    }

    // Records one Refresh and checks the order of painting: clear, digits, caption, frame. Later
    // steps paint over earlier ones, so another order would let digits or caption cover the frame.
    void redrawRunsItsStepsInOrder() {
        NumberLED led;
        FirstResize(led);
        // Without a caption no text would be drawn, and the position counted back from the end
        // would be wrong.
        led.setCaptionNum(1);
        Surface(led).setRecording(true);
        led.Refresh();
        const auto &ops = Surface(led).ops();
        // One clear, at least one digit operation, the caption and six frame pieces make nine. The
        // check also keeps the unsigned subtraction below from wrapping around.
        QVERIFY(ops.size() > 8);
        QCOMPARE(ops.front().kind, DrawingSurface::Op::Kind::Clear);
        // Digits, then the caption over them, then the six frame pieces over both.
        const size_t caption = ops.size() - 7;
        // The last seven operations are the caption and the six frame pieces. With 20 operations
        // the caption is number 13 and the frame takes 14 to 19.
        QCOMPARE(ops[caption].kind, DrawingSurface::Op::Kind::Text);
        for (size_t i = 1; i < caption; ++i)
            QVERIFY(ops[i].kind != DrawingSurface::Op::Kind::Text);
        // The arguments are the surface size followed by the default line widths and styles, so a
        // changed default for any of them has to be repeated here.
        const auto frame = FramePolygons(320, 69, 2, 1, 3, 2, 1, {});
        for (size_t i = 0; i < frame.size(); ++i) {
            const auto &op = ops[caption + 1 + i];
            QCOMPARE(op.kind, DrawingSurface::Op::Kind::Polygon);
            QVERIFY(!op.penVisible);
            QCOMPARE(op.fillColor, frame[i].color);
            QCOMPARE(op.points, QVector<QPoint>(frame[i].points.begin(), frame[i].points.end()));
        }
        // The frame pieces are filled with the pen hidden, and Refresh has to switch it back on
        // before it returns.
        QVERIFY(Surface(led).penVisible());
    }

    void frameFollowsTheSurfaceSize() {
        NumberLED led;
        led.resize(200, 50);
        led.show();
        // Qt holds back the resize event of a hidden widget until it is shown, so the surface has
        // its new size only after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&led));
        QCOMPARE(Surface(led).size(), QSize(200, 50));
        Surface(led).setRecording(true);
        led.Refresh();
        const auto &last = Surface(led).ops().back();
        // The last operation belongs to the frame. Its inset of 3 equals the default outline width
        // 2 plus border width 1, so on a surface 200 wide the point is at 200 - 3 = 197.
        QCOMPARE(last.points.at(1), QPoint(197, 3));
        // The row keeps its place and size whatever the surface.
        QCOMPARE(Cells(led)[0].rect(), (Rect{10, 10, 45, 70}));
    }

    // Logs each event as name, button, shift state and position. The left button is 1, right 2 and
    // middle 4; Shift counts 1, Ctrl 2 and Alt 4, added together when several are held.
    void mouseEventsCarryButtonShiftAndPosition() {
        NumberLED led;
        QStringList log;
        const auto mouse = [&](const char *what) {
            // The name is captured by value because the outer lambda has returned by the time an
            // event arrives; the log is shared by reference.
            return [&log, what](qint16 &button, qint16 &shift, float &x, float &y) {
                log << QStringLiteral("%1 %2 %3 %4,%5")
                           .arg(what)
                           .arg(button)
                           .arg(shift)
                           .arg(x)
                           .arg(y);
            };
        };
        connect(&led, &NumberLED::MouseDown, mouse("down"));
        connect(&led, &NumberLED::MouseUp, mouse("up"));
        connect(&led, &NumberLED::Click, &led, [&] { log << QStringLiteral("click"); });
        connect(&led, &NumberLED::DblClick, &led, [&] { log << QStringLiteral("dblclick"); });

        QTest::mouseClick(&led, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier,
                          QPoint(30, 40));
        // Shift and Ctrl give 1 + 2 = 3. The right button raises no Click.
        QCOMPARE(log, QStringList({"down 2 3 30,40", "up 2 3 30,40"}));
        log.clear();
        QTest::mouseClick(&led, Qt::LeftButton, Qt::AltModifier, QPoint(5, 6));
        QCOMPARE(log, QStringList({"down 1 4 5,6", "up 1 4 5,6", "click"}));
        log.clear();
        // A double click arrives as a click, a press, the double click and a
        // release; that release raises no second Click.
        log.clear();
        QTest::mouseClick(&led, Qt::LeftButton, {}, QPoint(7, 8));
        QTest::mousePress(&led, Qt::LeftButton, {}, QPoint(7, 8));
        QTest::mouseDClick(&led, Qt::LeftButton, {}, QPoint(7, 8));
        QTest::mouseRelease(&led, Qt::LeftButton, {}, QPoint(7, 8));
        QCOMPARE(log, QStringList({"down 1 0 7,8", "up 1 0 7,8", "click", "down 1 0 7,8",
                                   "dblclick", "up 1 0 7,8"}));

        QStringList moves;
        connect(&led, &NumberLED::MouseMove, &led,
                [&](qint16 &button, qint16 &, float &x, float &) {
                    moves << QStringLiteral("%1 %2").arg(button).arg(x);
                });
        // Built by hand because QTest::mouseMove takes whole pixels, while 12.5 has to reach the
        // host unrounded. A move has no button of its own, so the held ones are reported: 1 + 4 =
        // 5.
        QMouseEvent drag(QEvent::MouseMove, QPointF(12.5, 3), QPointF(12.5, 3), Qt::NoButton,
                         Qt::LeftButton | Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(&led, &drag);
        QCOMPARE(moves, QStringList({"5 12.5"}));
    }

    // keyCode names the key and stays the same with or without Shift, as the two rows for A show.
    // keyAscii is the character typed, and 0 means that no KeyPress is expected.
    void keyEventsCarryVirtualKeyCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("keyAscii");
        const Qt::KeyboardModifiers plain;
        const auto row = [](const char *name, Qt::Key key, Qt::KeyboardModifiers modifiers,
                            const QString &text, int keyCode, int shift, int keyAscii) {
            QTest::newRow(name) << int(key) << modifiers << text << keyCode << shift << keyAscii;
        };
        row("a", Qt::Key_A, plain, "a", 0x41, 0, 'a');
        row("shift A", Qt::Key_A, Qt::ShiftModifier, "A", 0x41, 1, 'A');
        row("5", Qt::Key_5, plain, "5", 0x35, 0, '5');
        row("F1", Qt::Key_F1, plain, "", 0x70, 0, 0);
        row("F12", Qt::Key_F12, plain, "", 0x7B, 0, 0);
        row("left", Qt::Key_Left, plain, "", 0x25, 0, 0);
        row("down", Qt::Key_Down, plain, "", 0x28, 0, 0);
        row("enter", Qt::Key_Return, plain, "\r", 13, 0, 13);
        row("escape", Qt::Key_Escape, plain, "\x1b", 27, 0, 27);
        row("space", Qt::Key_Space, plain, " ", 32, 0, 32);
        row("delete", Qt::Key_Delete, plain, "", 0x2E, 0, 0);
        // Ctrl and Alt add up to 2 + 4 = 6, the same coding as for the mouse.
        row("ctrl alt home", Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier, "", 0x24, 6, 0);
        // The keypad modifier turns the digit's code from 0x37 into 0x60 + 7 = 0x67, while the
        // character stays '7'.
        row("keypad 7", Qt::Key_7, Qt::KeypadModifier, "7", 0x67, 0, '7');
        // Qt reports the shifted character as its own key, yet the code must be that of the
        // semicolon key.
        row("shifted semicolon", Qt::Key_Colon, Qt::ShiftModifier, ":", 0xBA, 1, ':');
        row("e acute in the code page", Qt::Key_Eacute, plain, "\u00e9", 0, 0, 0xE9);
        row("euro sign in the code page", Qt::Key_unknown, plain, "\u20ac", 0, 0, 0x80);
        // This letter has no place in the code page, so KeyPress is left out, but KeyDown and
        // KeyUp still arrive with code 0.
        row("outside the code page", Qt::Key_unknown, plain, "\u0416", 0, 0, 0);
    }
    void keyEventsCarryVirtualKeyCodes() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(int, keyCode);
        QFETCH(int, shift);
        QFETCH(int, keyAscii);
        NumberLED led;
        QStringList log;
        connect(&led, &NumberLED::KeyDown, &led, [&](qint16 &code, qint16 &state) {
            log << QStringLiteral("down %1 %2").arg(code).arg(state);
        });
        connect(&led, &NumberLED::KeyPress, &led,
                [&](qint16 &ascii) { log << QStringLiteral("press %1").arg(ascii); });
        connect(&led, &NumberLED::KeyUp, &led, [&](qint16 &code, qint16 &state) {
            log << QStringLiteral("up %1 %2").arg(code).arg(state);
        });
        // The events are built by hand so that the text is exactly the one in the row. sendEvent
        // delivers them at once, so objects on the stack are enough.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(&led, &press);
        QApplication::sendEvent(&led, &release);
        QStringList expected{QStringLiteral("down %1 %2").arg(keyCode).arg(shift)};
        // KeyPress, when there is one, has to come between KeyDown and KeyUp, and the comparison
        // of the whole log checks that order.
        if (keyAscii != 0)
            expected << QStringLiteral("press %1").arg(keyAscii);
        expected << QStringLiteral("up %1 %2").arg(keyCode).arg(shift);
        QCOMPARE(log, expected);
    }

    void autoRepeatRepeatsKeyDownOnly() {
        NumberLED led;
        int downs = 0;
        int ups = 0;
        connect(&led, &NumberLED::KeyDown, &led, [&](qint16 &, qint16 &) { ++downs; });
        connect(&led, &NumberLED::KeyUp, &led, [&](qint16 &, qint16 &) { ++ups; });
        for (int i = 0; i < 3; ++i) {
            // Qt reports a held key as pairs of press and release with the auto-repeat flag set.
            // The widget passes on each press but must drop these releases.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, {}, QString(), true);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, {}, QString(), true);
            QApplication::sendEvent(&led, &press);
            QApplication::sendEvent(&led, &release);
        }
        // Without the flag this is the real release, the only one that may raise KeyUp.
        QKeyEvent last(QEvent::KeyRelease, Qt::Key_Up, {});
        QApplication::sendEvent(&led, &last);
        QCOMPARE(downs, 3);
        QCOMPARE(ups, 1);
    }

    void disabledControlRaisesNoEvents() {
        NumberLED led;
        int events = 0;
        connect(&led, &NumberLED::Click, &led, [&] { ++events; });
        connect(&led, &NumberLED::MouseDown, &led,
                [&](qint16 &, qint16 &, float &, float &) { ++events; });
        connect(&led, &NumberLED::KeyDown, &led, [&](qint16 &, qint16 &) { ++events; });
        led.setEnabled(false);
        QTest::mouseClick(&led, Qt::LeftButton);
        QTest::keyClick(&led, Qt::Key_A);
        QCOMPARE(events, 0);
        led.setEnabled(true);
        QTest::mouseClick(&led, Qt::LeftButton);
        // One click on the enabled widget raises MouseDown and Click, hence 2. It also proves that
        // the earlier 0 did not come from handlers that were never connected.
        QCOMPARE(events, 2);
    }

    // Throws the library's own Error from one handler and a standard exception from another, since
    // both must be caught before they reach Qt's event dispatch, which does not support exceptions
    // passing through it.
    void failuresOfTheHostsHandlerStayInside() {
        NumberLED led;
        connect(&led, &NumberLED::Click, &led, [] { throw Error(QStringLiteral("host failed")); });
        connect(&led, &NumberLED::KeyPress, &led,
                [](qint16 &) { throw std::runtime_error("host"); });
        bool later = false;
        connect(&led, &NumberLED::KeyUp, &led, [&](qint16 &, qint16 &) { later = true; });
        QTest::mouseClick(&led, Qt::LeftButton);
        QTest::keyClick(&led, Qt::Key_B);
        // KeyUp follows the failing KeyPress, so this shows that the widget goes on raising events
        // after a failure.
        QVERIFY(later);
    }

    // Designer, a .ui file or setProperty get a warning and the old value
    // where the C++ setter raises its error.
    void metaObjectWritesRefuseWithAWarning_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("kept");
        QTest::newRow("unknown pointer") << "MousePointer" << QVariant(50) << QVariant(0);
        // 40000 does not fit in a qint16 and would turn into 40000 - 65536 = -25536 if it were
        // simply cut down.
        QTest::newRow("pointer beyond 16 bits") << "MousePointer" << QVariant(40000) << QVariant(0);
        QTest::newRow("too many fonts") << "FontNum" << QVariant(20000) << QVariant(1);
        QTest::newRow("too many captions") << "CaptionNum" << QVariant(20000) << QVariant(0);
    }
    void metaObjectWritesRefuseWithAWarning() {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, kept);
        NumberLED led;
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        // Besides hiding the warning, this makes the test fail if the message never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^NumberLED::" + property + ": .* refused"));
        led.setProperty(property.toLatin1(), value);
        QCOMPARE(led.property(property.toLatin1()), kept);
        QCOMPARE(spy.count(), 0);

        // Repeats the same write through the C++ setter, which must throw where setProperty only
        // warned. In both cases the old value stays.
        const auto write = [&] {
            if (property == "MousePointer")
                led.setMousePointer(value.toInt());
            else if (property == "FontNum")
                led.setFontNum(value.toInt());
            else
                led.setCaptionNum(value.toInt());
        };
        QVERIFY_THROWS_EXCEPTION(Error, write());
        QCOMPARE(led.property(property.toLatin1()), kept);
    }

    // The listener fails on every notification. setLedSize swallows that and still lays out and
    // redraws, while setBorderWidth lets the error through after storing the value.
    void swallowingWritesGoOnAfterAFailingNotification() {
        NumberLED led;
        connect(&led, &NumberLED::propertyChanged, &led,
                [](const QString &) { throw Error(QStringLiteral("host failed")); });
        const int refreshes = Surface(led).refreshCount();
        led.setLedSize(30);
        QCOMPARE(Cells(led)[0].Height, 30);
        QCOMPARE(Surface(led).refreshCount(), refreshes + 1);
        // The frame's writes pass the failure on, with the value stored.
        QVERIFY_THROWS_EXCEPTION(Error, led.setBorderWidth(4));
        QCOMPARE(led.BorderWidth(), 4);
        // Still just the one refresh from setLedSize: the error left setBorderWidth before it
        // could redraw.
        QCOMPARE(Surface(led).refreshCount(), refreshes + 1);
    }
};

// Creates the QApplication that widgets need and runs all the private slots. The moc output has to
// be included after it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestNumberLED)
#include "tst_numberled.moc"
