/*
 * Drives the readout window and the chart, history and CSV code beneath it through Qt Test and
 * checks what reaches the displays, the chart, the files on disk and the saved settings. Most
 * tests write device lines into a pseudo terminal that the program has open as its serial port,
 * then wait until the window's readout counts a change. Time comes from a clock the test moves by
 * hand, so time stamps and chart spans come out exact. Drawing follows the data a little later,
 * which is why data is compared at once but displays are often polled first. The rest call the
 * chart, range, grid, history and settings code directly, with no port.
 */
#include "platform/core/profile.h"
#include "readout/channelsdialog.h"
#include "readout/charthistory.h"
#include "readout/readoutgrid.h"
#include "readout/readouthost.h"
#include "readout/readoutsettings.h"
#include "readout/readoutwindow.h"
#include "readout/stripchart.h"
#include "readout/stripchartlayout.h"
#include "readout/valuehistory.h"
#include "terminal/settingsfile.h"
#include "terminal/sidewindowplace.h"
#include "tests/shell/formrig.h"
#include "tests/support/ptypair.h"
#include "tests/support/smallfilesystem.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace Tarvelink;

namespace {

// The settings used here name no alarm colour, so comparing a display with this red also pins the
// default of ReadoutSettings.
constexpr WinColor Alarm = RGBColor(255, 0, 0);

// Maps port 1 to the slave side of the pseudo terminal, so what a test writes to pty arrives as if
// from a device. The readout text is appended after the [Ports] entry, so it has to bring its own
// [Readout] header or its keys would land in [Ports].
QByteArray PtySettings(const PtyPair &pty, const QByteArray &readout = {}) {
    return "[Setting]\r\nPort=1\r\nBordRate=9600,n,8,1\r\nSendStr=AB\r\nAutoClear=0\r\n"
           "ClearLines=100\r\nLineBytes=16\r\n[Ports]\r\n1=" +
           pty.slavePath().toLocal8Bit() + "\r\n" + readout;
}

// Limits and scale are picked so that one line can show each case: Hum alarms above 50, Pres below
// 900, and Volt turns 3300 into 3.3. The literal is split after \xB0 because the C that follows is
// a hex digit and would be taken into the escape.
const QByteArray FourChannels = "[Readout]\r\nChannels=4\r\n"
                                "Name1=Temp\r\nUnit1=\xB0"
                                "C\r\nField1=1\r\nDecimals1=2\r\n"
                                "Name2=Hum\r\nUnit2=%\r\nField2=2\r\nHigh2=50\r\n"
                                "Name3=Pres\r\nUnit3=hPa\r\nField3=3\r\nLow3=900\r\n"
                                "Name4=Volt\r\nUnit4=V\r\nField4=4\r\nScale4=0.001\r\n";

// A form with its port open and the readout window shown. The clock handed to the readout captures
// this, so a Window must stay where it was built and not be copied or moved. Tests check loaded
// first, since the constructor cannot report a port that failed to open.
struct Window : FormRig {
    explicit Window(const QByteArray &settings) : FormRig(settings) {
        // The port has to be open before a test writes. If Form_Load() fails, portOpen() is not
        // asked and loaded stays false.
        loaded = form->Form_Load() && form->terminal().Comm().portOpen();
        form->ShowReadout();
        readout = form->readout().window();
        readout->readout().setClock([this] { return clock; });
    }
    // Writes one line and waits until the window has taken it.
    bool feed(PtyPair &pty, const QByteArray &line) {
        // The count is taken before the write, so a change made while waiting cannot be missed.
        // The wait ends at the first change: when one call carries several lines the later ones
        // may still be on their way, and callers then poll with QTRY_. A line that changes nothing
        // makes this time out and return false.
        const quint64 before = readout->readout().changes();
        if (!pty.write(line))
            return false;
        return QTest::qWaitFor([&] { return readout->readout().changes() != before; });
    }
    bool loaded = false;
    ReadoutWindow *readout = nullptr;
    // Milliseconds since 1970. It stands still until a test adds to it, so lines fed without a
    // step in between share one time.
    qint64 clock = 1'700'000'000'000;
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot it is named after. Each test builds its own form or objects, so none relies on
// another having run.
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
    void tracesKeepSpikesAndBreakAtGaps();
    void gridFollowsTheWindow_data();
    void gridFollowsTheWindow();
    void exportWritesOnlyRegularFilesWhole_data();
    void exportWritesOnlyRegularFilesWhole();
    void idleWindowSleeps();
    void valuesNearTheEndsOfDoubleKeepTheRangeFinite();
    void headerBeforeTheWindowOpenedNamesTheChannels();
    void silenceAndPortLossBreakTheTrace();
    void historyKeepsItsBoundAndExportsEveryRow();
    void csvTimesAreLocalToTheMillisecond();
    void recordingAppendsRowsUntilTheDiskIsFull();
    void stoppingARecordingNobodyReadsTellsTheLoss();
    void legendClickHidesAndShowsAChannel();
    void lanesFitChannelsOfVeryDifferentRanges();
    void axisLabelsTellTheEndsApart_data();
    void axisLabelsTellTheEndsApart();
};

void TestReadoutWindow::ctrlDOpensOneWindow() {
    FormRig rig;
    QVERIFY(rig.form->Form_Load());
    rig.form->show();
    // Key events go through the shortcut handling of the active window, so the form must be active
    // before Ctrl+D is sent.
    QVERIFY(QTest::qWaitForWindowActive(rig.form.get()));
    QVERIFY(!rig.form->readout().window());
    QTest::keyClick(rig.form.get(), Qt::Key_D, Qt::ControlModifier);
    ReadoutWindow *window = rig.form->readout().window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Readout"));
    // The new window may have taken the activation, so the form gets it back before the second
    // Ctrl+D. The same pointer and a single child of that type then show that the first window was
    // reused.
    rig.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.form.get()));
    QTest::keyClick(rig.form.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(rig.form->readout().window(), window);
    QCOMPARE(rig.form->findChildren<ReadoutWindow *>().size(), 1);
}

void TestReadoutWindow::firstOpensBesideTheMainWindow_data() {
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<bool>("beside");
    QTest::newRow("no place kept") << QByteArray() << true;
    QTest::newRow("a place kept") << QByteArray("Left=30\r\nTop=40\r\nWidth=500\r\nHeight=400\r\n")
                                  << false;
    // A kept place is used only when it can be seen: 9000,9000 lies outside the screens, so the
    // window has to fall back to the place beside the form.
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
    const ReadoutWindow *window = rig.form->readout().window();
    const QRect screen = rig.form->screen()->availableGeometry();
    // Worked out from the frames, title bar and borders included, because it is the frames that
    // must not overlap.
    const QPoint place = BesidePlace(rig.form->frameGeometry(), window->frameSize(), screen);
    // The two cases measure different corners: pos() is the corner of the frame, while a kept Left
    // and Top are those of the client area, which geometry() gives without the frame.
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
    // The third line decides the final state: 61 is above High2=50 and 899.5 below Low3=900, so
    // the two middle displays must flash, while 22 has no limit and 3290 becomes 3.29.
    const QList<QByteArray> fed = {"21.5,40,1013.25,3300", "21.75,45.5,1012,3312",
                                   "22,61,899.5,3290"};
    std::vector<qint64> times;
    for (const QByteArray &line : fed) {
        // The clock moves before the line is sent, so the line is stamped with the time noted
        // here, and the 500 ms steps keep the lines in separate shares of the chart.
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
    // The displays are redrawn some time after the readout has taken a line, so the first is
    // polled. The others are drawn in the same pass and can then be compared at once.
    QTRY_COMPARE(displays[0]->Value(), shown[0]);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        NumberLED &led = *displays[i];
        QCOMPARE(led.Mode(), 1);
        QCOMPARE(led.Value(), shown[i]);
        QCOMPARE(led.CaptionNum(), 3);
        QCOMPARE(led.Caption(0)->Text(), names[int(i)]);
        QCOMPARE(led.Caption(1)->Text(), units[int(i)]);
        QCOMPARE(led.FlashEnabled(), flashing[i]);
        QCOMPARE(led.LedOnColor() == Alarm, flashing[i]);
        QCOMPARE(led.flashRunning(), flashing[i]);
    }
    QCOMPARE(displays[0]->DecimalNum(), 2);
    QCOMPARE(displays[0]->AlphaText(), QStringLiteral("22.00"));
    // Under each display the figures of the span shown.
    QCOMPARE(displays[0]->Caption(2)->Text(), QStringLiteral("min 21.50  max 22.00  mean 21.75"));
    // The mean is (1013.25 + 1012 + 899.5) / 3 = 974.9167, shown with two decimals.
    QCOMPARE(displays[2]->Caption(2)->Text(),
             QStringLiteral("min 899.50  max 1013.25  mean 974.92"));
    // Figures and value are drawn together: a steady display redrawn now
    // looks as it did.
    for (NumberLED *led : {displays[0], displays[3]}) {
        // If the caption had been set without a redraw, or the value drawn before it, a forced
        // Refresh() would give a different picture.
        const QImage drawn = led->picture();
        led->Refresh();
        QCOMPARE(led->picture(), drawn);
    }

    // Each line is a share of the chart, which reads as it came.
    const auto shares = w.readout->readout().chart().Shares(ChartSpan::TenSeconds, w.clock);
    QCOMPARE(int(shares.size()), fed.size());
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < fed.size(); ++r) {
            // The chart holds values after scaling: 3300 in the fourth field is stored as 3.3,
            // while the other channels keep the number as sent.
            const double raw = fed[r].split(',')[c].toDouble();
            QCOMPARE(shares[r]->cells[c].first, c == 3 ? raw * 0.001 : raw);
        }

    const QString path = w.dir.filePath(QStringLiteral("readout.csv"));
    // The answer must be queued before the click, since the export asks for its path while the
    // click is being handled.
    w.dialogs.saveAnswers.push_back(path);
    w.readout->cmdExport_Click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("time,Temp (\xB0"
                                        "C),Hum (%),Pres (hPa),Volt (V)\r"));
    // Splitting at the line feeds gives the header, three rows and an empty piece after the last
    // line end, five in all. Each full piece still ends in a carriage return, which chopped(1)
    // takes off below.
    QCOMPARE(lines.size(), fed.size() + 2);
    for (int r = 0; r < fed.size(); ++r) {
        QList<QByteArray> cells = lines[r + 1].chopped(1).split(',');
        // The text carries no zone, so it is read as local time, and it must lead back to the very
        // millisecond the line was stamped with.
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(cells.takeFirst()),
                                                     QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        QCOMPARE(time.toMSecsSinceEpoch(), times[r]);
        // Both lists lose their last cell in the comparison that follows, so what is left are the
        // three unscaled columns, which must match the device's text byte for byte.
        QList<QByteArray> expected = fed[r].split(',');
        // The scaled column in its shortest form, which reads back exactly.
        QCOMPARE(cells.takeLast().toDouble(), expected.takeLast().toDouble() * 0.001);
        QCOMPARE(cells, expected);
    }

    // Paused, the chart keeps what it shows while time and lines go on; the
    // displays and the history still follow.
    w.readout->cmdPause->click();
    // A minute is far more than the ten second span: measured by the running clock all three
    // shares would have left the chart. chartTime() stays at the moment of the pause, so they are
    // still found.
    w.clock += 60'000;
    QVERIFY(w.feed(pty, "30,1,1,1\r\n"));
    QCOMPARE(int(w.readout->readout()
                     .chart()
                     .Shares(ChartSpan::TenSeconds, w.readout->readout().chartTime())
                     .size()),
             fed.size());
    QTRY_COMPARE(displays[0]->Value(), 30.0f);
    QCOMPARE(w.readout->readout().history().rows(), fed.size() + 1);
    // Resumed, the chart starts from the lines that come now.
    w.readout->cmdPause->click();
    // The line with 30 came only 100 ms earlier and would fit the span, yet one share is expected,
    // with 31 in it. What arrives during a pause goes to the history but is not charted
    // afterwards.
    w.clock += 100;
    QVERIFY(w.feed(pty, "31,1,1,1\r\n"));
    const auto now = w.readout->readout().chart().Shares(ChartSpan::TenSeconds, w.clock);
    QCOMPARE(int(now.size()), 1);
    QCOMPARE(now[0]->cells[0].first, 31.0);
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
    // The window goes away some time after close(), so this polls until the host no longer has
    // one. From here on w.readout points to a window that is gone, and the test asks the form for
    // the new one.
    QTRY_VERIFY(!w.form->readout().window());
    w.form->ShowReadout();
    QCOMPARE(w.form->readout().window()->displays().size(), std::size_t(2));
    QCOMPARE(w.form->readout().window()->geometry().size(), place.size());

    // Closing the main form is what writes the settings, so the file is read only after it.
    w.form->close();
    const ReadoutSettings saved = ReadReadoutSettings(w.settingsPath);
    QCOMPARE(int(saved.Channels.size()), 2);
    QCOMPARE(saved.Channels[0].Name, QStringLiteral("speed"));
    QCOMPARE(saved.Channels[1].Field, 2);
    QCOMPARE(saved.Channels[1].Separator, FieldSeparator::Semicolon);
    QCOMPARE(saved.Geometry.size(), place.size());
    // Saving the readout must leave the other sections as they were, the port number among them.
    QCOMPARE(GetPrivateProfileString("Setting", "Port", "", 16, w.settingsPath), "1");
}

// The dialog as a user drives it: the second channel removed, the first
// renamed, one added by key with a limit and its own lit colour.
void TestReadoutWindow::channelsAreEditedAddedAndRemoved() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, FourChannels));
    QVERIFY(w.loaded);
    // Runs in place of the user while the dialog is up, so it has to be set before
    // cmdChannels_Click(). Row numbers shift as it goes: with Hum removed the list is Temp, Pres,
    // Volt, and the added channel becomes number 3.
    w.dialogs.onShowModal = [](QDialog &dialog) {
        auto &d = dynamic_cast<ChannelsDialog &>(dialog);
        QCOMPARE(d.lstChannels->count(), 4);
        d.lstChannels->setCurrentRow(1);
        d.cmdRemove->click();
        d.lstChannels->setCurrentRow(0);
        d.txtName->clear();
        QTest::keyClicks(d.txtName, QStringLiteral("Inside"));
        d.cmdAdd->click();
        d.txtName->clear();
        QTest::keyClicks(d.txtName, QStringLiteral("Load"));
        // The second entry switches the new channel from taking a field by position to taking a
        // value by its key, the one typed next.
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
    // One line feeds both kinds of channel: Pres still takes the third field though it is now
    // second in the list, and Load finds its 3 by key.
    QVERIFY(w.feed(pty, "1,2,3,4 load=3\r\n"));
    QTRY_COMPARE(load.Value(), 3.0f);
    QCOMPARE(w.readout->displays()[1]->Value(), 3.0f);
    QVERIFY(!load.FlashEnabled());
    // A colon separates key and value as well as an equals sign does. 7.5 is above the limit of 5,
    // so the alarm colour replaces the channel's own green until a value within the limit arrives.
    QVERIFY(w.feed(pty, "load: 7.5\r\n"));
    QTRY_VERIFY(load.FlashEnabled());
    QCOMPARE(load.LedOnColor(), Alarm);
    QVERIFY(w.feed(pty, "load=4\r\n"));
    QTRY_VERIFY(!load.FlashEnabled());
    QCOMPARE(load.LedOnColor(), RGBColor(0, 255, 0));
    // The edited list must also be in the settings, as those are what gets saved.
    QCOMPARE(w.readout->settings().Channels, channels);
}

void TestReadoutWindow::settingsRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    ReadoutSettings s;
    // A negative left edge is an ordinary place on a screen to the left of the main one, so the
    // sign has to survive the file.
    s.Geometry = QRect(-20, 30, 640, 480);
    s.Span = ChartSpan::TenMinutes;
    s.Layout = ChartLayout::Shared;
    s.HistoryPoints = 5000;
    s.AlarmColor = RGBColor(255, 128, 0);
    ChannelSpec a;
    // A comma and a letter beyond ASCII in the name check that neither is cut or altered on its
    // way through the ini file.
    a.Name = QString::fromLatin1("T\xE9mp, inside");
    a.Unit = QString::fromLatin1("\xB0"
                                 "C");
    a.Key = QStringLiteral("t");
    a.Prefix = QStringLiteral("$GPGGA");
    a.Scale = 0.125;
    a.Offset = -273.15;
    a.Decimals = 3;
    a.Digits = 9;
    a.Low = -40;
    a.High = 85.5;
    a.OnColor = RGBColor(0, 255, 0);
    // Sets just three values and leaves the rest at their defaults, so unset limits and colours
    // have to come back unset. The 0 is black and must be read as a colour that was chosen.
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
    // A file that does not exist gives the defaults and no error.
    QCOMPARE(ReadReadoutSettings(dir.filePath(QStringLiteral("none.ini"))), ReadoutSettings());
}

// A hundred thousand lines a second still leave at most RowsPerSpan shares
// a span, each summing up its lines.
void TestReadoutWindow::chartStaysBoundedAtAnyRate() {
    ChartHistory history;
    // Twenty seconds of time in steps of 10 microseconds, two million lines with a hundred to each
    // millisecond. The value is the time in microseconds, so a figure from the chart tells which
    // lines went into it; the last is 19,999,990.
    for (qint64 us = 0; us < 20'000'000; us += 10)
        history.Add(us / 1000, {double(us)}, {false});
    for (ChartSpan span : ChartSpans) {
        QVERIFY(history.stored(span) <= ChartHistory::RowsPerSpan);
        const auto shares = history.Shares(span, 20'000);
        QVERIFY(!shares.empty());
        QCOMPARE(shares.back()->cells[0].last, 19'999'990.0);
        // index times the length of a share is the time at which that share begins. The oldest may
        // begin up to one share before the span does, since the span's edge can fall inside it.
        // For spans longer than the 20 seconds fed, the bound is negative.
        QVERIFY(shares.front()->index * SpanMs(span) / ChartHistory::RowsPerSpan >=
                20'000 - SpanMs(span) - SpanMs(span) / ChartHistory::RowsPerSpan);
    }
    const auto shares = history.Shares(ChartSpan::TenSeconds, 20'000);
    // A span whose edge falls inside a share touches one share more than it holds, hence 1001.
    QVERIFY(shares.size() >= 1000 && shares.size() <= 1001);
    const SpanStats stats = ChannelStats(shares, 0);
    QCOMPARE(stats.high, 19'999'990.0);
    // The span begins at 10 s, or 10,000,000 in the values, and the share at its edge may reach
    // back to 9,990,000. As the values grow evenly, their mean has to lie midway between lowest
    // and highest.
    QVERIFY(stats.low <= 10'000'000.0 && stats.low >= 9'990'000.0);
    QVERIFY(std::abs(stats.mean - (stats.low + stats.high) / 2) < 20);
}

// Ten thousand values in one lane: one spike up and one down among them
// still reach the lane's top and bottom, and a gap breaks the trace.
void TestReadoutWindow::tracesKeepSpikesAndBreakAtGaps() {
    ChartHistory history;
    for (int i = 0; i < 10'000; ++i) {
        if (i >= 5000 && i < 6500)
            continue; // 1.5 s of silence
        const double value = i == 3210 ? 50.0 : i == 7777 ? -50.0 : 1.0;
        // The last argument holds a flag for each channel that says a break comes before this
        // value. The history is told of the gap here and need not find it. The second channel is
        // NaN throughout and so never has a value to draw.
        history.Add(i, {value, std::nan("")}, {i == 6500, false});
    }
    const auto shares = history.Shares(ChartSpan::TenSeconds, 10'000);
    const auto range = AutoRange(ValueExtent(shares, {}));
    const QRectF lane(0, 0, 500, 100);
    const QList<QPolygonF> pieces =
        TracePieces(shares, 0, ChartSpan::TenSeconds, 10'000, range, lane);
    QCOMPARE(pieces.size(), 2);
    // The lane is 500 wide for 10,000 ms, or 0.05 a millisecond: the silence from 5000 to 6500
    // runs from x = 250 to x = 325, and neither piece may reach into it.
    QVERIFY(pieces[0].boundingRect().right() < 250 && pieces[1].boundingRect().left() > 320);
    const QRectF first = pieces[0].boundingRect();
    const QRectF second = pieces[1].boundingRect();
    // y grows downwards, so the spike to 50 shows as a small top in the first piece and the one to
    // -50 as a large bottom in the second.
    QVERIFY(first.top() < 10 && second.bottom() > 90);
    QVERIFY(TracePieces(shares, 1, ChartSpan::TenSeconds, 10'000, range, lane).isEmpty());
}

void TestReadoutWindow::gridFollowsTheWindow_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("four, square") << 4 << QSize(900, 450) << 2 << 2;
    QTest::newRow("four, wide") << 4 << QSize(1600, 150) << 4 << 1;
    QTest::newRow("four, tall") << 4 << QSize(300, 800) << 1 << 4;
    // Columns times rows may exceed the count: three displays get a two by two grid with one cell
    // left empty, where a single row would make each narrower.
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
    // Cells count from 0, so count - 1 is the last display. The whole cell must lie in the area,
    // or the display would be cut off at the window's edge.
    const QRect last = GridCell(shape, area, count - 1, 4);
    QVERIFY(QRect(QPoint(0, 0), area).contains(last));
}

void TestReadoutWindow::exportWritesOnlyRegularFilesWhole_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a FIFO nobody reads") << "fifo"
                                         << "not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "not a regular file";
    // The reason expected is the system's own text for ENOSPC, so the row holds in other languages
    // too.
    QTest::newRow("an old file on a full device")
        << "full" << QString::fromLocal8Bit(strerror(ENOSPC));
}

// A FIFO would hold the window in open() or write(); a full device must not
// leave half a file where a whole one was.
void TestReadoutWindow::exportWritesOnlyRegularFilesWhole() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, FourChannels));
    QVERIFY(w.loaded);
    QTemporaryDir target;
    // Declared after target and therefore destroyed before it, so the mount is gone by the time
    // the temporary folder is removed.
    std::optional<SmallFileSystem> device;
    const QString path = target.filePath(QStringLiteral("out.csv"));
    const QByteArray old = "old export\r\n";
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir(target.path()).mkdir(QStringLiteral("out.csv")));
    } else {
        // The order matters: the mount covers the folder, so the old file has to be written after
        // it, and fill() comes last or there would be no room for the old file.
        device.emplace(target.path());
        if (!device->mounted())
            QSKIP("no tmpfs can be mounted here");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        device->fill();
    }
    // Two hundred rows of over 30 bytes make more than 6000 bytes to export, more than a single
    // small write.
    for (int i = 0; i < 200; ++i) {
        w.clock += 20;
        QVERIFY(w.feed(pty, QByteArray::number(i) + ",1,2,3 and a long tail of text to fill\r\n"));
    }
    w.dialogs.saveAnswers.push_back(path);
    w.readout->cmdExport_Click();
    // Reaching this line already shows that the click returned and did not hang on the FIFO. One
    // box must name both the path and the reason.
    QCOMPARE(w.dialogs.boxes.size(), std::size_t(1));
    QVERIFY2(w.dialogs.boxes[0].text.contains(path) && w.dialogs.boxes[0].text.contains(reason),
             qPrintable(w.dialogs.boxes[0].text));
    if (device) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Hidden files are listed too, so a temporary file left behind by the failed export would
        // show up beside fill()'s own filler.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"filler", "out.csv"}));
    }
}

// Without traffic no timer of the window runs: the program sleeps.
void TestReadoutWindow::idleWindowSleeps() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, FourChannels));
    QVERIFY(w.loaded);
    // findChildren() searches the whole tree, so timers of the displays and the chart are counted
    // along with the window's own.
    const auto running = [&] {
        const QList<QTimer *> timers = w.readout->findChildren<QTimer *>();
        return std::count_if(timers.begin(), timers.end(),
                             [](const QTimer *t) { return t->isActive(); });
    };
    QCOMPARE(running(), 0);
    // 40 is under High2 and 1000 over Low3, so nothing flashes and the activity can die down after
    // the redraw.
    QVERIFY(w.feed(pty, "21,40,1000,3000\r\n"));
    QVERIFY(running() > 0);
    QTRY_COMPARE(w.readout->displays()[0]->Value(), 21.0f);
    QTRY_COMPARE(running(), 0);
}

void TestReadoutWindow::valuesNearTheEndsOfDoubleKeepTheRangeFinite() {
    const double big = 1.7e308;
    // Three ways to overflow or collapse: the width of -1.7e308 to 1.7e308 is beyond a double, two
    // equal values leave no width at all, and a margin added above the largest double would give
    // infinity.
    for (const std::vector<double> &values :
         {std::vector<double>{big, -big}, std::vector<double>{big, big},
          std::vector<double>{std::numeric_limits<double>::max(), 0}}) {
        const auto [low, high] =
            AutoRange(std::pair(*std::min_element(values.begin(), values.end()),
                                *std::max_element(values.begin(), values.end())));
        QVERIFY(std::isfinite(low) && std::isfinite(high));
        QVERIFY(low < high);
        QVERIFY(low <= *std::min_element(values.begin(), values.end()));
        QVERIFY(high >= *std::max_element(values.begin(), values.end()));
    }
}

// A board prints its header once at boot, long before anyone opens the
// window; the channels are named after it all the same.
void TestReadoutWindow::headerBeforeTheWindowOpenedNamesTheChannels() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    // A plain FormRig, because Window would open the readout at once, and here the header has to
    // come first.
    FormRig rig(PtySettings(pty));
    QVERIFY(rig.form->Form_Load());
    const ReadoutHost &host = rig.form->readout();
    QVERIFY(pty.write("boot v1.2\r\ntemp,humidity,pressure\r\nready\r\n"));
    // Headers are kept by separator and number of fields, so the data lines can later look up the
    // names that fit their own layout. The host listens to the port although no window exists yet.
    QTRY_VERIFY(host.headers().Names({FieldSeparator::Comma, 3}).has_value());
    rig.form->ShowReadout();
    ReadoutWindow *window = host.window();
    QVERIFY(pty.write("21.5,40,1013\r\n21.6,41,1012\r\n"));
    QTRY_COMPARE(window->displays().size(), std::size_t(3));
    QStringList names;
    for (const ChannelSpec &channel : window->readout().channels())
        names << channel.Name;
    QCOMPARE(names, (QStringList{"temp", "humidity", "pressure"}));

    // A port closed forgets what its device said.
    rig.form->terminal().Comm().setPortOpen(false);
    QCOMPARE(host.headers().size(), std::size_t(0));
}

// At 20 lines a second with some jitter the trace goes on; 1.5 s of
// silence, or a port lost, breaks it.
void TestReadoutWindow::silenceAndPortLossBreakTheTrace() {
    ChannelSpec channel;
    Readout readout({channel});
    qint64 clock = 0;
    readout.setClock([&] { return clock; });
    const auto feed = [&](int count, int step) {
        for (int i = 0; i < count; ++i) {
            // Alternates between 30 and 70 ms around a step of 50, so a gap has to be judged
            // against the usual pace and not against an exact interval.
            clock += step + (i % 2 ? 20 : -20);
            readout.TakeBlock("1\n2\n");
        }
    };
    const auto pieces = [&] {
        // The minute is longer than the 5.5 s the first three feeds and the pause take together,
        // so earlier pieces stay in view and the count can only grow.
        const auto shares = readout.chart().Shares(ChartSpan::OneMinute, clock);
        return TracePieces(shares, 0, ChartSpan::OneMinute, clock, {0, 3}, QRectF(0, 0, 600, 100))
            .size();
    };
    feed(40, 50);
    QCOMPARE(pieces(), 1);
    clock += 1500;
    feed(20, 50);
    QCOMPARE(pieces(), 2);
    // The next line follows after just 30 ms, so the third piece comes from the lost port and not
    // from elapsed time.
    readout.PortLost();
    feed(20, 50);
    QCOMPARE(pieces(), 3);
    // A slower device has a cadence of its own: one line a second is no gap.
    readout.setChannels({channel});
    // Setting the channels again must have emptied the chart, for the 30 seconds fed here would
    // leave the old pieces inside the minute. Intervals of 980 and 1020 ms are this device's
    // normal pace.
    feed(30, 1000);
    QCOMPARE(pieces(), 1);
}

// Each channel keeps at most HistoryPoints values; the export has a row a
// line that fed a channel, whichever channels it fed.
void TestReadoutWindow::historyKeepsItsBoundAndExportsEveryRow() {
    // Two channels of at most three values each. Channel 0 gets all six values and channel 1 gets
    // -3 and -6, so the two drop old values at different moments.
    ValueHistory history(2, 3);
    const double none = std::nan("");
    for (int i = 1; i <= 6; ++i)
        history.Add(i, {double(i), i % 3 == 0 ? -double(i) : none});
    QCOMPARE(history.points(0), 3);
    QCOMPARE(history.points(1), 2);
    std::vector<ValueRow> rows;
    history.ForEachRow([&](const ValueRow &row) { rows.push_back(row); });
    // Channel 0 keeps rows 4 to 6, channel 1 rows 3 and 6.
    QCOMPARE(int(rows.size()), 4);
    // Row 3 has lost channel 0's value to the bound but stays for the -3 of channel 1; a row goes
    // only when no channel has a value left in it.
    QCOMPARE(rows[0].ms, 3);
    QVERIFY(std::isnan(rows[0].values[0]));
    QCOMPARE(rows[0].values[1], -3.0);
    QCOMPARE(rows[3].values, (std::vector<double>{6, -6}));
    QCOMPARE(history.rows(), 4);

    const QList<QByteArray> lines = HistoryCsv(history, {"a (V)", "b, c"}).split('\n');
    // Header, four rows and the empty piece after the last line end. A heading with a comma is
    // quoted so that it stays one column, and a missing value leaves its cell empty.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QByteArray("time,a (V),\"b, c\"\r"));
    QVERIFY(lines[1].endsWith(".003,,-3\r"));
    QVERIFY(lines[2].endsWith(".004,4,\r"));
    QVERIFY(lines[4].endsWith(".006,6,-6\r"));

    // A bound of a million per channel holds a flood of them too.
    ValueHistory big(1, 1'000'000);
    for (int i = 0; i < 1'200'000; ++i)
        big.Add(i, {double(i)});
    QCOMPARE(big.points(0), 1'000'000);
    QCOMPARE(big.rows(), 1'000'000);
    std::vector<qint64> times;
    big.ForEachRow([&](const ValueRow &row) {
        QCOMPARE(row.values[0], double(row.ms));
        times.push_back(row.ms);
    });
    // 1,200,000 values less the million kept means the first 200,000 are gone.
    QCOMPARE(times.front(), 200'000);
    QCOMPARE(times.back(), 1'199'999);

    // A channel fed once keeps its value while the other floods past its
    // bound; the rows between, emptied, go instead of piling up.
    ValueHistory pinned(2, 1000);
    pinned.Add(0, {none, 42});
    for (int i = 1; i <= 100'000; ++i)
        pinned.Add(i, {double(i), none});
    // rows() may still count some emptied rows that wait to be cleared, up to twice the 1001 that
    // hold a value; ForEachRow() passes on just those 1001.
    QVERIFY(pinned.rows() <= 2 * 1001);
    rows.clear();
    pinned.ForEachRow([&](const ValueRow &row) { rows.push_back(row); });
    QCOMPARE(int(rows.size()), 1001);
    QCOMPARE(rows[0].ms, 0);
    QCOMPARE(rows[0].values[1], 42.0);
    // Channel 0 keeps its last 1000 values, 99,001 to 100,000, which follow directly after the
    // pinned row at 0.
    QCOMPARE(rows[1].ms, 99'001);
    QCOMPARE(rows[1000].values[0], 100'000.0);
    pinned.Add(100'001, {1, 2});
    QCOMPARE(pinned.points(1), 2);
}

// The rows' times, worked out once a second, are those of the row's own
// moment: before 1970, on the second, and where the clocks go forward.
void TestReadoutWindow::csvTimesAreLocalToTheMillisecond() {
    const QByteArray zone = qgetenv("TZ");
    // The expected texts depend on this zone's change of clocks. tzset() makes the C library take
    // up the new value, and both steps are undone at the end for the tests that follow.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const qint64 forward = 1'774'746'000'000; // 2026-03-29 02:00 CET
    CsvRows rows;
    // One CsvRows serves all these times, so what it remembers of the last second is put to the
    // test by neighbours, by jumps and by going back at the end. Before 1970 the second must be
    // rounded down: -1 belongs to the second before 0 and ends in .999, and -999 ends in .001.
    for (qint64 ms : {qint64(0), qint64(999), qint64(1000), qint64(-1), qint64(-999), qint64(-1000),
                      qint64(-1001), forward - 1001, forward - 1, forward, forward + 1,
                      forward + 999, forward + 1000, forward - 1}) {
        const QByteArray expected = QDateTime::fromMSecsSinceEpoch(ms)
                                        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                        .toLatin1() +
                                    ",1.5,\r\n";
        QCOMPARE(rows.Row({ms, {1.5, std::nan("")}}), expected);
    }
    // A null value means TZ was not set, and it has to be removed again: an empty TZ would mean
    // UTC, not the system's zone.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

// Rows reach the file as they come, after one header; a full disk stops the
// recording with one box, and the window goes on.
void TestReadoutWindow::recordingAppendsRowsUntilTheDiskIsFull() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, FourChannels));
    QVERIFY(w.loaded);
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("rec.csv"));
    w.dialogs.saveAnswers.push_back(path);
    w.readout->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.readout));
    // Starts the recording by its shortcut, which needs the window active; the later starts go
    // through the button's handler.
    QTest::keyClick(w.readout, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w.readout->recorder().active());
    QCOMPARE(w.readout->cmdRecord->text(), QStringLiteral("Stop &Recording"));
    QVERIFY(w.feed(pty, "1,2,3,4\r\n5,6,7,8\r\n"));
    w.readout->cmdRecord_Click();
    QVERIFY(!w.readout->recorder().active());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    // Header, two rows and the empty piece after the last line end. The 8 of the second row
    // appears scaled, as 0.008.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("time,Temp"));
    QVERIFY(lines[2].endsWith(",5,6,7,0.008\r"));
    file.close();

    // Mounted over the same folder, this hides the first recording, so the same path now names a
    // new file on the small device.
    SmallFileSystem device(target.path());
    if (!device.mounted())
        QSKIP("no tmpfs can be mounted here");
    w.dialogs.saveAnswers.push_back(path);
    w.readout->cmdRecord_Click();
    QVERIFY(w.readout->recorder().active());
    // Filled only once the recording is running, so the failure comes while rows are appended and
    // not when the file is opened.
    device.fill();
    // The failure need not show at the first row, so lines are fed until the box appears, with 400
    // as the limit.
    for (int i = 0; i < 400 && w.dialogs.boxes.empty(); ++i)
        QVERIFY(
            w.feed(pty, QByteArray::number(i) + ",2,3,4 with a tail to fill the disk soon\r\n"));
    QTRY_COMPARE(w.dialogs.boxes.size(), std::size_t(1));
    QVERIFY2(w.dialogs.boxes[0].text.startsWith("The recording to " + path + " stopped: "),
             qPrintable(w.dialogs.boxes[0].text));
    QVERIFY(!w.readout->recorder().active());
    QCOMPARE(w.readout->cmdRecord->text(), QStringLiteral("&Record CSV..."));
    QVERIFY(w.feed(pty, "9,9,9,9\r\n"));
    QTRY_COMPARE(w.readout->displays()[0]->Value(), 9.0f);
    QCOMPARE(w.dialogs.boxes.size(), std::size_t(1));
}

// A FIFO whose reader holds it open and takes nothing: Stop Recording gives
// up what the pipe cannot take, and one box says so, naming the file.
void TestReadoutWindow::stoppingARecordingNobodyReadsTellsTheLoss() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, FourChannels));
    QVERIFY(w.loaded);
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("rec.fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Opened without blocking, since no writer exists yet. With this reader in place the recording
    // can open its end, and as nothing is ever read here the pipe stays full once it fills.
    const int reader =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    constexpr int PipeSize = 4096;
    // F_SETPIPE_SZ returns the size really set, which may be larger than asked, so the comparison
    // makes sure of 4096 bytes. The 400 rows below, each over 30 bytes, are then about three times
    // what fits or more.
    QCOMPARE(::fcntl(reader, F_SETPIPE_SZ, PipeSize), PipeSize);
    w.dialogs.saveAnswers.push_back(path);
    w.readout->cmdRecord_Click();
    QVERIFY(w.readout->recorder().active());
    for (int i = 0; i < 40; ++i) {
        QByteArray lines;
        for (int j = 0; j < 10; ++j)
            lines += QByteArray::number(i * 10 + j) + ",2,3,4\r\n";
        w.clock += 20;
        QVERIFY(w.feed(pty, lines));
    }
    // The reader stays open until after this click: closed earlier, writes would fail with a
    // broken pipe, and the case of a full one would not be tested.
    w.readout->cmdRecord_Click();
    ::close(reader);
    QVERIFY(!w.readout->recorder().active());
    QTRY_COMPARE(w.dialogs.boxes.size(), std::size_t(1));
    const QString text = w.dialogs.boxes[0].text;
    QVERIFY2(text.startsWith("The recording to " + path + " stopped: ") && text.contains("lost"),
             qPrintable(text));
}

void TestReadoutWindow::legendClickHidesAndShowsAChannel() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, FourChannels));
    QVERIFY(w.loaded);
    StripChart &chart = *w.readout->chart();
    QVERIFY(QTest::qWaitForWindowExposed(w.readout));
    // Painting lays out the lanes, so the test repaints before each look at lanes() to see them
    // for the channels now shown.
    chart.repaint();
    QCOMPARE(chart.lanes().size(), std::size_t(4));
    // Taken once and used for both clicks, so the name of a hidden channel has to keep its place
    // in the legend for the second click to find it.
    const QPoint hum = chart.legendItems().at(1).center();
    QTest::mouseClick(&chart, Qt::LeftButton, {}, hum);
    QVERIFY(!chart.shown(1));
    chart.repaint();
    QCOMPARE(chart.lanes().size(), std::size_t(3));
    QTest::mouseClick(&chart, Qt::LeftButton, {}, hum);
    QVERIFY(chart.shown(1));
    // A click beside the names changes nothing.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(chart.width() - 2, chart.height() / 2));
    for (int i = 0; i < 4; ++i)
        QVERIFY(chart.shown(i));
}

// Temperature near 21, humidity near 40 and pressure near 1013: on one axis
// the first two would be flat lines; in lanes each spans most of its own.
void TestReadoutWindow::lanesFitChannelsOfVeryDifferentRanges() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Window w(PtySettings(pty, "[Readout]\r\nChannels=3\r\nName1=temp\r\nField1=1\r\n"
                              "Name2=hum\r\nField2=2\r\nName3=pres\r\nField3=3\r\n"));
    QVERIFY(w.loaded);
    w.readout->resize(800, 700);
    QByteArray lines;
    for (int i = 0; i < 200; ++i) {
        // The phase runs through one full circle, so temperature covers 20.5 to 21.5 and humidity
        // 35 to 45. number() writes six digits, so pressure comes as hundredths between 1012.98
        // and 1013.02, a few steps that still have to fill its lane.
        const double phase = i / 200.0 * 6.283;
        lines += QByteArray::number(21 + 0.5 * std::sin(phase)) + ',' +
                 QByteArray::number(40 + 5 * std::cos(phase)) + ',' +
                 QByteArray::number(1013 + 0.02 * std::sin(3 * phase)) + "\r\n";
    }
    // The lines as if they had come over the last eight seconds.
    ChannelList channels = w.readout->readout().channels();
    Readout &readout = w.readout->readout();
    // 200 lines at 40 ms make 8000 ms, so the last numbers fall exactly on w.clock. They go
    // straight into TakeBlock(), which spares the port and the wait.
    qint64 at = w.clock - 8000;
    readout.setClock([&] { return at; });
    for (const QByteArray &line : lines.split('\n')) {
        at += 40;
        readout.TakeBlock(line + '\n');
    }
    // Gives the readout its usual clock back before the chart is drawn. It also drops the
    // reference to at, a local that ends before w does.
    readout.setClock([&] { return w.clock; });
    QVERIFY(QTest::qWaitForWindowExposed(w.readout));
    StripChart &chart = *w.readout->chart();
    const QImage picture = chart.grab().toImage();
    QCOMPARE(chart.lanes().size(), std::size_t(3));
    for (int c = 0; c < 3; ++c) {
        const QRect lane = chart.lanes()[std::size_t(c)].toRect();
        const QColor trace = StripChart::TraceColor(c);
        // The bounds start crossed over, so a lane in which no pixel has the trace's colour gives
        // a negative height and fails the check.
        int top = lane.bottom();
        int bottom = lane.top();
        for (int y = lane.top(); y <= lane.bottom(); ++y)
            for (int x = lane.left(); x <= lane.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // The sum of the three differences may reach 59, which lets in pixels slightly
                // blended with the background at the edges of the line.
                if (std::abs(pixel.red() - trace.red()) + std::abs(pixel.green() - trace.green()) +
                        std::abs(pixel.blue() - trace.blue()) <
                    60) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        QVERIFY2(bottom - top >= lane.height() * 3 / 4,
                 qPrintable(QStringLiteral("lane %1: %2 of %3 rows")
                                .arg(c)
                                .arg(bottom - top)
                                .arg(lane.height())));
    }
}

void TestReadoutWindow::axisLabelsTellTheEndsApart_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("lowText");
    QTest::addColumn<QString>("highText");
    // The ends differ by 0.004, so three decimals are needed to tell them apart, while the wide
    // range below gets by with one and 87.25 becomes 87.3.
    QTest::newRow("pressure within hundredths") << 1013.018 << 1013.022 << "1013.018"
                                                << "1013.022";
    QTest::newRow("a wide range") << -12.5 << 87.25 << "-12.5"
                                  << "87.3";
    QTest::newRow("near the ends of double") << -1.7e308 << 1.7e308 << "-1.7e+308"
                                             << "1.7e+308";
}

void TestReadoutWindow::axisLabelsTellTheEndsApart() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, lowText);
    QFETCH(QString, highText);
    // Half the range, with each end halved before the subtraction: for -1.7e308 and 1.7e308 the
    // full difference would overflow to infinity, while this gives 1.7e308.
    const double width = high / 2 - low / 2;
    QCOMPARE(AxisLabel(low, width), lowText);
    QCOMPARE(AxisLabel(high, width), highText);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestReadoutWindow)
#include "tst_readoutwindow.moc"
