/*
 * Qt Test cases that drive a NumberLED through its caption and font lists and check what reaches
 * the drawing surface, the property bag and the propertyChanged signal. Drawing is observed by
 * switching the surface to recording, causing a redraw and filtering the logged operations down to
 * text. A list is sized first through setCaptionNum or setFontNum, then its entries are read or
 * replaced as shared pointers, so a test and the control can hold the same object. The cases share
 * no control, so their order does not matter.
 */
#include "ledcontrol/memorybag.h"
#include "ledcontrol/numberled.h"
#include "ledtestsupport.h"
#include "platform/core/errors.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Tarvelink;

namespace {

using Op = DrawingSurface::Op;

// Keeps drawing order, so entry i is the i-th text drawn. The operations are copied, so the result
// outlives a later clearOps().
std::vector<Op> Texts(const DrawingSurface &surface) {
    std::vector<Op> texts;
    for (const Op &op : surface.ops()) {
        if (op.kind == Op::Kind::Text)
            texts.push_back(op);
    }
    return texts;
}

// The texts one redraw draws.
std::vector<Op> Redrawn(NumberLED &led) {
    // Recording stays on after the call. The clear drops what earlier setters drew, so only this
    // Refresh is counted.
    Surface(led).setRecording(true);
    Surface(led).clearOps();
    led.Refresh();
    return Texts(Surface(led));
}

} // namespace

// Qt Test runs the private slots as cases, and a slot named like another plus _data supplies that
// one's rows. The class is declared in a .cpp, so the .moc include at the end is needed to link
// it.
class TestNumberLEDCaptions : public QObject {
    Q_OBJECT

private slots:
    void captionStartsWithItsCreationValues() {
        Caption caption;
        QCOMPARE(caption.Text(), QStringLiteral("Caption"));
        QCOMPARE(caption.FontID(), 0);
        QCOMPARE(caption.X(), 0.5f);
        QCOMPARE(caption.Y(), 0.5f);
        QCOMPARE(caption.Color(), WinColor(0));
        caption.setFontID(2);
        // A negative id is ignored, neither stored nor clamped to 0: the 2 set just before stays.
        caption.setFontID(-1);
        QCOMPARE(caption.FontID(), 2);
    }

    void twoCaptionsOnANewControl() {
        NumberLED led;
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        Surface(led).setRecording(true);
        // Changing the count redraws by itself, which is why recording is switched on first and no
        // Refresh follows. Two new captions still give a single signal.
        led.setCaptionNum(2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("CaptionNum"));
        const auto texts = Texts(Surface(led));
        QCOMPARE(texts.size(), size_t(2));
        for (const Op &text : texts) {
            QCOMPARE(text.text, QStringLiteral("Caption"));
            QCOMPARE(text.position, QPointF(0.5, 0.5));
            QCOMPARE(text.foreColor, WinColor(0));
        }
        QCOMPARE(Surface(led).font(), *led.Font(0));

        MemoryBag bag;
        led.Save(bag);
        QCOMPARE(bag.value("CaptionNum"), QVariant(2));
        QCOMPARE(bag.value("CaptionText0"), QVariant(QStringLiteral("Caption")));
        QCOMPARE(bag.value("CaptionText1"), QVariant(QStringLiteral("Caption")));
        QCOMPARE(bag.value("CaptionX0"), QVariant(0.5f));
        QCOMPARE(bag.value("CaptionY1"), QVariant(0.5f));
        // The defaults used for saving are not the creation values: the text and the 0.5 positions
        // are written, while font id 0 and colour 0 equal their defaults and are left out.
        QVERIFY(!bag.contains("CaptionFontID0"));
        QVERIFY(!bag.contains("CaptionColor0"));
    }

    void growingAndEmptyingTheCaptions() {
        NumberLED led;
        led.setCaptionNum(2);
        const auto first = led.Caption(0);
        first->setText(QStringLiteral("V"));
        led.setCaptionNum(3);
        // Growing from 2 to 3 keeps the existing objects, compared here by pointer, so references
        // a host holds stay valid.
        QCOMPARE(led.Caption(0), first);
        QCOMPARE(led.Caption(0)->Text(), QStringLiteral("V"));
        QCOMPARE(led.Caption(2)->Text(), QStringLiteral("Caption"));
        QCOMPARE(Redrawn(led).size(), size_t(3));

        led.setCaptionNum(0);
        QCOMPARE(Redrawn(led).size(), size_t(0));
        MemoryBag bag;
        led.Save(bag);
        for (const QString &key : bag.keys())
            QVERIFY2(!key.startsWith(QLatin1String("Caption")), qPrintable(key));
        // The entries are released but still there to read.
        const auto second = led.Caption(1);
        QVERIFY(second);
        QCOMPARE(second->Text(), QStringLiteral("Caption"));
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        // Writes are bounded by the current count, now 0, so this one is dropped without a signal
        // although reading index 1 still works.
        led.setCaption(1, std::make_shared<Caption>());
        QCOMPARE(spy.count(), 0);
    }

    void captionIndexOutOfRange() {
        NumberLED led;
        led.setCaptionNum(3);
        // With three captions, reading index 5 or -1 throws, while writing to the same indexes is
        // silently ignored.
        QVERIFY_THROWS_EXCEPTION(Error, led.Caption(5));
        QVERIFY_THROWS_EXCEPTION(Error, led.Caption(-1));
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        led.setCaption(5, std::make_shared<Caption>());
        led.setCaption(-1, std::make_shared<Caption>());
        QCOMPARE(spy.count(), 0);
    }

    void captionWriteSharesTheHostsObject() {
        NumberLED led;
        led.setCaptionNum(1);
        auto mine = std::make_shared<Caption>();
        mine->setText(QStringLiteral("mA"));
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        // Taken as a baseline so that refreshes made during setup do not count.
        const int refreshes = Surface(led).refreshCount();
        led.setCaption(0, mine);
        QCOMPARE(led.Caption(0), mine);
        QCOMPARE(spy.count(), 1);
        // The signal names the list without an index, unlike a font write, which reports "Font2"
        // for entry 2.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Caption"));
        QCOMPARE(Surface(led).refreshCount(), refreshes + 1);
    }

    void changesThroughTheObjectShowAtTheNextRedraw() {
        NumberLED led;
        led.setCaptionNum(1);
        Surface(led).setRecording(true);
        Surface(led).clearOps();
        const auto caption = led.Caption(0);
        caption->setText(QStringLiteral("kV"));
        caption->setX(250);
        caption->setY(30);
        caption->setColor(0xFF);
        // The caption object does not notify the control, so nothing is drawn until the host calls
        // Refresh.
        QVERIFY(Surface(led).ops().empty());
        led.Refresh();
        const auto texts = Texts(Surface(led));
        QCOMPARE(texts.size(), size_t(1));
        QCOMPARE(texts[0].text, QStringLiteral("kV"));
        QCOMPARE(texts[0].position, QPointF(250, 30));
        QCOMPARE(texts[0].foreColor, WinColor(0xFF));
    }

    void captionsAreDrawnInTheirFonts_data() {
        QTest::addColumn<qint32>("fontId");
        QTest::addColumn<qint32>("drawnIn");
        QTest::newRow("font 1") << 1 << 1;
        QTest::newRow("font 0") << 0 << 0;
        // A caption naming no font falls back to font 0 instead of ending the redraw.
        QTest::newRow("no such font") << 7 << 0;
    }
    void captionsAreDrawnInTheirFonts() {
        QFETCH(qint32, fontId);
        QFETCH(qint32, drawnIn);
        NumberLED led;
        led.setFontNum(2);
        led.setFont(1, std::make_shared<QFont>(QStringLiteral("DejaVu Serif"), 24));
        led.setCaptionNum(1);
        led.Caption(0)->setFontID(fontId);
        const int refreshes = Surface(led).refreshCount();
        QCOMPARE(Redrawn(led).size(), size_t(1));
        // The surface keeps the last font selected, and the only caption is drawn with it, so this
        // shows which entry was used. For id 7 that must be entry 0.
        QCOMPARE(Surface(led).font(), *led.Font(drawnIn));
        QCOMPARE(Surface(led).refreshCount(), refreshes + 1);
    }

    void fontIndexOutOfRangeReadsNothing() {
        NumberLED led;
        // Unlike captions, a bad font index yields null instead of throwing. Index 1 below is just
        // past the end, as a new control has one font.
        QCOMPARE(led.Font(3), nullptr);
        QCOMPARE(led.Font(-1), nullptr);
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        led.setFont(1, std::make_shared<QFont>());
        QCOMPARE(spy.count(), 0);
    }

    void moreFontsAreTheHostsFont() {
        NumberLED led;
        QFont host(QStringLiteral("DejaVu Sans"), 13);
        led.setFont(host);
        auto first = std::make_shared<QFont>(QStringLiteral("DejaVu Serif"), 9);
        led.setFont(0, first);
        // New entries take the control's own font, not entry 0: growing from 1 to 3 gives two
        // copies of the 13 point host font beside the 9 point first entry.
        led.setFontNum(3);
        QCOMPARE(led.Font(0), first);
        QCOMPARE(*led.Font(1), host);
        QCOMPARE(*led.Font(2), host);
        // Equal but separate objects, so changing one through its pointer leaves the other alone.
        QVERIFY(led.Font(1) != led.Font(2));
    }

    void fontWriteNotifiesItsIndex() {
        NumberLED led;
        led.setFontNum(3);
        auto font = std::make_shared<QFont>(QStringLiteral("DejaVu Sans Mono"), 11);
        QSignalSpy spy(&led, &NumberLED::propertyChanged);
        const int refreshes = Surface(led).refreshCount();
        led.setFont(2, font);
        QCOMPARE(led.Font(2), font);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Font2"));
        QCOMPARE(Surface(led).refreshCount(), refreshes + 1);
    }

    void noFontsAfterACountOfZero() {
        NumberLED led;
        led.setCaptionNum(1);
        led.setFontNum(0);
        QCOMPARE(led.Font(0), nullptr);
        // The caption still finds an entry to draw in: a fresh default font.
        QCOMPARE(Redrawn(led).size(), size_t(1));
        QCOMPARE(Surface(led).font(), QFont());
        // A negative count does no lasting damage: growing to 2 afterwards fills both entries from
        // the control's font again.
        led.setFontNum(-1);
        led.setFontNum(2);
        QCOMPARE(*led.Font(0), led.font());
        QCOMPARE(*led.Font(1), led.font());
    }

    void absurdCountsAreRefused() {
        NumberLED led;
        QVERIFY_THROWS_EXCEPTION(Error, led.setFontNum(NumberLED::MaxListSize + 1));
        QVERIFY_THROWS_EXCEPTION(Error, led.setCaptionNum(std::numeric_limits<qint32>::max()));
        // The refusal must come before any change, so the starting counts of one font and no
        // captions are still in place.
        QCOMPARE(led.FontNum(), 1);
        QCOMPARE(led.CaptionNum(), 0);
    }
};

QTEST_MAIN(TestNumberLEDCaptions)
#include "tst_numberled_captions.moc"
