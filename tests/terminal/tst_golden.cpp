/*
 * Replays recorded traffic files through a terminal and checks the record it writes. The data
 * function makes one row for each traffic file in the golden directory; the test then starts a
 * rig, lets Play turn the file's lines into calls on the terminal, and compares the saved record
 * with the committed one. Arrival times come from the traffic file and not from the clock, which
 * is what lets lines with gaps or timestamps be compared byte for byte.
 */
#include "terminalrig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvelink;

namespace {

// A recorded traffic, one event a line: the settings, the line rule, the
// representation, the arrival time of what follows, blocks received, sends,
// Clear and timestamps on or off. Its record file is compared byte for byte
// with the one committed beside it; TARVELINK_WRITE_GOLDEN=1 writes them
// afresh instead.
const QString GoldenDir = QStringLiteral(GOLDEN_DIR);

QByteArray HexBytes(const QStringList &words) {
    QByteArray bytes;
    // Words are read in base 16, so 0D gives the byte 13. A word that is no number gives 0 and
    // does not stop the replay.
    for (const QString &word : words)
        bytes.append(char(word.toInt(nullptr, 16)));
    return bytes;
}

// These are the shell's dataType indices. Any other name, a misspelt one too, falls through to 2,
// hex.
int DataTypeNamed(const QString &name) {
    return name == QStringLiteral("ascii") ? 0 : name == QStringLiteral("dec") ? 1 : 2;
}

LineBreakRule RuleNamed(const QString &name) {
    return name == QStringLiteral("newline") ? LineBreakRule::Newline
           : name == QStringLiteral("gap")   ? LineBreakRule::Gap
                                             : LineBreakRule::Block;
}

void ApplySettings(Terminal &terminal, const QStringList &pairs) {
    // Starting from the settings in force keeps the value of every key the line does not name.
    TerminalSettings settings = terminal.Settings();
    for (const QString &pair : pairs) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const int value = pair.section(QLatin1Char('='), 1).toInt();
        if (key == QStringLiteral("LineBytes"))
            settings.LineBytes = value;
        else if (key == QStringLiteral("AutoClear"))
            settings.AutoClear = value;
        else if (key == QStringLiteral("ClearLines"))
            settings.ClearLines = value;
    }
    terminal.UseSettings(settings);
}

// Plays the traffic; false with the line it could not read.
bool Play(TerminalRig &rig, const QByteArray &traffic, QString &failure) {
    Terminal &terminal = *rig.terminal;
    qint64 now = 0;
    // The source reads now at each call, so an "at 40" line holds for all that follows until the
    // next one: 40 ms goes in as 40000000 and as 40.
    terminal.SetArrivalSource([&now] { return ArrivalTime{now * 1000000, quint32(now)}; });
    for (const QByteArray &raw : traffic.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.takeFirst();
        if (command == QStringLiteral("settings")) {
            ApplySettings(terminal, words);
        } else if (command == QStringLiteral("rule")) {
            SetOption(terminal, &TerminalOptions::LineBreak, RuleNamed(words.value(0)));
            // The gap is set with every rule, so one given without a number goes back to 20 and
            // does not inherit an earlier gap.
            SetOption(terminal, &TerminalOptions::GapMs,
                      words.value(1, QStringLiteral("20")).toInt());
        } else if (command == QStringLiteral("mode")) {
            rig.shell.dataType = DataTypeNamed(words.value(0));
        } else if (command == QStringLiteral("at")) {
            now = words.value(0).toLongLong();
        } else if (command == QStringLiteral("rx")) {
            terminal.AddBytesToLog(Direction::Received, HexBytes(words));
        } else if (command == QStringLiteral("tx")) {
            terminal.SendNow(HexBytes(words));
        } else if (command == QStringLiteral("clear")) {
            terminal.mnuClear_Click();
        } else if (command == QStringLiteral("timestamps")) {
            terminal.SetTimestamps(words.value(0) == QStringLiteral("on"));
        } else {
            failure = line;
            return false;
        }
    }
    return true;
}

QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestGolden : public QObject {
    Q_OBJECT
private slots:
    void recordOfATraffic_data();
    void recordOfATraffic();
};

void TestGolden::recordOfATraffic_data() {
    QTest::addColumn<QString>("name");
    const QStringList names =
        QDir(GoldenDir).entryList({QStringLiteral("*.traffic")}, QDir::Files, QDir::Name);
    // Without this, a wrong directory would give no rows and nothing would be compared.
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        // sizeof counts the closing NUL, so 8 characters are cut and "a.traffic" becomes "a".
        const QString base = name.chopped(int(sizeof(".traffic") - 1));
        QTest::newRow(qPrintable(base)) << base;
    }
}

void TestGolden::recordOfATraffic() {
    QFETCH(QString, name);
    TerminalRig rig;
    QVERIFY(rig.start());
    QString failure;
    QVERIFY2(Play(rig, ReadAll(GoldenDir + QLatin1Char('/') + name + QStringLiteral(".traffic")),
                  failure),
             qPrintable(failure));
    QVERIFY(rig.dialogs.boxes.empty());
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("record.txt"));
    rig.terminal->WriteRecordFile(saved);
    const QString expectedPath = GoldenDir + QLatin1Char('/') + name + QStringLiteral(".record");
    if (qEnvironmentVariableIntValue("TARVELINK_WRITE_GOLDEN") == 1) {
        // QFile::copy refuses to overwrite, so the old record must go first.
        QFile::remove(expectedPath);
        QVERIFY(QFile::copy(saved, expectedPath));
    }
    QCOMPARE(ReadAll(saved), ReadAll(expectedPath));
}

QTEST_GUILESS_MAIN(TestGolden)
#include "tst_golden.moc"
