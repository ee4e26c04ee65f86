/*
 * Checks that the examples in the documentation and help pages work when a user copies them. The
 * helpers cut an example out of Markdown or HTML, and the tests save it to a temporary file and
 * read it back with the program's own readers. Expected values are written out here or taken from
 * the code's defaults, so a change to an example or to a default must be matched on the other
 * side.
 */
#include "ledcontrol/inibag.h"
#include "ledcontrol/numberled.h"
#include "platform/core/errors.h"
#include "platform/core/portmap.h"
#include "readout/readoutsettings.h"
#include "terminal/macros.h"
#include "terminal/portlist.h"
#include "terminal/sendhistory.h"
#include "terminal/terminaloptions.h"
#include "terminalrig.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace Tarvelink;

namespace {

QString ReadSource(const QString &relative) {
    // SOURCE_DIR is a string literal set by the build, joined to the slash at compile time. A file
    // that cannot be opened yields an empty string, which the callers' checks then reject.
    QFile file(QStringLiteral(SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The indented block of a Markdown file whose first line is firstLine,
// without its indent.
QString IndentedBlock(const QString &markdown, const QString &firstLine) {
    const QStringList lines = markdown.split('\n');
    QStringList block;
    for (const QString &line : lines) {
        // Skips everything up to the exact first line. From then on block is not empty, and this
        // test no longer applies.
        if (block.isEmpty() && line != QStringLiteral("    ") + firstLine)
            continue;
        // Blank lines carry no indent but belong to the block, so only a non-empty line without
        // the indent ends it. Blank lines before that end are kept, which gives the text a closing
        // line break.
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("    ")))
            break;
        block << line.mid(4);
    }
    return block.join('\n');
}

// Every <pre> block of an HTML page, in order.
QStringList PreBlocks(const QString &html) {
    QStringList blocks;
    // The lazy match stops at the nearest closing tag, so two blocks are not taken as one, and the
    // dot must match line breaks because a block spans lines. HTML entities stay undecoded.
    static const QRegularExpression pre(QStringLiteral("<pre>(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = pre.globalMatch(html); it.hasNext();)
        blocks << it.next().captured(1);
    return blocks;
}

// The text saved as a settings file in dir, as a user saves an example.
QString SaveExample(const QTemporaryDir &dir, const QString &text) {
    // The name is fixed, so a second example saved in the same dir replaces the first.
    const QString path = dir.filePath(QStringLiteral("example.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

} // namespace

class TestDocs : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs this slot with the one of the same name without _data and runs that once for
    // each row.
    void settingsExamplesWorkWhenCopied_data();
    void settingsExamplesWorkWhenCopied();
    void helpNamesEveryDeviceForm();
    void readmeExampleHoldsEverySection();
    void helpReadoutExampleReadsAsShown();
    void readmeBagRendersANumber();
};

void TestDocs::settingsExamplesWorkWhenCopied_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("settings page") << IndentedBlock(ReadSource("docs/settings.md"), "[Setting]");
    // The help page spreads the file over several blocks, so they are joined into one text before
    // the test sees it.
    QTest::newRow("help page") << PreBlocks(ReadSource("resources/help/settings.html")).join('\n');
    QTest::newRow("default settings file") << ReadSource("resources/tarvelink.ini");
}

// Copied into the settings file, each example opens its loopback port with
// the values it shows, and each [Ports] value is a device form as it stands.
void TestDocs::settingsExamplesWorkWhenCopied() {
    QFETCH(QString, text);
    QVERIFY(text.startsWith(QStringLiteral("[Setting]\n")));
    QVERIFY(text.contains(QStringLiteral("\n[Ports]\n")));
    // The example is written whole in place of the rig's writeIni, so its own [Ports] section
    // decides the device, not the rig's pty.
    TerminalRig rig;
    QFile ini(rig.iniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text.toUtf8());
    ini.close();
    Terminal &t = rig.make();
    QVERIFY(t.Form_Load());
    // Form_Load can succeed and still have shown a message, so the recorded boxes must be empty
    // too.
    QVERIFY(rig.dialogs.boxes.empty());
    QCOMPARE(t.Settings().Port, 1);
    QCOMPARE(t.Settings().BordRate, QStringLiteral("9600,n,8,1"));
    QCOMPARE(t.Settings().SendStr, QStringLiteral("48,65,6C,6C,6F"));
    QCOMPARE(t.Settings().AutoClear, 1);
    QCOMPARE(t.Settings().ClearLines, 1000);
    QCOMPARE(t.Settings().LineBytes, 16);
    QVERIFY(t.Comm().portOpen());
    const QList<PortMapEntry> map = ReadPortMap(rig.iniPath());
    QVERIFY(map.size() >= 3);
    QCOMPARE(map.front().device, QStringLiteral("loop://"));
    for (const PortMapEntry &entry : map) {
        // ParseDeviceSpec reports a malformed device by throwing; catching it lets the failure
        // name the entry.
        try {
            ParseDeviceSpec(entry.device);
        } catch (const Error &) {
            QFAIL(qPrintable(entry.device));
        }
    }
    // The loopback returns what is sent, so the SendStr bytes 48,65,6C,6C,6F (Hello) must appear
    // in the log as received. They come back through the event loop, hence the retrying check.
    t.SendOnce();
    QTRY_VERIFY(rig.logLines().contains("Received: 48 65 6C 6C 6F"));
}

void TestDocs::helpNamesEveryDeviceForm() {
    const QString page = ReadSource("resources/help/settings.html");
    const QStringList pre = PreBlocks(page);
    const auto ports = std::find_if(pre.begin(), pre.end(), [](const QString &block) {
        return block.startsWith(QStringLiteral("[Ports]"));
    });
    QVERIFY(ports != pre.end());
    QSet<DeviceSpec::Kind> kinds;
    // mid(1) drops the [Ports] header. section from field 1 on keeps everything after the first
    // equals sign, so a device that contains one stays whole.
    for (const QString &line : ports->split('\n').mid(1))
        kinds.insert(ParseDeviceSpec(line.section('=', 1)).kind);
    // Compared as sets, so a kind may appear twice, but a missing one fails.
    QCOMPARE(kinds, (QSet<DeviceSpec::Kind>{DeviceSpec::Kind::Path, DeviceSpec::Kind::Loop,
                                            DeviceSpec::Kind::Socket, DeviceSpec::Kind::Rfc2217}));
    for (const char *form : {"<code>loop://</code>", "<code>socket://HOST:PORT</code>",
                             "<code>rfc2217://HOST:PORT</code>"})
        QVERIFY2(page.contains(QString::fromLatin1(form)), form);
}

// The settings page's whole file shows every [Tools] key at its default, and the
// sections of the Tools and Readout windows read back as they stand.
void TestDocs::readmeExampleHoldsEverySection() {
    const QString text = IndentedBlock(ReadSource("docs/settings.md"), "[Setting]");
    QTemporaryDir dir;
    const QString path = SaveExample(dir, text);
    // The defaults come from the code itself, so an option added there fails this test until the
    // page shows it.
    const ProfileSection defaults = TerminalOptionsSection(TerminalOptions{});
    for (const auto &[key, value] : defaults.keys)
        QVERIFY2(
            text.contains(QLatin1Char('\n') + key + QLatin1Char('=') + value + QLatin1Char('\n')),
            qPrintable(key));
    // Reading the example back must give the same keys, which also catches a default the reader
    // does not accept.
    QCOMPARE(TerminalOptionsSection(ReadTerminalOptions(path)).keys, defaults.keys);

    QCOMPARE(ReadHistory(path), (QStringList{QStringLiteral("AT"), QStringLiteral("AT+GMR")}));
    const MacroSet macros = ReadMacros(path);
    // The array counts from 0. Macros 1 and 7 are expected under their default names, the last one
    // with no text at all.
    QCOMPARE(macros[0], (Macro{QStringLiteral("Reset"), QStringLiteral("ATZ")}));
    QCOMPARE(macros[1], (Macro{DefaultMacroName(1), QStringLiteral("AT")}));
    QCOMPARE(macros[7], (Macro{DefaultMacroName(7), QString()}));

    const ReadoutSettings readout = ReadReadoutSettings(path);
    QCOMPARE(readout.Geometry, QRect(700, 100, 760, 560));
    QCOMPARE(readout.Span, ChartSpan::TenSeconds);
    QCOMPARE(readout.AlarmColor, WinColor(255));
    QCOMPARE(readout.Channels.size(), size_t(1));
    const ChannelSpec &channel = readout.Channels.front();
    QCOMPARE(channel.Name, QStringLiteral("Temperature"));
    QCOMPARE(channel.Field, 1);
    QVERIFY(channel.Key.isEmpty());
    // A limit the example leaves out must read as absent, not as zero, which would be a real
    // limit.
    QCOMPARE(channel.Low, std::nullopt);
    QCOMPARE(channel.High, std::optional<double>(30));
    QCOMPARE(channel.OnColor, std::nullopt);
}

// Each value of the help's [Readout] example is read as its comment says:
// a comment after a value would make the value unreadable.
void TestDocs::helpReadoutExampleReadsAsShown() {
    const QStringList pre = PreBlocks(ReadSource("resources/help/readout.html"));
    const auto section = std::find_if(pre.begin(), pre.end(), [](const QString &block) {
        return block.startsWith(QStringLiteral("[Readout]\n"));
    });
    // Must come before section is dereferenced below; a failed check returns from the test.
    QVERIFY(section != pre.end());
    QTemporaryDir dir;
    const ReadoutSettings s = ReadReadoutSettings(SaveExample(dir, *section));
    QCOMPARE(s.Geometry, QRect(100, 80, 760, 560));
    QCOMPARE(s.Span, ChartSpan::TenSeconds);
    QCOMPARE(s.AlarmColor, WinColor(255));
    QCOMPARE(s.Channels.size(), size_t(2));
    // The two channels show both ways to find a value: the first by its separator, the second by
    // the key hum.
    QCOMPARE(s.Channels[0].Separator, FieldSeparator::Comma);
    QCOMPARE(s.Channels[0].High, std::optional<double>(30));
    QCOMPARE(s.Channels[0].Low, std::nullopt);
    QCOMPARE(s.Channels[1].Key, QStringLiteral("hum"));
    QCOMPARE(s.Channels[1].Unit, QStringLiteral("%"));
    QCOMPARE(s.Channels[1].Decimals, 1);
    QCOMPARE(s.Channels[1].Low, std::optional<double>(20));
    QCOMPARE(s.Channels[1].High, std::optional<double>(80));
}

void TestDocs::readmeBagRendersANumber() {
    const QString bag = IndentedBlock(ReadSource("README.md"), "[NumberLED]");
    QVERIFY(bag.startsWith(QStringLiteral("[NumberLED]\n")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("green.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bag.toUtf8());
    file.close();
    IniBag ini(path);
    QVERIFY(ini.load());
    // Trimmed text with a header and N keys on lines of their own has N line breaks, so a header
    // with two keys gives 2. A line the reader cannot take as a key, even a blank one, breaks the
    // match.
    QCOMPARE(ini.keys().size(), bag.trimmed().count('\n'));
    NumberLED led;
    led.Load(ini);
    QCOMPARE(led.Mode(), 1);
    // -12.5 has an exact binary form, so reading it from text loses nothing.
    QCOMPARE(led.Value(), -12.5f);
    QCOMPARE(led.LEDBitNum(), 6);
    QCOMPARE(led.DecimalNum(), 2);
    // 65280 is 0x00FF00, full green with no red or blue.
    QCOMPARE(led.LedOnColor(), 65280u);
    QCOMPARE(led.BackColor(), 0u);
}

// The Q_OBJECT class is defined in a .cpp file, so moc's output is included after it.
QTEST_MAIN(TestDocs)
#include "tst_docs.moc"
