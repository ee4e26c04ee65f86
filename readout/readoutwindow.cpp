/*
 * Shows the readout's values as a grid of LED displays above a strip chart, with controls for
 * span, layout, pausing, CSV files and channels. Blocks go from the terminal straight to the
 * readout, whose Changed signal only starts two single-shot timers; the drawing happens when these
 * fire. The displays, the alarm flags and the readout's channels share one index, so each change
 * of channels must be followed by BuildDisplays and by ChannelsChanged on the chart. Recording
 * runs beside this, fed by the readout's row signal while that is connected.
 */
#include "readoutwindow.h"

#include "channelsdialog.h"
#include "lineparse.h"
#include "log/frameclock.h"
#include "platform/core/errors.h"
#include "platform/core/filereplace.h"
#include "platform/core/logging.h"
#include "platform/gui/dialogs.h"
#include "readoutgrid.h"
#include "stripchart.h"
#include "stripchartlayout.h"
#include "terminal/terminal.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <limits>
#include <utility>

namespace Tarvelink {

namespace {

constexpr WinColor CaptionColor = RGBColor(192, 192, 192);
// These two stand in where a channel sets no colour of its own.
constexpr WinColor ControlOnColor = 0x00FFFF;
constexpr WinColor ControlOffColor = 0xFF0000;
constexpr int GridGap = 4;
// These numbers serve both as caption indexes and as font numbers: SetUpDisplay gives caption i
// the font i, and PlaceDisplay sets the fonts under the same numbers.
constexpr int NameCaption = 0;
constexpr int UnitCaption = 1;
constexpr int StatsCaption = 2;
// Width to height of a display of the default seven digits with captions.
constexpr double DisplayAspect = 3.2;
const QSize DefaultSize(760, 600);

QString SpanCaption(ChartSpan span) {
    switch (span) {
    case ChartSpan::TenSeconds:
        return QStringLiteral("10 s");
    case ChartSpan::OneMinute:
        return QStringLiteral("1 min");
    case ChartSpan::TenMinutes:
        // Leaves the switch for the return below it, so the function returns a text on every path.
        break;
    }
    return QStringLiteral("10 min");
}

// Empty when written, else why not.
QString WriteWholeFile(const QString &path, const QByteArray &content) {
    // The function passed in ignores the old content and returns the new content whole, so nothing
    // of an existing file is merged.
    const FileWrite written =
        ReplaceFile(path, std::numeric_limits<qint64>::max(),
                    [&](const std::optional<QByteArray> &) { return std::optional(content); });
    // A refusal gets its wording here; other outcomes pass on their own reason.
    if (written.outcome == FileWrite::Outcome::Refused)
        return QStringLiteral("it is not a regular file that can be written");
    return written.reason;
}

} // namespace

ReadoutWindow::ReadoutWindow(Terminal &terminal, Dialogs &dialogs, const ReadoutSettings &settings,
                             const HeaderBook *headers, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs),
      m_readout(settings.Channels, settings.HistoryPoints), m_alarmColor(settings.AlarmColor) {
    setWindowTitle(QStringLiteral("Readout"));
    m_readout.setHeaders(headers);
    CreateControls();
    // The saved span is used as a list index, so the enum, ChartSpans and the list must keep one
    // order. A changed index runs cmbSpan_Change, which passes the span to the chart; it needs the
    // chart from CreateControls, and finds no displays yet.
    cmbSpan->setCurrentIndex(int(settings.Span));
    cmbLayout->setCurrentIndex(int(settings.Layout));
    resize(DefaultSize);

    connect(&terminal, &Terminal::BlockReceived, &m_readout, &Readout::TakeBlock);
    MSComm &comm = terminal.Comm();
    connect(&comm, &MSComm::PortStateChanged, this, [this, &comm] {
        if (!comm.portOpen())
            m_readout.PortLost();
    });
    // The readout emits this before Changed for the same block, so the displays match the new
    // channels before a redraw is asked for.
    connect(&m_readout, &Readout::ChannelsFound, this, [this] {
        qCDebug(lcReadout) << "channels set up from the lines:" << ColumnNames();
        BuildDisplays();
        m_chart->ChannelsChanged();
    });
    connect(&m_readout, &Readout::Changed, this, &ReadoutWindow::Readout_Changed);
    connect(&m_recorder, &CsvRecorder::Failed, this, &ReadoutWindow::Recorder_Failed);
    // Both redraws wait for a change and run once for it, so a window
    // without traffic never wakes the program.
    m_timDisplays->setSingleShot(true);
    m_timDisplays->setInterval(DisplayIntervalMs);
    connect(m_timDisplays, &QTimer::timeout, this, &ReadoutWindow::timDisplays_Timer);
    m_timChart->setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent of its interval, too loose for a wait that
    // aims at a frame.
    m_timChart->setTimerType(Qt::PreciseTimer);
    connect(m_timChart, &QTimer::timeout, this, &ReadoutWindow::timChart_Timer);
    // Comes last, once the controls it measures exist. With no saved channels it makes no
    // displays, and the ChannelsFound handler makes them later.
    BuildDisplays();
}

void ReadoutWindow::CreateControls() {
    cmbSpan = new QComboBox;
    for (ChartSpan span : ChartSpans)
        cmbSpan->addItem(SpanCaption(span));
    cmbLayout = new QComboBox;
    cmbLayout->addItems({QStringLiteral("Lanes"), QStringLiteral("Shared")});
    cmbLayout->setToolTip(QStringLiteral("A lane per channel, or one axis for all"));
    cmdPause = new QPushButton(QStringLiteral("&Pause"));
    cmdPause->setCheckable(true);
    cmdRecord = new QPushButton(QStringLiteral("&Record CSV..."));
    cmdRecord->setToolTip(QStringLiteral("Ctrl+Shift+E"));
    cmdExport = new QPushButton(QStringLiteral("&Export CSV..."));
    cmdExport->setToolTip(QStringLiteral("Ctrl+E"));
    cmdChannels = new QPushButton(QStringLiteral("&Channels..."));

    auto *bar = new QHBoxLayout;
    bar->addWidget(cmdChannels);
    bar->addStretch(1);
    bar->addWidget(cmbLayout);
    bar->addWidget(cmbSpan);
    bar->addWidget(cmdPause);
    bar->addWidget(cmdRecord);
    bar->addWidget(cmdExport);

    m_grid = new QWidget;
    m_grid->setMinimumSize(200, 60);
    // The displays are placed by hand and not by a layout, so eventFilter has to see the grid's
    // resizes.
    m_grid->installEventFilter(this);
    m_chart = new StripChart(m_readout);
    m_chart->setMinimumHeight(120);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_chart);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    // The splitter shares out its real height in the ratio of these numbers, so equal ones give
    // each part half.
    splitter->setSizes({1000, 1000});

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(6, 6, 6, 6);
    all->addLayout(bar);
    all->addWidget(splitter, 1);

    // Makes a shortcut that works anywhere in the window. The action must be added to the window,
    // since one that belongs to no widget never triggers.
    const auto shortcut = [this](const QKeySequence &keys, void (ReadoutWindow::*run)()) {
        auto *action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, run);
        addAction(action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), &ReadoutWindow::cmdExport_Click);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &ReadoutWindow::cmdRecord_Click);

    // Connected after the lists are filled: the first item added becomes the current one, and that
    // change should not run the handlers.
    connect(cmbSpan, &QComboBox::currentIndexChanged, this, &ReadoutWindow::cmbSpan_Change);
    connect(cmbLayout, &QComboBox::currentIndexChanged, this, &ReadoutWindow::cmbLayout_Change);
    connect(cmdPause, &QPushButton::clicked, this, &ReadoutWindow::cmdPause_Click);
    connect(cmdRecord, &QPushButton::clicked, this, &ReadoutWindow::cmdRecord_Click);
    connect(cmdExport, &QPushButton::clicked, this, &ReadoutWindow::cmdExport_Click);
    connect(cmdChannels, &QPushButton::clicked, this, &ReadoutWindow::cmdChannels_Click);
}

// Collected from the live controls and the readout and not from the settings passed in, so
// channels that were found from the lines are included.
ReadoutSettings ReadoutWindow::settings() const {
    ReadoutSettings s;
    s.Geometry = geometry();
    s.Span = Span();
    s.Layout = m_chart->chartLayout();
    s.HistoryPoints = m_readout.history().limit();
    s.AlarmColor = m_alarmColor;
    s.Channels = m_readout.channels();
    return s;
}

ChartSpan ReadoutWindow::Span() const {
    // The current index is -1 when nothing is selected; the bounds turn that into the first span.
    return ChartSpans[size_t(qBound(0, cmbSpan->currentIndex(), int(ChartSpans.size()) - 1))];
}

QStringList ReadoutWindow::ColumnNames() const {
    QStringList names;
    // A channel named Supply with the unit V becomes "Supply (V)"; without a unit the name stands
    // alone.
    for (const ChannelSpec &channel : m_readout.channels())
        names << (channel.Unit.isEmpty()
                      ? channel.Name
                      : channel.Name + QStringLiteral(" (") + channel.Unit + QStringLiteral(")"));
    return names;
}

// Replaces all displays with one for each current channel. Call it after the readout has its new
// channels, since it takes their number, colours and digits from there.
void ReadoutWindow::BuildDisplays() {
    for (NumberLED *led : m_displays)
        delete led;
    m_displays.clear();
    for (const ChannelSpec &channel : m_readout.channels()) {
        auto *led = new NumberLED(m_grid);
        SetUpDisplay(*led, channel);
        // A child added to a parent that is already visible stays hidden until it is shown.
        led->show();
        m_displays.push_back(led);
    }
    // All alarms start off, so the next tick switches on the flash of a value that is outside its
    // limits.
    m_alarms.assign(m_displays.size(), false);
    // A count that differs from the readout's own, so the next tick fills the new displays instead
    // of returning early.
    m_shownChanges = m_readout.changes() - 1;
    LayoutDisplays();
}

// Sets what depends on the channel alone. Sizes, positions and fonts depend on the display's place
// and are left to PlaceDisplay.
void ReadoutWindow::SetUpDisplay(NumberLED &led, const ChannelSpec &channel) {
    led.setMode(1);
    led.setAdjustMode(0);
    led.setLEDBitNum(channel.Digits);
    led.setDecimalNum(channel.Decimals);
    led.setLedOnColor(channel.OnColor.value_or(ControlOnColor));
    led.setLedOffColor(channel.OffColor.value_or(ControlOffColor));
    led.setFontNum(3);
    led.setCaptionNum(3);
    // The third caption stays empty until SetStats writes the figures.
    const QString texts[3] = {channel.Name, channel.Unit, QString()};
    for (int i = 0; i < 3; ++i) {
        CaptionPtr caption = led.Caption(i);
        caption->setText(texts[i]);
        caption->setFontID(i);
        caption->setColor(CaptionColor);
    }
}

// The digit row as large as the display's place allows, the name and unit
// above it and the figures of the span under it, in fonts that grow with it.
void ReadoutWindow::PlaceDisplay(NumberLED &led, const ChannelSpec &channel) {
    const int pixels = CaptionPixels(led.height());
    auto nameFont = std::make_shared<QFont>(font());
    nameFont->setPixelSize(pixels);
    nameFont->setBold(true);
    auto unitFont = std::make_shared<QFont>(font());
    unitFont->setPixelSize(pixels);
    auto statsFont = std::make_shared<QFont>(font());
    // The same formula as statsPixels in LayoutDisplay, which reserves the room for this font;
    // change both together.
    statsFont->setPixelSize(std::max(9, pixels * 3 / 4));
    // Measured in the font just sized, because LayoutDisplay needs the width to set the unit
    // against the right edge.
    const int unitWidth = QFontMetrics(*unitFont).horizontalAdvance(channel.Unit);
    const DisplayLayout layout = LayoutDisplay(led.size(), channel.Digits, unitWidth);
    led.setLedSize(layout.ledSize);
    led.setLedPosX(layout.ledPosX);
    led.setLedPosY(layout.ledPosY);
    const QPointF places[3] = {layout.namePos, layout.unitPos, layout.statsPos};
    for (int i = 0; i < 3; ++i) {
        led.Caption(i)->setX(float(places[i].x()));
        led.Caption(i)->setY(float(places[i].y()));
    }
    led.setFont(NameCaption, nameFont);
    led.setFont(UnitCaption, unitFont);
    led.setFont(StatsCaption, statsFont);
}

void ReadoutWindow::LayoutDisplays() {
    const ChannelList &channels = m_readout.channels();
    // Without displays FitGrid returns a 1 x 1 grid and the loop does nothing.
    const GridShape shape = FitGrid(int(m_displays.size()), m_grid->size(), DisplayAspect);
    for (std::size_t i = 0; i < m_displays.size(); ++i) {
        m_displays[i]->setGeometry(GridCell(shape, m_grid->size(), int(i), GridGap));
        PlaceDisplay(*m_displays[i], channels[i]);
    }
}

bool ReadoutWindow::eventFilter(QObject *watched, QEvent *event) {
    // The grid already has its new size when this event arrives. The event is passed on, so the
    // grid still handles it.
    if (watched == m_grid && event->type() == QEvent::Resize)
        LayoutDisplays();
    return QWidget::eventFilter(watched, event);
}

void ReadoutWindow::Readout_Changed() {
    // A running timer is left alone: restarting it at each block would push the redraw back for as
    // long as blocks kept coming.
    if (!m_timDisplays->isActive())
        m_timDisplays->start();
    // Waits for the next frame and then for ChartFrames - 1 more, so changes within that time
    // share one chart redraw.
    if (!m_timChart->isActive())
        m_timChart->start(MsToNextFrame() + (ChartFrames - 1) * FrameMs);
}

// Each display draws once a tick at most: the figures under it are set
// before the value that draws it, and drawn alone only when the value did
// not draw (unchanged, or waiting for a flash).
void ReadoutWindow::timDisplays_Timer() {
    // Returns before the count is noted, so what arrived while minimised is still shown on the
    // first tick after a later change.
    if (m_readout.changes() == m_shownChanges || isMinimized())
        return;
    m_shownChanges = m_readout.changes();
    const ChannelList &channels = m_readout.channels();
    const auto &values = m_readout.values();
    // Fetched once for all displays. While paused, chartTime stands still and the figures stay
    // with the held chart.
    const std::vector<const ChartHistory::Share *> shares =
        m_readout.chart().Shares(Span(), m_readout.chartTime());
    for (std::size_t i = 0; i < m_displays.size() && i < values.size(); ++i) {
        NumberLED &led = *m_displays[i];
        bool drawn = false;
        const bool figures = SetStats(i, shares);
        if (values[i]) {
            const float value = float(*values[i]);
            // Must be worked out before setValue, after which the old value is gone. Both sides
            // are floats, so a change too small for a float does not count as drawn.
            drawn = value != led.Value() && !led.FlashEnabled();
            led.setValue(value);
            // Judged on the full double and not on the float that is shown.
            const bool alarm = OutsideLimits(channels[i], *values[i]);
            // Acts only when the alarm state flips, so a value that stays outside its limits does
            // not restart the flash at each tick. Coming back inside restores the channel's own
            // colour.
            if (alarm != m_alarms[i]) {
                m_alarms[i] = alarm;
                led.setFlashEnabled(alarm);
                led.setLedOnColor(alarm ? m_alarmColor
                                        : channels[i].OnColor.value_or(ControlOnColor));
                // A flash may have left the digits dark; and a value written
                // while flashing waits for the next tick.
                led.Refresh();
                drawn = true;
            }
        }
        if (figures && !drawn)
            led.Refresh();
    }
}

// The minimum, maximum and mean of the span shown under display i; whether
// they changed.
bool ReadoutWindow::SetStats(std::size_t i,
                             const std::vector<const ChartHistory::Share *> &shares) {
    const SpanStats stats = ChannelStats(shares, int(i));
    const QString text =
        StatsText(stats.count, stats.low, stats.high, stats.mean, m_readout.channels()[i].Decimals);
    const CaptionPtr caption = m_displays[i]->Caption(StatsCaption);
    // Compares the finished text, so a mean that moves by less than the shown decimals causes no
    // redraw.
    if (caption->Text() == text)
        return false;
    caption->setText(text);
    return true;
}

// Brings the figures up to date outside the tick, when the span changes but no value does.
// SetStats only stores the text, so the display is refreshed here.
void ReadoutWindow::ShowStats() {
    const std::vector<const ChartHistory::Share *> shares =
        m_readout.chart().Shares(Span(), m_readout.chartTime());
    for (std::size_t i = 0; i < m_displays.size(); ++i)
        if (SetStats(i, shares))
            m_displays[i]->Refresh();
}

// A minimised window draws nothing; its values and chart rows still follow.
void ReadoutWindow::timChart_Timer() {
    if (!isMinimized())
        m_chart->update();
}

void ReadoutWindow::cmbSpan_Change() {
    m_chart->setSpan(Span());
    ShowStats();
}

void ReadoutWindow::cmbLayout_Change() {
    // Index 1 is "Shared", the second item that CreateControls adds.
    m_chart->setChartLayout(cmbLayout->currentIndex() == 1 ? ChartLayout::Shared
                                                           : ChartLayout::Lanes);
}

void ReadoutWindow::cmdPause_Click() {
    m_readout.setPaused(cmdPause->isChecked());
    cmdPause->setText(cmdPause->isChecked() ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
    // Redraws at once, since neither pausing nor resuming emits Changed and a quiet port would
    // leave the old picture.
    m_chart->update();
}

// Every value kept since the window opened. Only a regular file is written,
// beside the old one and renamed over it, so a FIFO never holds the window
// and a full disk leaves an existing file as it was.
void ReadoutWindow::cmdExport_Click() {
    const QString path = m_dialogs.GetSaveFileName(this, QDir::homePath());
    if (path.isEmpty())
        return;
    // The whole CSV is built in memory before the file is touched.
    const QString failure = WriteWholeFile(path, HistoryCsv(m_readout.history(), ColumnNames()));
    qCDebug(lcReadout) << "export of" << m_readout.history().rows() << "rows to" << path
                       << (failure.isEmpty() ? QStringLiteral("written") : failure);
    if (!failure.isEmpty())
        m_dialogs.MessageBox(
            this,
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), failure),
            QStringLiteral("Readout"), MsgIcon::Error);
}

// Starts a recording, or stops the one running.
void ReadoutWindow::cmdRecord_Click() {
    if (m_recorder.active()) {
        m_recorder.Stop();
        RecordingChanged();
        return;
    }
    const QString path = m_dialogs.GetAppendFileName(this, QDir::homePath());
    if (!path.isEmpty()) {
        try {
            m_recorder.Start(path, ColumnNames());
        } catch (const Error &error) {
            m_dialogs.MessageBox(this,
                                 QStringLiteral("The recording to %1 cannot start: %2")
                                     .arg(QDir::toNativeSeparators(path), error.description()),
                                 QStringLiteral("Readout"), MsgIcon::Error);
        }
    }
    // Runs after success, failure and an empty path alike: the button and the connection follow
    // active() and not what was asked for.
    RecordingChanged();
}

void ReadoutWindow::Recorder_Failed(const QString &path, const QString &description) {
    // Before the message box, so that the button and the row connection are already right while it
    // is open.
    RecordingChanged();
    m_dialogs.MessageBox(this,
                         QStringLiteral("The recording to %1 stopped: %2")
                             .arg(QDir::toNativeSeparators(path), description),
                         QStringLiteral("Readout"), MsgIcon::Error);
}

// The rows go to the recorder only while it records: without a listener the
// readout makes none.
void ReadoutWindow::RecordingChanged() {
    const bool active = m_recorder.active();
    // The stored connection makes repeated calls harmless: a second connect would hand each row to
    // the recorder twice. The exchange empties the handle, so the next start connects again.
    if (active && !m_recording)
        m_recording = connect(&m_readout, &Readout::RowTaken, &m_recorder, &CsvRecorder::Take);
    else if (!active && m_recording)
        disconnect(std::exchange(m_recording, {}));
    cmdRecord->setText(active ? QStringLiteral("Stop &Recording")
                              : QStringLiteral("&Record CSV..."));
}

void ReadoutWindow::cmdChannels_Click() {
    ChannelsDialog dialog(m_readout.channels(), this);
    m_dialogs.ShowModal(dialog);
    // Accepting unchanged channels also ends here, because setChannels would clear the values, the
    // history and the chart for nothing.
    if (dialog.result() != QDialog::Accepted || dialog.channels() == m_readout.channels())
        return;
    // A recording's columns are those it started with.
    m_recorder.Stop();
    RecordingChanged();
    // The order matters: BuildDisplays and the chart both read the channels from the readout.
    m_readout.setChannels(dialog.channels());
    BuildDisplays();
    m_chart->ChannelsChanged();
}

} // namespace Tarvelink
