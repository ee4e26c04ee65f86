/*
 * Checks the way from received bytes to channel values and column names. LineSplitter cuts blocks
 * into lines, ReadValue() and ChannelValue() turn text into numbers, and ChannelReader does the
 * same for many channels at once. ReadNumberLine() and AutoSetup work out channels from the lines
 * themselves, and HeaderBook keeps column names. Readout ties splitting, reading and history
 * together. Most tests are tables of cases; where a quicker way exists, random input with a fixed
 * seed is compared with the plain way.
 */
#include "readout/autosetup.h"
#include "readout/channelreader.h"
#include "readout/headerbook.h"
#include "readout/lineparse.h"
#include "readout/linesplitter.h"
#include "readout/readout.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

using namespace Tarvelink;

using Value = std::optional<double>;
// addColumn() and QFETCH carry values through Qt's meta-type system, so types used as table
// columns must be known to it.
Q_DECLARE_METATYPE(Value)
Q_DECLARE_METATYPE(FieldSeparator)

namespace {

const Value None = std::nullopt;

// Feeds the blocks in order and returns the lines oldest first, whichever way they were visited,
// so both ways can share one expected list.
QByteArrayList Split(LineSplitter &splitter, const QByteArrayList &blocks, bool newestFirst) {
    QByteArrayList lines;
    for (const QByteArray &block : blocks) {
        QByteArrayList these;
        const auto visit = [&](QByteArrayView line) {
            // The view may point into the block or into the splitter's own store, so the line is
            // copied before either changes.
            these << line.toByteArray();
            return true;
        };
        if (newestFirst) {
            splitter.FeedNewestFirst(block, visit);
            // Only the lines of one block come in reverse. After "ab", the block "c\nd\ne" is
            // visited as d, abc, and turning it round gives abc, d; the blocks themselves are
            // already in order.
            std::reverse(these.begin(), these.end());
        } else {
            splitter.Feed(block, visit);
        }
        lines << these;
    }
    return lines;
}

// Fields count from 1. The channel goes by field because its Key stays empty.
ChannelSpec ByField(int field, FieldSeparator separator = FieldSeparator::Comma) {
    ChannelSpec channel;
    channel.Field = field;
    channel.Separator = separator;
    return channel;
}

ChannelSpec ByKey(const QString &key) {
    ChannelSpec channel;
    channel.Key = key;
    return channel;
}

} // namespace

class TestLineParse : public QObject {
    Q_OBJECT
private slots:
    void readValue_data();
    void readValue();
    void readValueRoundsAsFromChars();
    void channelValue_data();
    void channelValue();
    void readerMatchesChannelValue();
    void numberLine_data();
    void numberLine();
    void lines_data();
    void lines();
    void longLineIsDroppedWithoutGrowing_data();
    void longLineIsDroppedWithoutGrowing();
    void autoSetup_data();
    void autoSetup();
    void unmatchedLinesKeepTheLastValue();
    void prefixesPickTheirSentences();
    void headersOfEveryShapeAreKept();
    void blocksKeepTheirNewestHeaders();
    void everyByteNamesAsReceivedNameHasIt();
    void headerFieldsNeedAName_data();
    void headerFieldsNeedAName();
};

void TestLineParse::readValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<Value>("expected");
    QTest::newRow("plain") << QByteArray("21.5") << false << Value(21.5);
    QTest::newRow("blanks and CR") << QByteArray(" \t-3\r") << false << Value(-3);
    QTest::newRow("plus") << QByteArray("+4") << false << Value(4);
    QTest::newRow("exponent") << QByteArray("1.5e3") << false << Value(1500);
    QTest::newRow("leading point") << QByteArray(".25") << false << Value(0.25);
    // The literal is in two parts because C is a hex digit and would otherwise be taken into the
    // \xB0 escape.
    QTest::newRow("unit") << QByteArray("21.5 \xB0"
                                        "C")
                          << false << Value(21.5);
    QTest::newRow("percent") << QByteArray("40%") << false << Value(40);
    QTest::newRow("decimal comma") << QByteArray("21,5") << true << Value(21.5);
    // The rest after a number may be a unit but not a comma with more digits: this must give
    // nothing, not 21.
    QTest::newRow("comma not a point here") << QByteArray("21,5") << false << None;
    // Even where the comma is the decimal sign, a second one leaves no single number to read.
    QTest::newRow("two commas") << QByteArray("1,2,3") << true << None;
    QTest::newRow("empty") << QByteArray("") << false << None;
    QTest::newRow("blank") << QByteArray("   ") << false << None;
    QTest::newRow("word") << QByteArray("temp") << false << None;
    // Must not be read as 0 with the unit x1F.
    QTest::newRow("hex") << QByteArray("0x1F") << false << None;
    QTest::newRow("time") << QByteArray("12:30") << false << None;
    QTest::newRow("two points") << QByteArray("1.2.3") << false << None;
    QTest::newRow("sign alone") << QByteArray("-") << false << None;
    QTest::newRow("plus minus") << QByteArray("+-1") << false << None;
    QTest::newRow("nan") << QByteArray("nan") << false << None;
    QTest::newRow("inf") << QByteArray("-inf") << false << None;
    // Too large for a double: no value, rather than infinity.
    QTest::newRow("out of range") << QByteArray("1e999") << false << None;
}

void TestLineParse::readValue() {
    QFETCH(QByteArray, text);
    QFETCH(bool, decimalComma);
    QFETCH(Value, expected);
    QCOMPARE(ReadValue(text, decimalComma), expected);
}

// Short decimals take a quicker road than from_chars; every double they
// give must be the very one from_chars gives, sign of zero included.
void TestLineParse::readValueRoundsAsFromChars() {
    // Hand-picked edges: signed zeros, a point at either end, exponents, and 9007199254740993,
    // which is 2^53 + 1 and no double, so it has to round to 9007199254740992.
    QByteArrayList texts{"0.1",
                         "-0",
                         "-0.000",
                         "5.",
                         "-.5",
                         "0.3",
                         "2.675",
                         "1e5",
                         "1.5E-3",
                         "999999999999999",
                         "9007199254740993",
                         "0.000000000000001",
                         "12345678.12345678"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator generator(26);
    for (int i = 0; i < 100'000; ++i) {
        QByteArray text = generator.bounded(4) == 0 ? "-" : "";
        // One to 17 digits, which goes past the 15 that a double is sure to hold, so texts on both
        // sides of that limit are tried.
        const int digits = 1 + int(generator.bounded(17));
        // May lie past the last digit, which gives a whole number. With 3 digits the values 0 to 4
        // give .123, 1.23, 12.3 and twice 123.
        const int point = int(generator.bounded(digits + 2));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += char('0' + generator.bounded(10));
        }
        texts << text;
    }
    for (const QByteArray &text : texts) {
        double expected = 0;
        const auto read =
            std::from_chars(text.cbegin(), text.cend(), expected, std::chars_format::general);
        // from_chars must have used the whole text, or the comparison would be with a shorter
        // number.
        QCOMPARE(read.ptr, text.cend());
        const Value value = ReadValue(text);
        QVERIFY2(value, text.constData());
        // The bits are compared because == takes -0.0 and 0.0 for equal.
        QVERIFY2(std::bit_cast<quint64>(*value) == std::bit_cast<quint64>(expected),
                 text.constData());
    }
}

void TestLineParse::channelValue_data() {
    QTest::addColumn<ChannelSpec>("channel");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Value>("expected");
    const auto semicolon = FieldSeparator::Semicolon;
    const auto spaces = FieldSeparator::Spaces;
    QTest::newRow("first field") << ByField(1) << QByteArray("1.5,2,3") << Value(1.5);
    QTest::newRow("last field") << ByField(3) << QByteArray("1.5,2,3") << Value(3);
    QTest::newRow("field beyond the line") << ByField(4) << QByteArray("1.5,2,3") << None;
    // An empty field still counts, so field 2 is empty here and does not slide on to the 3.
    QTest::newRow("empty field") << ByField(2) << QByteArray("1,,3") << None;
    QTest::newRow("bad field") << ByField(2) << QByteArray("1,x,3") << None;
    QTest::newRow("blanks around a field") << ByField(2) << QByteArray("1, 2 ,3") << Value(2);
    // With semicolons between fields the comma is free to be the decimal sign, so field 2 reads as
    // 2.25.
    QTest::newRow("semicolon, decimal comma")
        << ByField(2, semicolon) << QByteArray("1,5;2,25") << Value(2.25);
    QTest::newRow("tab") << ByField(2, FieldSeparator::Tab) << QByteArray("1\t-7\t3") << Value(-7);
    // A run of blanks, tabs included, is one separator, and blanks at the start make no empty
    // field.
    QTest::newRow("run of spaces")
        << ByField(3, spaces) << QByteArray("  1   2 \t 3  ") << Value(3);
    QTest::newRow("spaces, first") << ByField(1, spaces) << QByteArray("   8 9") << Value(8);
    QTest::newRow("key =") << ByKey("temp") << QByteArray("temp=21.5,hum=40") << Value(21.5);
    QTest::newRow("key : later") << ByKey("hum") << QByteArray("temp=21.5, hum: 40%") << Value(40);
    QTest::newRow("key with blanks") << ByKey("t") << QByteArray("x=1 t = -2.5 C") << Value(-2.5);
    // The key must begin a word: the temp inside airtemp is passed over, and the search goes on to
    // the 4.
    QTest::newRow("key is no word's tail")
        << ByKey("temp") << QByteArray("airtemp=3 temp=4") << Value(4);
    QTest::newRow("key without sign") << ByKey("temp") << QByteArray("temp 21") << None;
    // A match whose value can't be read does not end the search.
    QTest::newRow("key with a bad value then a good one")
        << ByKey("v") << QByteArray("v=abc;v=7") << Value(7);
    QTest::newRow("key missing") << ByKey("p") << QByteArray("temp=21.5") << None;
    // Scale comes first, then offset: 100 * 0.5 - 10 is 40, while the other order would give 45.
    ChannelSpec scaled = ByField(2);
    scaled.Scale = 0.5;
    scaled.Offset = -10;
    QTest::newRow("scale and offset") << scaled << QByteArray("0,100") << Value(40);
    ChannelSpec keyScaled = ByKey("mV");
    keyScaled.Scale = 0.001;
    QTest::newRow("key scaled") << keyScaled << QByteArray("mV=2500") << Value(2.5);
    // The sentence name is field 1, so the satellite count 08 is field 8. In the $GPGSV line
    // below, field 8 is 46, which would be read if the prefix did not rule that line out.
    ChannelSpec gga = ByField(8);
    gga.Prefix = QStringLiteral("$GPGGA");
    QTest::newRow("prefix keeps the sentence's numbering")
        << gga << QByteArray("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9") << Value(8);
    QTest::newRow("prefix of another sentence")
        << gga << QByteArray("$GPGSV,2,1,08,01,40,083,46,02,17,308,41") << None;
    // A prefix counts only at the very start of the line.
    QTest::newRow("prefix later in the line")
        << gga << QByteArray("x$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9") << None;
    // Field 1 of the line is "T:21.5", which is no number by itself; the prefix has to be taken
    // off before reading.
    ChannelSpec tee = ByField(1);
    tee.Prefix = QStringLiteral("T:");
    QTest::newRow("the number after a prefix is field 1")
        << tee << QByteArray("T:21.5") << Value(21.5);
    QTest::newRow("a prefix is case sensitive") << tee << QByteArray("t:21.5") << None;
    ChannelSpec keyed = ByKey("alt");
    keyed.Prefix = QStringLiteral("B ");
    QTest::newRow("prefix and key") << keyed << QByteArray("B alt=12.5") << Value(12.5);
}

void TestLineParse::channelValue() {
    QFETCH(ChannelSpec, channel);
    QFETCH(QByteArray, line);
    QFETCH(Value, expected);
    const Value value = ChannelValue(channel, line);
    QCOMPARE(value.has_value(), expected.has_value());
    // QCOMPARE on plain doubles allows a tiny relative difference, so a scaled value such as 2500
    // * 0.001 need not match to the last bit.
    if (expected)
        QCOMPARE(*value, *expected);
}

// The reader walks a line once for all channels and reads each number as
// its field's cut is found; on lines of numbers, blanks, signs, exponents,
// decimal commas and units it must give what each channel reads alone.
void TestLineParse::readerMatchesChannelValue() {
    ChannelList channels;
    // Each separator gets field 0, which no column has, field 2 twice for two channels on one
    // column, and a gap at 3.
    for (FieldSeparator separator : {FieldSeparator::Comma, FieldSeparator::Semicolon,
                                     FieldSeparator::Tab, FieldSeparator::Spaces})
        for (int field : {0, 1, 2, 2, 4})
            channels.push_back(ByField(field, separator));
    ChannelSpec prefixed = ByField(2);
    prefixed.Prefix = QStringLiteral("$A");
    // Even a 2 scaled by 1e308 passes the largest double, about 1.8e308, so both ways must treat
    // an overflow alike.
    prefixed.Scale = 1e308;
    channels.push_back(prefixed);
    channels.push_back(ByKey("t"));
    const ChannelReader reader(channels);
    // One vector serves all lines, so Read() must also set a channel to none when this line has
    // nothing for it; a value left from the line before would fail the comparison.
    std::vector<Value> values(channels.size());
    // Separators and blanks are in twice to make fields frequent, and $, A, t and = let the prefix
    // and the key turn up by chance.
    const char alphabet[] = "0123456789.-+eE,,;;\t\t  \rx$At=";
    QRandomGenerator generator(26);
    for (int i = 0; i < 20'000; ++i) {
        QByteArray line;
        const int length = int(generator.bounded(24));
        // One is taken off because sizeof counts the closing NUL. Lengths run from 0 to 23, so
        // empty lines occur too.
        for (int c = 0; c < length; ++c)
            line += alphabet[generator.bounded(int(sizeof alphabet) - 1)];
        reader.Read(line, values);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const Value expected = ChannelValue(channels[c], line);
            // Exact comparison, unlike in channelValue(): both ways must give the same double. The
            // failing line is shown percent-encoded, since it may hold tabs and CRs.
            QVERIFY2(values[c] == expected,
                     qPrintable(QStringLiteral("channel %1 of \"%2\"")
                                    .arg(c)
                                    .arg(QString::fromLatin1(line.toPercentEncoding()))));
        }
    }
}

void TestLineParse::numberLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<FieldSeparator>("separator");
    QTest::addColumn<int>("fields");
    QTest::newRow("csv") << QByteArray("1,2.5,-3") << true << FieldSeparator::Comma << 3;
    QTest::newRow("csv with blanks") << QByteArray("1, 2, 3") << true << FieldSeparator::Comma << 3;
    // By commas this would fall into 21, "5;40" and 2, and the middle is no number; by semicolons
    // both fields are numbers with a decimal comma.
    QTest::newRow("semicolon, decimal comma")
        << QByteArray("21,5;40,2") << true << FieldSeparator::Semicolon << 2;
    QTest::newRow("tab") << QByteArray("1\t2") << true << FieldSeparator::Tab << 2;
    QTest::newRow("spaces") << QByteArray(" 1  2   3 ") << true << FieldSeparator::Spaces << 3;
    // A lone number has no separator to go by and is reported as comma with one field.
    QTest::newRow("one number") << QByteArray("42") << true << FieldSeparator::Comma << 1;
    QTest::newRow("header") << QByteArray("a,b,c") << false << FieldSeparator::Comma << 0;
    // One field that is no number is enough to reject the line.
    QTest::newRow("mixed") << QByteArray("1,b,3") << false << FieldSeparator::Comma << 0;
    QTest::newRow("empty") << QByteArray("") << false << FieldSeparator::Comma << 0;
    QTest::newRow("key line") << QByteArray("t=1,h=2") << false << FieldSeparator::Comma << 0;
}

void TestLineParse::numberLine() {
    QFETCH(QByteArray, line);
    QFETCH(bool, numbers);
    QFETCH(FieldSeparator, separator);
    QFETCH(int, fields);
    const std::optional<NumberLine> found = ReadNumberLine(line);
    QCOMPARE(found.has_value(), numbers);
    if (numbers)
        QCOMPARE(*found, (NumberLine{separator, fields}));
}

void TestLineParse::lines_data() {
    QTest::addColumn<QByteArrayList>("blocks");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::newRow("one block") << QByteArrayList{"a\nb\n"} << QByteArrayList{"a", "b"};
    // The CR may stand at the end of a line or, after LF CR, at the start of the next; neither
    // belongs to the text.
    QTest::newRow("CR LF and LF CR")
        << QByteArrayList{"a\r\nb\n\rc\n"} << QByteArrayList{"a", "b", "c"};
    // b is held back, since its LF may still come with a later block.
    QTest::newRow("unfinished line waits") << QByteArrayList{"a\nb"} << QByteArrayList{"a"};
    QTest::newRow("line across reads")
        << QByteArrayList{"1,2", ",3", "\n4", ",5\n"} << QByteArrayList{"1,2,3", "4,5"};
    QTest::newRow("a byte a read")
        << QByteArrayList{"x", "=", "1", "\r", "\n"} << QByteArrayList{"x=1"};
    // Empty lines are reported as lines and not skipped.
    QTest::newRow("empty lines") << QByteArrayList{"\n\r\n"} << QByteArrayList{"", ""};
    QTest::newRow("tail then lines")
        << QByteArrayList{"ab", "c\nd\ne"} << QByteArrayList{"abc", "d"};
}

void TestLineParse::lines() {
    QFETCH(QByteArrayList, blocks);
    QFETCH(QByteArrayList, expected);
    for (bool newestFirst : {false, true}) {
        // A splitter for each direction, since one keeps the unfinished tail of what it was fed.
        LineSplitter splitter;
        QCOMPARE(Split(splitter, blocks, newestFirst), expected);
    }
}

void TestLineParse::longLineIsDroppedWithoutGrowing_data() {
    QTest::addColumn<int>("chunk");
    // In small reads the line passes the limit bit by bit over 308 blocks; in one read it is too
    // long from the start.
    QTest::newRow("in small reads") << 1000;
    QTest::newRow("in one read") << 300 * 1024;
}

void TestLineParse::longLineIsDroppedWithoutGrowing() {
    QFETCH(int, chunk);
    // A line of exactly MaxLine bytes is still delivered.
    const QByteArray exact = QByteArray(LineSplitter::MaxLine, '7');
    const QByteArray tooLong(300 * 1024, '9');
    for (bool newestFirst : {false, true}) {
        LineSplitter splitter;
        QByteArrayList blocks{"1,2\n"};
        for (qsizetype i = 0; i < tooLong.size(); i += chunk)
            blocks << tooLong.mid(i, chunk);
        // The LF that ends the overlong line comes together with good lines. Dropping must stop
        // right there, so that "3,4" and the line of full length survive.
        blocks << QByteArray("\n3,4\n") + exact + "\n";
        qsizetype mostKept = 0;
        QByteArrayList lines;
        for (const QByteArray &block : blocks) {
            lines << Split(splitter, {block}, newestFirst);
            // Measured after each block, so the store is also seen in the middle of the overlong
            // line, when it would have grown.
            mostKept = qMax(mostKept, splitter.capacity());
        }
        QCOMPARE(lines, (QByteArrayList{"1,2", "3,4", exact}));
        QVERIFY2(mostKept <= 2 * LineSplitter::MaxLine, QByteArray::number(mostKept));
    }
}

void TestLineParse::autoSetup_data() {
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<FieldSeparator>("separator");
    QTest::addColumn<QList<int>>("decimals");
    // Two lines of numbers settle the setup, and the digits after each column's point give its
    // decimals: 21.50 gives 2, 40 gives 0, 1013.2 gives 1.
    QTest::newRow("header then numbers")
        << QByteArrayList{"temp,hum,pres", "21.50,40,1013.2", "21.52,41,1013.3"}
        << QStringList{"temp", "hum", "pres"} << FieldSeparator::Comma << QList<int>{2, 0, 1};
    QTest::newRow("no header") << QByteArrayList{"1 2", "3 4"} << QStringList{"Field 1", "Field 2"}
                               << FieldSeparator::Spaces << QList<int>{0, 0};
    // The lone 5 is the end of a line whose start was missed. It has one field, so it neither
    // counts towards the two matching lines nor displaces the header a;b.
    QTest::newRow("cut-off first line does not count")
        << QByteArrayList{"a;b", "5", "1,5;2", "1,5;2"} << QStringList{"a", "b"}
        << FieldSeparator::Semicolon << QList<int>{1, 0};
    // Cut at semicolons this header would have two fields as well; the comma of the number lines
    // decides. CR, ESC and the byte 81 are dropped from the names, while the printable rest stays.
    QTest::newRow("names carry no control characters")
        << QByteArrayList{"temp\r[Setting]\rPort=9\r;x,\x1B[1mhum\x81", "1,2", "1,2"}
        << QStringList{"temp[Setting]Port=9;x", "[1mhum"} << FieldSeparator::Comma
        << QList<int>{0, 0};
    // Three names can't be matched to two columns, so the channels get numbered names.
    QTest::newRow("header of another width is no header")
        << QByteArrayList{"x,y,z", "1,2", "1,2"} << QStringList{"Field 1", "Field 2"}
        << FieldSeparator::Comma << QList<int>{0, 0};
    // The number lines must follow each other directly; after "boot" the count starts anew, so one
    // line is not enough.
    QTest::newRow("text between breaks the run")
        << QByteArrayList{"1,2", "boot", "1,2"} << QStringList{} << FieldSeparator::Comma
        << QList<int>{};
    QTest::newRow("widths must agree")
        << QByteArrayList{"1,2", "1,2,3"} << QStringList{} << FieldSeparator::Comma << QList<int>{};
}

void TestLineParse::autoSetup() {
    QFETCH(QByteArrayList, lines);
    QFETCH(QStringList, names);
    QFETCH(FieldSeparator, separator);
    QFETCH(QList<int>, decimals);
    AutoSetup setup;
    std::optional<ChannelList> channels;
    for (const QByteArray &line : lines) {
        // Checked before each line, so the channels must come with the last line of the row and
        // not earlier.
        QVERIFY(!channels);
        channels = setup.Take(line);
    }
    // An empty list of names marks the rows where no setup may be found.
    QCOMPARE(channels.has_value(), !names.isEmpty());
    if (!channels)
        return;
    QCOMPARE(int(channels->size()), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const ChannelSpec &c = (*channels)[i];
        QCOMPARE(c.Name, names[i]);
        QCOMPARE(c.Field, i + 1);
        QCOMPARE(c.Separator, separator);
        QCOMPARE(c.Decimals, decimals[i]);
        QVERIFY(c.Key.isEmpty());
    }
}

// Channels by key on lines of their own, and lines of other talk between
// them: each channel keeps its newest value, however the reads fall.
void TestLineParse::unmatchedLinesKeepTheLastValue() {
    Readout readout({ByKey("t"), ByKey("h"), ByField(2)});
    readout.TakeBlock("t=1\nh=5\nt=2\n");
    QCOMPARE(readout.values(), (std::vector<Value>{2, 5, None}));
    readout.TakeBlock("booting...\n");
    QCOMPARE(readout.values(), (std::vector<Value>{2, 5, None}));
    // "x,7" is complete and sets field 2. The h waits, and even "h=6" with its CR is no line yet,
    // so h stays 5 until the LF below makes it 6.
    readout.TakeBlock("x,7\nh");
    readout.TakeBlock("=6\r");
    QCOMPARE(readout.values(), (std::vector<Value>{2, 5, 7}));
    readout.TakeBlock("\n");
    QCOMPARE(readout.values(), (std::vector<Value>{2, 6, 7}));
}

// An NMEA receiver: field 7 of GGA (satellites) and of RMC (speed) are
// different things; without prefixes one channel saw both, a saw-tooth.
void TestLineParse::prefixesPickTheirSentences() {
    // Field 8 here is field 7 of the standard's count, because the sentence name is field 1.
    ChannelSpec satellites = ByField(8);
    satellites.Prefix = QStringLiteral("$GPGGA");
    ChannelSpec speed = ByField(8);
    speed.Prefix = QStringLiteral("$GPRMC");
    Readout readout({satellites, speed});
    qint64 clock = 1000;
    // The test moves the time itself, 1000 for each block, so the rows get different times without
    // waiting.
    readout.setClock([&] { return clock; });
    const QByteArray sentences =
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
        "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n"
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    for (int i = 0; i < 3; ++i) {
        clock += 1000;
        readout.TakeBlock(sentences);
    }
    QCOMPARE(readout.values(), (std::vector<Value>{8, 22.4}));
    // A row a sentence: each channel fed by its own only.
    std::vector<ValueRow> rows;
    readout.history().ForEachRow([&](const ValueRow &row) { rows.push_back(row); });
    // Three blocks with two matching sentences each. $GPGSA feeds neither channel and adds no row.
    QCOMPARE(int(rows.size()), 6);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // NaN marks a channel that got nothing in a row. GGA comes first in each block, so
        // satellites have the even rows and speed the odd ones.
        QCOMPARE(std::isnan(rows[i].values[0]), i % 2 == 1);
        QCOMPARE(std::isnan(rows[i].values[1]), i % 2 == 0);
    }
    // Counts the rows in which the channel has a value, not all six.
    QCOMPARE(readout.history().points(0), 3);
}

// The last header of each separator and field count; numbers, mixed lines
// and control characters make none.
void TestLineParse::headersOfEveryShapeAreKept() {
    HeaderBook book;
    for (const QByteArray &line : {QByteArray("temp,hum"), QByteArray("a;b;c"), QByteArray("x,y"),
                                   QByteArray("1,2"), QByteArray("$GPGGA,123519,4807.038"),
                                   QByteArray("volt"), QByteArray("t\r[Setting]\x01,hum\x7f")})
        book.Take(line);
    // Three of the lines have two names by comma; the last one wins, with CR, 01 and 7F taken out
    // of its names.
    QCOMPARE(book.Names({FieldSeparator::Comma, 2}), (QStringList{"t[Setting]", "hum"}));
    QCOMPARE(book.Names({FieldSeparator::Semicolon, 3}), (QStringList{"a", "b", "c"}));
    QCOMPARE(book.Names({FieldSeparator::Comma, 1}), QStringList{"volt"});
    // The only line with three comma fields begins like a header but also holds numbers.
    QVERIFY(!book.Names({FieldSeparator::Comma, 3}));
    // However much text comes, the book stays within its shapes.
    for (int i = 0; i < 10'000; ++i)
        book.Take(QByteArray("n,").repeated(i % 40) + "n");
    // The lines have 1 to 40 names, over and over. A later header replaces the one of its shape,
    // so the size is bound by four separators times MaxFields, however many lines come.
    QVERIFY(book.size() <= 4 * HeaderBook::MaxFields);
}

// However the reads cut the lines, the newest header of each shape wins;
// what a cleared book had of an unfinished line is gone.
void TestLineParse::blocksKeepTheirNewestHeaders() {
    HeaderBook book;
    // The unfinished "te" joins "mp,pres" from the next block to make temp,pres. That is the
    // newest header of two names, ahead of temp,hum and old,x.
    book.TakeBlock("temp,hum\r\nold,x\na;b;c\nte");
    book.TakeBlock("mp,pres\n1,2\n");
    QCOMPARE(book.Names({FieldSeparator::Comma, 2}), (QStringList{"temp", "pres"}));
    QCOMPARE(book.Names({FieldSeparator::Semicolon, 3}), (QStringList{"a", "b", "c"}));
    book.TakeBlock("volt\nx,y,z\nampere\n");
    QCOMPARE(book.Names({FieldSeparator::Comma, 1}), QStringList{"ampere"});
    book.TakeBlock("ab,");
    // Must drop the waiting "ab," too, or the next block would complete it to the header ab,cd.
    book.Clear();
    book.TakeBlock("cd\n");
    // A single name is kept once, under comma, though it would be one field by any separator.
    QCOMPARE(book.size(), std::size_t(1));
    QCOMPARE(book.Names({FieldSeparator::Comma, 1}), QStringList{"cd"});
}

// "a," and one byte is a header of two names where the byte is a name that
// is no number: ReceivedName() keeps something of it, it is no digit, and
// no comma cuts an empty field.
void TestLineParse::everyByteNamesAsReceivedNameHasIt() {
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        // ReceivedName() is the measure, so HeaderFieldCounts() has to agree with it on what a
        // name is for each of the 256 bytes.
        const bool name = !ReceivedName(QByteArrayView(&byte, 1)).isEmpty() &&
                          !(b >= '0' && b <= '9') && b != ',';
        const QByteArray line = QByteArray("a,") + byte;
        // Fails both ways: when a naming byte does not give two fields, and when one that names
        // nothing does.
        if ((HeaderFieldCounts(line)[int(FieldSeparator::Comma)] == 2) != name)
            QFAIL(qPrintable(QStringLiteral("byte 0x%1").arg(b, 2, 16, QLatin1Char('0'))));
    }
}

// A field of only blanks and controls names nothing, whichever of them it
// holds: Windows-1252's undefined bytes are controls, its 0x85 an ellipsis.
void TestLineParse::headerFieldsNeedAName_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("names");
    // One nameless field spoils the whole line; it is not kept with a gap in the middle.
    QTest::newRow("blanks") << QByteArray("a, \t,b") << QStringList();
    QTest::newRow("no-break space") << QByteArray("a,\xA0,b") << QStringList();
    QTest::newRow("C0 and DEL") << QByteArray("a,\x01\x7f,b") << QStringList();
    QTest::newRow("undefined high bytes")
        << QByteArray("a,\x81\x8d\x8f\x90\x9d,b") << QStringList();
    QTest::newRow("ellipsis") << QByteArray("a,\x85,b")
                              << QStringList{"a", QString(QChar(0x2026)), "b"};
    // Blanks, the no-break space and controls are removed around a name, which leaves x.
    QTest::newRow("blanks around") << QByteArray("a,\xA0 x\x01 ,b") << QStringList{"a", "x", "b"};
}

void TestLineParse::headerFieldsNeedAName() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, names);
    HeaderBook book;
    book.Take(line);
    const std::optional<QStringList> kept = book.Names({FieldSeparator::Comma, 3});
    // A shape with no header gives no list, which value_or() turns into the empty list of the rows
    // that expect none.
    QCOMPARE(kept.value_or(QStringList()), names);
}

QTEST_GUILESS_MAIN(TestLineParse)
#include "tst_lineparse.moc"
