#include "platform/core/profile.h"
#include "readout/charthistory.h"
#include "readout/frmchannels.h"
#include "readout/frmreadout.h"
#include "readout/readoutgrid.h"
#include "readout/readouthost.h"
#include "readout/readoutsettings.h"
#include "shell/toolswindow.h"
#include "terminal/settingsfile.h"
#include "tests/shell/formrig.h"
#include "tests/support/ptypair.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace Tarvelink;

namespace {

constexpr WinColor Alarm = RGBColor(255, 0, 0);

QByteArray PtySettings(const PtyPair &pty, const QByteArray &readout = {}) {
    return "[Setting]\r\nPort=1\r\nBordRate=9600,n,8,1\r\nSendStr=AB\r\nAutoClear=0\r\n"
           "ClearLines=100\r\nLineBytes=16\r\n[Ports]\r\n1=" +
           pty.slavePath().toLocal8Bit() + "\r\n" + readout;
}

const QByteArray FourChannels = "[Readout]\r\nChannels=4\r\n"
                                "Name1=Temp\r\nUnit1=\xB0"
                                "C\r\nField1=1\r\nDecimals1=2\r\n"
                                "Name2=Hum\r\nUnit2=%\r\nField2=2\r\nHigh2=50\r\n"
                                "Name3=Pres\r\nUnit3=hPa\r\nField3=3\r\nLow3=900\r\n"
                                "Name4=Volt\r\nUnit4=V\r\nField4=4\r\nScale4=0.001\r\n";

struct Window : FormRig {
    explicit Window(const QByteArray &settings) : FormRig(settings) {
        loaded = form->Form_Load() && form->terminal().Comm().portOpen();
        form->ShowReadout();
        readout = form->readout().window();
        readout->readout().setClock([this] { return clock; });
    }
    // Writes one line and waits until the window has taken it.
    bool feed(PtyPair &pty, const QByteArray &line) {
        const quint64 before = readout->readout().changes();
        if (!pty.write(line))
            return false;
        return QTest::qWaitFor([&] { return readout->readout().changes() != before; });
    }
    bool loaded = false;
    frmReadout *readout = nullptr;
    qint64 clock = 1'700'000'000'000;
};

} // namespace

class TestReadoutWindow : public QObject {
    Q_OBJECT
private slots:
    void ctrlDOpensOneWindow();
    void firstOpensBesideTheMainWindow_data();
    void firstOpensBesideTheMainWindow();
    void csvLinesReachDisplaysChartAndExport();
    void zeroSetUpIsRememberedAtShutDown();
    void channelsAreEditedAddedAndRemoved();
    void settingsRoundTrip();
    void chartStaysBoundedAtAnyRate();
    void seriesKeepSpikesWhenThinned();
    void gridFollowsTheWindow_data();
    void gridFollowsTheWindow();
};

void TestReadoutWindow::ctrlDOpensOneWindow() {
    FormRig rig;
    QVERIFY(rig.form->Form_Load());
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.form.get()));
    QVERIFY(!rig.form->readout().window());
    QTest::keyClick(rig.form.get(), Qt::Key_D, Qt::ControlModifier);
    frmReadout *window = rig.form->readout().window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Readout"));
    rig.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.form.get()));
    QTest::keyClick(rig.form.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(rig.form->readout().window(), window);
    QCOMPARE(rig.form->findChildren<frmReadout *>().size(), 1);
}

void TestReadoutWindow::firstOpensBesideTheMainWindow_data() {
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<bool>("beside");
    QTest::newRow("no place kept") << QByteArray() << true;
    QTest::newRow("a place kept") << QByteArray("Left=30\r\nTop=40\r\nWidth=500\r\nHeight=400\r\n")
                                  << false;
    QTest::newRow("a place off every screen")
        << QByteArray("Left=9000\r\nTop=9000\r\nWidth=500\r\nHeight=400\r\n") << true;
}

// As the Tools window does: a window opened over the main window would hide
// the log it reads from.
void TestReadoutWindow::firstOpensBesideTheMainWindow() {
    QFETCH(QByteArray, kept);
    QFETCH(bool, beside);
    FormRig rig(FormRig::DefaultSettings() + "[Readout]\r\n" + kept);
    QVERIFY(rig.form->Form_Load());
    rig.form->move(200, 20);
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    rig.form->ShowReadout();
    const frmReadout *window = rig.form->readout().window();
    const QRect screen = rig.form->screen()->availableGeometry();
    const QPoint place = ToolsWindowPlace(rig.form->frameGeometry(), window->frameSize(), screen);
    if (beside)
        QCOMPARE(window->pos(), place);
    else
        QCOMPARE(window->geometry().topLeft(), QPoint(30, 40));
    QVERIFY(screen.contains(window->frameGeometry()));
}

void TestReadoutWindow::csvLinesReachDisplaysChartAndExport() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, FourChannels));
    QVERIFY(w.loaded);
    const QList<QByteArray> fed = {"21.5,40,1013.25,3300", "21.75,45.5,1012,3312",
                                   "22,61,899.5,3290"};
    std::vector<qint64> times;
    for (const QByteArray &line : fed) {
        w.clock += 500;
        times.push_back(w.clock);
        // Other talk changes nothing; a line may come in pieces.
        QVERIFY(pty.write("booting\r\n" + line.first(6)));
        QVERIFY(w.feed(pty, line.sliced(6) + "\r\n"));
    }

    const std::vector<NumberLED *> &displays = w.readout->displays();
    QCOMPARE(displays.size(), std::size_t(4));
    const QStringList names{"Temp", "Hum", "Pres", "Volt"};
    const QStringList units{QString::fromLatin1("\xB0"
                                                "C"),
                            "%", "hPa", "V"};
    const std::vector<float> shown{22, 61, 899.5f, 3.29f};
    const std::vector<bool> flashing{false, true, true, false};
    QTRY_COMPARE(displays[0]->Value(), shown[0]);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        NumberLED &led = *displays[i];
        QCOMPARE(led.Mode(), 1);
        QCOMPARE(led.Value(), shown[i]);
        QCOMPARE(led.CaptionNum(), 2);
        QCOMPARE(led.Caption(0)->Text(), names[int(i)]);
        QCOMPARE(led.Caption(1)->Text(), units[int(i)]);
        QCOMPARE(led.FlashEnabled(), flashing[i]);
        QCOMPARE(led.LedOnColor() == Alarm, flashing[i]);
        QCOMPARE(led.flashRunning(), flashing[i]);
    }
    QCOMPARE(displays[0]->DecimalNum(), 2);
    QCOMPARE(displays[0]->AlphaText(), QStringLiteral("22.00"));

    w.readout->timChart_Timer();
    const std::vector<QLineSeries *> &series = w.readout->series();
    QCOMPARE(series.size(), std::size_t(4));
    for (int c = 0; c < 4; ++c) {
        const QList<QPointF> points = series[c]->points();
        QCOMPARE(points.size(), fed.size());
        for (int r = 0; r < fed.size(); ++r) {
            const double raw = fed[r].split(',')[c].toDouble();
            QCOMPARE(points[r].y(), c == 3 ? raw * 0.001 : raw);
            QCOMPARE(points[r].x(), double(times[r] - w.clock) / 1000.0);
        }
    }

    const QString path = w.dir.filePath(QStringLiteral("readout.csv"));
    w.dialogs.saveAnswers.push_back(path);
    w.readout->cmdExport_Click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("time,Temp (\xB0"
                                        "C),Hum (%),Pres (hPa),Volt (V)\r"));
    QCOMPARE(lines.size(), fed.size() + 2);
    for (int r = 0; r < fed.size(); ++r) {
        QList<QByteArray> cells = lines[r + 1].chopped(1).split(',');
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(cells.takeFirst()),
                                                     QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        QCOMPARE(time.toMSecsSinceEpoch(), times[r]);
        QList<QByteArray> expected = fed[r].split(',');
        // The scaled column in its shortest form, which reads back exactly.
        QCOMPARE(cells.takeLast().toDouble(), expected.takeLast().toDouble() * 0.001);
        QCOMPARE(cells, expected);
    }

    // Paused, the chart keeps what it shows while time and lines go on, and
    // exports the same; the displays still follow.
    w.readout->cmdPause->click();
    const QList<QPointF> held = series[0]->points();
    w.clock += 60'000;
    QVERIFY(w.feed(pty, "30,1,1,1\r\n"));
    w.readout->timChart_Timer();
    QCOMPARE(series[0]->points(), held);
    QTRY_COMPARE(displays[0]->Value(), 30.0f);
    w.dialogs.saveAnswers.push_back(path);
    w.readout->cmdExport_Click();
    QVERIFY(file.seek(0));
    QCOMPARE(file.readAll().split('\n'), lines);
    // Resumed, the chart starts from the lines that come now.
    w.readout->cmdPause->click();
    w.clock += 100;
    QVERIFY(w.feed(pty, "31,1,1,1\r\n"));
    w.readout->timChart_Timer();
    QCOMPARE(series[0]->points(), (QList<QPointF>{{0, 31}}));
}

// With no channel set, two lines of numbers set the window up, named by the
// header before them; the channels outlive the window and reach the file.
void TestReadoutWindow::zeroSetUpIsRememberedAtShutDown() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty));
    QVERIFY(w.loaded);
    QVERIFY(w.readout->displays().empty());
    QVERIFY(w.feed(pty, "3,4\r\nspeed;load\r\n1,5;2\r\n1,5;2\r\n"));
    QTRY_COMPARE(w.readout->displays().size(), std::size_t(2));
    QCOMPARE(w.readout->displays()[1]->Caption(0)->Text(), QStringLiteral("load"));
    QTRY_COMPARE(w.readout->displays()[0]->Value(), 1.5f);
    QCOMPARE(w.readout->displays()[1]->Value(), 2.0f);

    w.form->ShowReadout();
    QCOMPARE(w.form->readout().window(), w.readout);
    w.readout->resize(500, 400);
    const QRect place = w.readout->geometry();
    w.readout->close();
    QTRY_VERIFY(!w.form->readout().window());
    w.form->ShowReadout();
    QCOMPARE(w.form->readout().window()->displays().size(), std::size_t(2));
    QCOMPARE(w.form->readout().window()->geometry().size(), place.size());

    w.form->close();
    const ReadoutSettings saved = ReadReadoutSettings(w.settingsPath);
    QCOMPARE(int(saved.Channels.size()), 2);
    QCOMPARE(saved.Channels[0].Name, QStringLiteral("speed"));
    QCOMPARE(saved.Channels[1].Field, 2);
    QCOMPARE(saved.Channels[1].Separator, FieldSeparator::Semicolon);
    QCOMPARE(saved.Geometry.size(), place.size());
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "", 16, w.settingsPath), "1");
}

// The dialog as a user drives it: the second channel removed, the first
// renamed, one added by key with a limit and its own lit colour.
void TestReadoutWindow::channelsAreEditedAddedAndRemoved() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, FourChannels));
    QVERIFY(w.loaded);
    w.dialogs.onShowModal = [](QDialog &dialog) {
        auto &d = dynamic_cast<frmChannels &>(dialog);
        QCOMPARE(d.lstChannels->count(), 4);
        d.lstChannels->setCurrentRow(1);
        d.cmdRemove->click();
        d.lstChannels->setCurrentRow(0);
        d.txtName->clear();
        QTest::keyClicks(d.txtName, QStringLiteral("Inside"));
        d.cmdAdd->click();
        d.txtName->clear();
        QTest::keyClicks(d.txtName, QStringLiteral("Load"));
        d.cmbTakeBy->setCurrentIndex(1);
        QTest::keyClicks(d.txtKey, QStringLiteral("load"));
        QTest::keyClicks(d.txtHigh, QStringLiteral("5"));
        d.cmbOnColor->setCurrentIndex(d.cmbOnColor->findText(QStringLiteral("Green")));
        d.buttons->button(QDialogButtonBox::Ok)->click();
    };
    w.readout->cmdChannels_Click();
    QCOMPARE(w.dialogs.modalCount, 1);
    const ChannelList &channels = w.readout->readout().channels();
    QCOMPARE(int(channels.size()), 4);
    QCOMPARE(channels[0].Name, QStringLiteral("Inside"));
    QCOMPARE(channels[1].Name, QStringLiteral("Pres"));
    QCOMPARE(channels[3].Name, QStringLiteral("Load"));
    QCOMPARE(channels[3].Key, QStringLiteral("load"));
    QCOMPARE(channels[3].High, std::optional<double>(5));
    QCOMPARE(channels[3].OnColor, std::optional<WinColor>(RGBColor(0, 255, 0)));

    NumberLED &load = *w.readout->displays().at(3);
    QCOMPARE(load.Caption(0)->Text(), QStringLiteral("Load"));
    QCOMPARE(load.LedOnColor(), RGBColor(0, 255, 0));
    QVERIFY(w.feed(pty, "1,2,3,4 load=3\r\n"));
    QTRY_COMPARE(load.Value(), 3.0f);
    QCOMPARE(w.readout->displays()[1]->Value(), 3.0f);
    QVERIFY(!load.FlashEnabled());
    QVERIFY(w.feed(pty, "load: 7.5\r\n"));
    QTRY_VERIFY(load.FlashEnabled());
    QCOMPARE(load.LedOnColor(), Alarm);
    QVERIFY(w.feed(pty, "load=4\r\n"));
    QTRY_VERIFY(!load.FlashEnabled());
    QCOMPARE(load.LedOnColor(), RGBColor(0, 255, 0));
    QCOMPARE(w.readout->settings().Channels, channels);
}

void TestReadoutWindow::settingsRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    ReadoutSettings s;
    s.Geometry = QRect(-20, 30, 640, 480);
    s.Span = ChartSpan::TenMinutes;
    s.AlarmColor = RGBColor(255, 128, 0);
    ChannelSpec a;
    a.Name = QString::fromLatin1("T\xE9mp, inside");
    a.Unit = QString::fromLatin1("\xB0"
                                 "C");
    a.Key = QStringLiteral("t");
    a.Scale = 0.125;
    a.Offset = -273.15;
    a.Decimals = 3;
    a.Digits = 9;
    a.Low = -40;
    a.High = 85.5;
    a.OnColor = RGBColor(0, 255, 0);
    ChannelSpec b;
    b.Field = 7;
    b.Separator = FieldSeparator::Tab;
    b.OffColor = 0;
    s.Channels = {a, b};
    QVERIFY(WriteProfileSections({ReadoutSettingsSection(s)}, path));
    QCOMPARE(ReadReadoutSettings(path), s);
    // Fewer channels later: the surplus keys stay but are not read.
    s.Channels.pop_back();
    QVERIFY(WriteProfileSections({ReadoutSettingsSection(s)}, path));
    QCOMPARE(ReadReadoutSettings(path), s);
    QCOMPARE(ReadReadoutSettings(dir.filePath(QStringLiteral("none.ini"))), ReadoutSettings());
}

// A million lines a second still leave at most RowsPerSpan rows a span,
// each with the newest values of its share.
void TestReadoutWindow::chartStaysBoundedAtAnyRate() {
    ChartHistory history;
    for (qint64 us = 0; us < 20'000'000; us += 100)
        history.Add(us / 1000, {double(us)});
    for (ChartSpan span : ChartSpans) {
        QVERIFY(history.stored(span) <= ChartHistory::RowsPerSpan);
        const std::vector<ChartRow> rows = history.Rows(span, 20'000);
        QVERIFY(!rows.empty());
        QCOMPARE(rows.back().values[0], 19'999'900.0);
        QVERIFY(rows.front().ms >= 20'000 - SpanMs(span));
    }
    QCOMPARE(history.Rows(ChartSpan::TenSeconds, 20'000).size(), std::size_t(1000));
}

// 1000 rows drawn as at most 100 points: one spike up and one down among
// them still show, in their order, and nothing is drawn outside the rows.
void TestReadoutWindow::seriesKeepSpikesWhenThinned() {
    std::vector<ChartRow> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back({i * 10, {i == 321 ? 50.0 : i == 777 ? -50.0 : 1.0, std::nan("")}});
    const QList<QPointF> points = SeriesPoints(rows, 0, 10'000, 100);
    QVERIFY(points.size() <= 100);
    QVERIFY(std::is_sorted(points.begin(), points.end(),
                           [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    const auto at = [&](double y) {
        return std::find_if(points.begin(), points.end(), [y](QPointF p) { return p.y() == y; });
    };
    QVERIFY(at(50) != points.end() && at(-50) != points.end());
    QCOMPARE(at(50)->x(), (3210 - 10'000) / 1000.0);
    QVERIFY(at(50) < at(-50));
    QVERIFY(SeriesPoints(rows, 1, 10'000, 100).isEmpty());
    QCOMPARE(SeriesPoints(rows, 0, 10'000, 2000).size(), 1000);
}

void TestReadoutWindow::gridFollowsTheWindow_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("four, square") << 4 << QSize(900, 450) << 2 << 2;
    QTest::newRow("four, wide") << 4 << QSize(1600, 150) << 4 << 1;
    QTest::newRow("four, tall") << 4 << QSize(300, 800) << 1 << 4;
    QTest::newRow("three, wide") << 3 << QSize(900, 300) << 2 << 2;
    QTest::newRow("one") << 1 << QSize(700, 450) << 1 << 1;
}

void TestReadoutWindow::gridFollowsTheWindow() {
    QFETCH(int, count);
    QFETCH(QSize, area);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const GridShape shape = FitGrid(count, area, 3.2);
    QCOMPARE(shape, (GridShape{columns, rows}));
    const QRect last = GridCell(shape, area, count - 1, 4);
    QVERIFY(QRect(QPoint(0, 0), area).contains(last));
}

QTEST_MAIN(TestReadoutWindow)
#include "tst_readoutwindow.moc"
