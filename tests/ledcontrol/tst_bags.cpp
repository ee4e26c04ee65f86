/*
 * Checks how property values turn into text and back, and how two bags, one in memory and one
 * backed by an ini file, store them. The first slots drive ConvertBagValue with tables of accepted
 * and refused values. The later ones write to a bag, read back through it or through a second bag
 * on the same path, and compare the file byte for byte where layout matters. Throughout, a write
 * passes the value and its default, and a value equal to its default leaves no entry. A read
 * passes a fallback whose type also selects the type of the result.
 */
#include "ledcontrol/inibag.h"
#include "ledcontrol/memorybag.h"
#include "platform/core/errors.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Tarvelink;

namespace {

// Opens without text mode, so line endings arrive as they stand on disk and the CRLF comparisons
// stay exact.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The QFile closes when this returns, so the bytes are written out before a bag loads the same
// path. The open mode truncates, so the content given is the whole file.
void WriteAll(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row. The bags and temporary folders are local to each
// test, so no test depends on what another one wrote.
class TestBags : public QObject {
    Q_OBJECT

private slots:
    // The column "like" lends only its type to the conversion; its value is never used as a
    // fallback. That is why the bool rows can pass the opposite of what they expect.
    void convertsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("like");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("int") << "42" << QVariant(0) << QVariant(42);
        QTest::newRow("int with blanks") << " -7 " << QVariant(0) << QVariant(-7);
        QTest::newRow("int in hex") << "0x1F" << QVariant(0) << QVariant(31);
        QTest::newRow("colour") << "255" << QVariant(0u) << QVariant(255u);
        QTest::newRow("system colour unsigned")
            << "2147483663" << QVariant(0u) << QVariant(0x8000000Fu);
        // A colour saved as a signed number must come back as the same 32 bits: -2147483633 +
        // 4294967296 = 2147483663, which is 0x8000000F. The row above reaches the same colour from
        // the unsigned spelling.
        QTest::newRow("system colour signed")
            << "-2147483633" << QVariant(0u) << QVariant(0x8000000Fu);
        QTest::newRow("system colour hex") << "0x80000010" << QVariant(0u) << QVariant(0x80000010u);
        QTest::newRow("16-bit") << "-99" << QVariant::fromValue(qint16(0))
                                << QVariant::fromValue(qint16(-99));
        QTest::newRow("true") << "true" << QVariant(false) << QVariant(true);
        QTest::newRow("FALSE") << "FALSE" << QVariant(true) << QVariant(false);
        QTest::newRow("bool as number") << "1" << QVariant(false) << QVariant(true);
        QTest::newRow("float") << "3.14159" << QVariant(0.0f) << QVariant(3.14159f);
        QTest::newRow("float exponent") << "-1e+10" << QVariant(0.0f) << QVariant(-1e10f);
        QTest::newRow("float from whole") << "+20" << QVariant(0.0f) << QVariant(20.0f);
        // The words for infinity are accepted as floats, while a finite text too large for a
        // float, such as 1e39 in the table of refusals, is an error and does not turn into
        // infinity.
        QTest::newRow("float infinity")
            << "inf" << QVariant(0.0f) << QVariant(std::numeric_limits<float>::infinity());
        QTest::newRow("float minus infinity")
            << "-inf" << QVariant(0.0f) << QVariant(-std::numeric_limits<float>::infinity());
        // Blanks are dropped around a number, as " -7 " shows, but belong to the value when the
        // wanted type is a string.
        QTest::newRow("string kept whole")
            << "  two words " << QVariant(QString()) << QVariant(QStringLiteral("  two words "));
    }
    void convertsText() {
        QFETCH(QString, text);
        QFETCH(QVariant, like);
        QFETCH(QVariant, expected);
        const QVariant value = ConvertBagValue(text, like.metaType());
        // The type is compared separately because QVariant compares numbers by value across types:
        // an int 42 equals an unsigned 42, so the second check alone would let a wrong type
        // through.
        QCOMPARE(value.metaType(), like.metaType());
        QCOMPARE(value, expected);
    }

    void refusesWhatDoesNotConvert_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("like");
        QTest::newRow("letters as int") << QVariant(QStringLiteral("abc")) << QVariant(0);
        QTest::newRow("empty as int") << QVariant(QString()) << QVariant(0);
        QTest::newRow("fraction as int") << QVariant(QStringLiteral("1.5")) << QVariant(0);
        // One past the largest int, 2147483647. The colour row below does the same for 32 unsigned
        // bits, and 40000 lies beyond the 32767 of a qint16. Such values must throw and not wrap
        // round.
        QTest::newRow("int overflow") << QVariant(QStringLiteral("2147483648")) << QVariant(0);
        QTest::newRow("colour overflow") << QVariant(QStringLiteral("4294967296")) << QVariant(0u);
        QTest::newRow("16-bit overflow")
            << QVariant(QStringLiteral("40000")) << QVariant::fromValue(qint16(0));
        QTest::newRow("bool word") << QVariant(QStringLiteral("maybe")) << QVariant(false);
        QTest::newRow("float letters") << QVariant(QStringLiteral("3.1x")) << QVariant(0.0f);
        QTest::newRow("float overflow") << QVariant(QStringLiteral("1e39")) << QVariant(0.0f);
        QTest::newRow("picture not base64") << QVariant(QStringLiteral("!!")) << QVariant(QImage());
        QTest::newRow("picture not png")
            << QVariant(QStringLiteral("aGVsbG8=")) << QVariant(QImage());
        QTest::newRow("font empty") << QVariant(QStringLiteral("")) << QVariant(QFont());
        QTest::newRow("huge double as int") << QVariant(1e12) << QVariant(0);
        QTest::newRow("font as int") << QVariant(QFont()) << QVariant(0);
    }
    void refusesWhatDoesNotConvert() {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, like);
        // A refusal has to be an Error and not an invalid or default QVariant, so that a caller
        // can tell a bad stored value from a missing one.
        QVERIFY_THROWS_EXCEPTION(Error, ConvertBagValue(stored, like.metaType()));
    }

    void convertsBetweenNumbers() {
        QCOMPARE(ConvertBagValue(5, QMetaType::fromType<float>()), QVariant(5.0f));
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Truncation would give 3
        // for the second, and rounding halves away from zero would give 3 for the first, so the
        // two lines together pin the rule.
        QCOMPARE(ConvertBagValue(2.5, QMetaType::fromType<int>()), QVariant(2));
        QCOMPARE(ConvertBagValue(3.5f, QMetaType::fromType<int>()), QVariant(4));
        // A negative int keeps its bits when an unsigned value is wanted, which is what lets
        // signed and unsigned forms of a colour stand for the same one.
        QCOMPARE(ConvertBagValue(-1, QMetaType::fromType<uint>()), QVariant(0xFFFFFFFFu));
        // A float holds what a double of NaN or infinity holds, but no finite
        // double beyond its range.
        constexpr double infinity = std::numeric_limits<double>::infinity();
        QCOMPARE(ConvertBagValue(-infinity, QMetaType::fromType<float>()),
                 QVariant(-std::numeric_limits<float>::infinity()));
        QVERIFY(std::isnan(ConvertBagValue(std::nan(""), QMetaType::fromType<float>()).toFloat()));
        QVERIFY(std::isnan(
            ConvertBagValue(QStringLiteral("nan"), QMetaType::fromType<float>()).toFloat()));
        // 1e300 is finite but far above the largest float, about 3.4e38, so it must throw where
        // infinity itself passes. An int has no infinity, so the next line must throw as well.
        QVERIFY_THROWS_EXCEPTION(Error, ConvertBagValue(1e300, QMetaType::fromType<float>()));
        QVERIFY_THROWS_EXCEPTION(Error, ConvertBagValue(infinity, QMetaType::fromType<int>()));
    }

    void memoryBagKeepsWriteOrderAndSkipsDefaults() {
        MemoryBag bag;
        bag.WriteProperty("B", 1, 0);
        // Value and default are both 0, so nothing is stored. The read of A further down therefore
        // returns its own fallback, 7.
        bag.WriteProperty("A", 0, 0);
        bag.WriteProperty("C", QStringLiteral("x"), QString());
        // Overwriting B keeps its place in front of C; the order follows the first write of a key
        // that is still stored.
        bag.WriteProperty("B", 2, 0);
        QCOMPARE(bag.keys(), QStringList({"B", "C"}));
        QCOMPARE(bag.ReadProperty("B", 0), QVariant(2));
        QCOMPARE(bag.ReadProperty("A", 7), QVariant(7));
        // Writing the default over a stored value removes the entry. Without that, the old 2 would
        // come back on the next read.
        bag.WriteProperty("B", 0, 0);
        QCOMPARE(bag.keys(), QStringList({"C"}));
        // The stored "x" does not convert to an int. The fallback 0 covers a missing key only, so
        // the read throws.
        QVERIFY_THROWS_EXCEPTION(Error, bag.ReadProperty("C", 0));
    }

    void iniBagWritesOneKeyALine() {
        QTemporaryDir dir;
        const QString path = dir.filePath("bag.ini");
        IniBag bag(path);
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QFont font(QStringLiteral("DejaVu Sans"), 14);
        font.setBold(true);
        bag.WriteProperty("LedOnColor", 65535u, 0x00FFFFu);
        // The second write replaces the first, so the file holds a single LedOnColor line with
        // 255.
        bag.WriteProperty("LedOnColor", 255u, 0x00FFFFu);
        bag.WriteProperty("BorderColor", 0x80000010u, 0x8000000Fu);
        bag.WriteProperty("Mode", 1, 2);
        bag.WriteProperty("Italic", true, false);
        bag.WriteProperty("Value", 3.14159f, 0.0f);
        // Floats are written with as few digits as read back to the same float: 3.14159 and 1e-07
        // below, not the longer digits they would show once widened to double.
        bag.WriteProperty("Tiny", 1e-7f, 0.0f);
        bag.WriteProperty("AlphaText", QStringLiteral("HELLO"), QStringLiteral("qelvora"));
        bag.WriteProperty("MousePointer", QVariant::fromValue(qint16(2)),
                          QVariant::fromValue(qint16(0)));
        bag.WriteProperty("Font0", font, QFont());
        bag.WriteProperty("BackPicture", picture, QImage());
        // Equal to its default, so no LedSize line is written and the read at the end gets 60 from
        // its fallback.
        bag.WriteProperty("LedSize", 60, 60);
        QVERIFY(bag.save());

        const QList<QByteArray> lines = ReadAll(path).split('\n');
        QCOMPARE(
            lines.mid(0, 10),
            QList<QByteArray>({"[NumberLED]", "LedOnColor=255", "BorderColor=2147483664", "Mode=1",
                               "Italic=true", "Value=3.14159", "Tiny=1e-07", "AlphaText=HELLO",
                               "MousePointer=2", "Font0=" + font.toString().toUtf8()}));
        QVERIFY(lines[10].startsWith("BackPicture=iVBOR"));

        IniBag again(path);
        QVERIFY(again.load());
        QCOMPARE(again.ReadProperty("Value", 0.0f), QVariant(3.14159f));
        QCOMPARE(again.ReadProperty("Tiny", 0.0f), QVariant(1e-7f));
        QCOMPARE(again.ReadProperty("Font0", QFont()).value<QFont>(), font);
        QCOMPARE(again.ReadProperty("BackPicture", QImage()).value<QImage>().pixelColor(2, 1),
                 QColor(Qt::red));
        QCOMPARE(again.ReadProperty("LedSize", 60), QVariant(60));
    }

    void iniBagReadsAHandWrittenSection() {
        QTemporaryDir dir;
        const QString path = dir.filePath("hand.ini");
        // Covers what a person may type: a comment line, a section name and keys in another case,
        // blanks around key and value, and quotes that keep the blanks inside them.
        WriteAll(path, "; my display\n[numberled]\n  mode = 1 \nItalic=TRUE\nLedOnColor=255\n"
                       "AlphaText=\"  padded \"\nCaptionText0=\n");
        IniBag bag(path);
        QVERIFY(bag.load());
        QCOMPARE(bag.ReadProperty("Mode", 2), QVariant(1));
        QCOMPARE(bag.ReadProperty("Italic", false), QVariant(true));
        QCOMPARE(bag.ReadProperty("LedOnColor", 0u), QVariant(255u));
        QCOMPARE(bag.ReadProperty("AlphaText", QString()), QVariant(QStringLiteral("  padded ")));
        // The key is present with nothing after the equals sign, so the empty text wins over the
        // fallback "x".
        QCOMPARE(bag.ReadProperty("CaptionText0", QStringLiteral("x")), QVariant(QString("")));
        // Keys come back in file order and as the file spells them, without the blanks, even
        // though lookups ignore case.
        QCOMPARE(bag.keys(),
                 QStringList({"mode", "Italic", "LedOnColor", "AlphaText", "CaptionText0"}));
    }

    // A stored empty text is a text, not a missing key.
    void iniBagReadsEmptyTexts_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("quoted") << QByteArray("AlphaText=\"\"");
        QTest::newRow("quoted with blanks") << QByteArray("AlphaText = \"\"  ");
        QTest::newRow("bare") << QByteArray("AlphaText=");
        QTest::newRow("blanks only") << QByteArray("AlphaText=   ");
    }
    void iniBagReadsEmptyTexts() {
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.ini");
        WriteAll(path, "[NumberLED]\n" + line + '\n');
        IniBag bag(path);
        QVERIFY(bag.load());
        // The fallback is not empty, so a bag that took the empty line for a missing key would
        // return it and fail below.
        const QVariant text = bag.ReadProperty("AlphaText", QStringLiteral("qelvora"));
        QCOMPARE(text.metaType(), QMetaType::fromType<QString>());
        QCOMPARE(text.toString(), QString(""));
        // QString treats a null and an empty string as equal, so the comparison above cannot tell
        // them apart; this line can.
        QVERIFY(!bag.text("AlphaText").isNull());
    }

    void iniBagStringsSurviveTheLine_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks at the ends") << " a b ";
        QTest::newRow("line breaks") << "one\ntwo\r\nthree";
        QTest::newRow("quotes") << "\"quoted\"";
        // This is a backslash followed by the letter n, not a line break. It must not come back as
        // one, although real line breaks in the row "line breaks" have to survive too.
        QTest::newRow("backslash in quotes") << " \\n ";
        QTest::newRow("equals sign") << "a=b";
    }
    void iniBagStringsSurviveTheLine() {
        QFETCH(QString, text);
        QTemporaryDir dir;
        IniBag bag(dir.filePath("s.ini"));
        bag.WriteProperty("AlphaText", text, QString());
        QVERIFY(bag.save());
        IniBag again(dir.filePath("s.ini"));
        QVERIFY(again.load());
        QCOMPARE(again.ReadProperty("AlphaText", QString()).toString(), text);
    }

    void iniBagKeepsTheRestOfTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("keep.ini");
        WriteAll(path, "[Setting]\r\nPort=4\r\n\r\n[NumberLED]\r\n; keep me\r\nMode=1\r\n"
                       "LedSize=30\r\n\r\n[Other]\r\nKey=\xe9\r\n");
        IniBag bag(path);
        QVERIFY(bag.load());
        // Replaces the line Mode=1 where it stands and takes over the new spelling, mode. LedSize
        // then equals its default and loses its line, and LedPosX is added after the section's
        // last entry, before the blank line that precedes [Other].
        bag.WriteProperty("mode", 0, 2);
        bag.WriteProperty("LedSize", 60, 60);
        bag.WriteProperty("LedPosX", 3, 10);
        QVERIFY(bag.save());
        // Comments, other sections and CRLF endings must be unchanged, and the added line gets
        // CRLF too. The byte E9 before a line end is not valid UTF-8, so decoding and re-encoding
        // the whole file as UTF-8 would damage it.
        QCOMPARE(ReadAll(path), QByteArray("[Setting]\r\nPort=4\r\n\r\n[NumberLED]\r\n; keep me\r\n"
                                           "mode=0\r\nLedPosX=3\r\n\r\n[Other]\r\nKey=\xe9\r\n"));
    }

    // Reads go through an index of the section made once per load; writes
    // that add, change and remove lines must keep it true, with other
    // sections around and a key written twice by hand.
    void iniBagReadsBackEveryWrite() {
        QTemporaryDir dir;
        const QString path = dir.filePath("index.ini");
        WriteAll(path, "[A]\nMode=7\n[NumberLED]\nMode=1\nmode=5\n\n[B]\nLedSize=9\n");
        IniBag bag(path);
        QVERIFY(bag.load());
        // Of two lines with the same key the first one counts, so this is 1 and not 5.
        QCOMPARE(bag.ReadProperty("MODE", 2), QVariant(1));
        // The LedSize=9 in [B] belongs to another section and must not be found, so the fallback
        // 60 is returned.
        QCOMPARE(bag.ReadProperty("LedSize", 60), QVariant(60));
        bag.WriteProperty("LedSize", 30, 60);
        bag.WriteProperty("LedPosX", 4, 10);
        QCOMPARE(bag.ReadProperty("LedSize", 60), QVariant(30));
        QCOMPARE(bag.ReadProperty("Mode", 2), QVariant(1));
        // Removing the first Mode uncovers the second.
        bag.WriteProperty("Mode", 2, 2);
        QCOMPARE(bag.ReadProperty("Mode", 2), QVariant(5));
        // The removal moved the lines below it up by one, so LedPosX is found only if the index
        // moved with them.
        QCOMPARE(bag.ReadProperty("LedPosX", 10), QVariant(4));
        bag.WriteProperty("ledsize", 31, 60);
        QCOMPARE(bag.ReadProperty("LedSize", 60), QVariant(31));
        // This line sits between mode=5 and LedPosX=4. Taking it out shifts the entries after it
        // once more, and the next insert must still land at the end of the section.
        bag.WriteProperty("LedSize", 60, 60);
        QCOMPARE(bag.ReadProperty("LedSize", 60), QVariant(60));
        bag.WriteProperty("HSpace", 3, 14);
        QCOMPARE(bag.keys(), QStringList({"mode", "LedPosX", "HSpace"}));
        QVERIFY(bag.save());
        QCOMPARE(ReadAll(path), QByteArray("[A]\nMode=7\n[NumberLED]\nmode=5\nLedPosX=4\n"
                                           "HSpace=3\n\n[B]\nLedSize=9\n"));
    }

    void memoryBagReadsBackEveryWrite() {
        MemoryBag bag;
        for (int i = 0; i < 5; ++i)
            bag.WriteProperty(QString("K%1").arg(i), i + 1, 0);
        // K1 is removed here and written again two lines later, so it moves to the end of the
        // order, while K3 is overwritten in place. The entries behind K1 shift, and the reads
        // below check that each key still leads to its own value.
        bag.WriteProperty("K1", 0, 0);
        bag.WriteProperty("K3", 40, 0);
        bag.WriteProperty("K1", 10, 0);
        QCOMPARE(bag.keys(), QStringList({"K0", "K2", "K3", "K4", "K1"}));
        const QList<int> expected{1, 10, 3, 40, 5};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(bag.ReadProperty(QString("K%1").arg(i), -1), QVariant(expected[i]));
        QVERIFY(!bag.contains("K5"));
    }

    void iniBagAddsItsSectionAtTheEnd() {
        QTemporaryDir dir;
        const QString path = dir.filePath("add.ini");
        WriteAll(path, "[Setting]\nPort=1\n");
        // The second argument names the section to use. The file has no [Clock] yet, so loading
        // succeeds with no entries, and saving appends the section after a blank line.
        IniBag bag(path, QStringLiteral("Clock"));
        QVERIFY(bag.load());
        bag.WriteProperty("Mode", 0, 2);
        QVERIFY(bag.save());
        QCOMPARE(ReadAll(path), QByteArray("[Setting]\nPort=1\n\n[Clock]\nMode=0\n"));
    }

    void iniBagReportsFilesItCannotUse() {
        QTemporaryDir dir;
        IniBag missing(dir.filePath("none.ini"));
        // A file that does not exist makes load return false without throwing, and the bag stays
        // usable: reads give their fallbacks.
        QVERIFY(!missing.load());
        QCOMPARE(missing.ReadProperty("Mode", 2), QVariant(2));
        IniBag unwritable(dir.filePath("no/such/folder/bag.ini"));
        unwritable.WriteProperty("Mode", 1, 2);
        // Saving does not create missing folders; it returns false and leaves the caller to report
        // it.
        QVERIFY(!unwritable.save());
    }
};

// QFont and its text form need a GUI application object, which QTEST_MAIN creates when Qt Gui or
// Widgets is linked. A main without GUI support would not be enough for the font cases.
QTEST_MAIN(TestBags)
#include "tst_bags.moc"
