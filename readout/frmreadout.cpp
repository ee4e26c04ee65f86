/*
 * Shows a number display for each channel above a strip chart, both fed by the blocks the terminal
 * receives. Incoming blocks go straight to m_readout, and two timers read from it, so drawing does
 * not follow the line rate. m_displays, m_alarms and m_series run parallel to the channel list and
 * are matched by index. After any change of that list BuildDisplays and BuildSeries must therefore
 * both run before a timer or a resize uses them. Export reads the same history as the chart.
 */
#include "frmreadout.h"

#include "frmchannels.h"
#include "lineparse.h"
#include "platform/gui/dialogs.h"
#include "readoutgrid.h"
#include "terminal/terminal.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>

namespace Tarvelink {

namespace {

constexpr WinColor CaptionColor = RGBColor(192, 192, 192);
// This and the next colour stand in for a channel that sets none of its own.
constexpr WinColor ControlOnColor = 0x00FFFF;
constexpr WinColor ControlOffColor = 0xFF0000;
constexpr int GridGap = 4;
// Width to height of a display of the default seven digits with captions.
constexpr double DisplayAspect = 3.2;
const QSize DefaultSize(760, 560);

QString SpanCaption(ChartSpan span) {
    switch (span) {
    case ChartSpan::TenSeconds:
        return QStringLiteral("10 s");
    case ChartSpan::OneMinute:
        return QStringLiteral("1 min");
    case ChartSpan::TenMinutes:
        break;
    }
    return QStringLiteral("10 min");
}

// A saved place that no screen shows any more is not restored.
bool OnSomeScreen(const QRect &geometry) {
    // Any overlap is enough, so a window lying mostly off a screen is still restored.
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(geometry))
            return true;
    return false;
}

} // namespace

frmReadout::frmReadout(Terminal &terminal, Dialogs &dialogs, const ReadoutSettings &settings,
                       QWidget *parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs), m_readout(settings.Channels),
      m_alarmColor(settings.AlarmColor) {
    setWindowTitle(QStringLiteral("Readout"));
    CreateControls();
    // CreateControls has already connected the box, so a span other than the first runs
    // timChart_Timer here. That works because the axes exist and m_series is still empty.
    cmbSpan->setCurrentIndex(int(settings.Span));
    // An empty rectangle means there is no place to restore, and DefaultSize is used.
    m_placeKept = !settings.Geometry.isEmpty() && OnSomeScreen(settings.Geometry);
    if (m_placeKept)
        setGeometry(settings.Geometry);
    else
        resize(DefaultSize);

    connect(&terminal, &Terminal::BlockReceived, &m_readout, &Readout::TakeBlock);
    // Both are rebuilt because both hold one item for each channel.
    connect(&m_readout, &Readout::ChannelsFound, this, [this] {
        BuildDisplays();
        BuildSeries();
    });
    m_timDisplays.setInterval(DisplayIntervalMs);
    connect(&m_timDisplays, &QTimer::timeout, this, &frmReadout::timDisplays_Timer);
    m_timDisplays.start();
    m_timChart.setInterval(ChartIntervalMs);
    connect(&m_timChart, &QTimer::timeout, this, &frmReadout::timChart_Timer);
    m_timChart.start();
    // The timers already run but fire only from the event loop, so the first tick finds displays
    // and series built.
    BuildDisplays();
    BuildSeries();
}

void frmReadout::CreateControls() {
    cmbSpan = new QComboBox;
    // Entries follow the order of ChartSpans, so the box's index is also the index of the span.
    // The constructor and Span() rely on that.
    for (ChartSpan span : ChartSpans)
        cmbSpan->addItem(SpanCaption(span));
    cmdPause = new QPushButton(QStringLiteral("&Pause"));
    cmdPause->setCheckable(true);
    cmdExport = new QPushButton(QStringLiteral("&Export CSV..."));
    cmdChannels = new QPushButton(QStringLiteral("&Channels..."));

    auto *bar = new QHBoxLayout;
    bar->addWidget(cmdChannels);
    bar->addStretch(1);
    bar->addWidget(cmbSpan);
    bar->addWidget(cmdPause);
    bar->addWidget(cmdExport);

    m_grid = new QWidget;
    m_grid->setMinimumSize(200, 60);
    // The grid is a plain QWidget, so its resizes are caught by eventFilter, which lays the
    // displays out anew.
    m_grid->installEventFilter(this);

    m_axisX = new QValueAxis;
    m_axisX->setTitleText(QStringLiteral("seconds"));
    m_axisX->setLabelFormat(QStringLiteral("%g"));
    m_axisY = new QValueAxis;
    m_chart = new QChart;
    // The chart takes ownership of its axes, and the chart view below that of the chart.
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chartView = new QChartView(m_chart);
    m_chartView->setMinimumHeight(120);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_chartView);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    // Only the proportion counts: the splitter scales two equal sizes to the height there is, half
    // for each pane.
    splitter->setSizes({1000, 1000});

    // The controls were made without a parent. The layout gives them this window, and the splitter
    // owns the grid and the chart view, so none needs deleting by hand.
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(6, 6, 6, 6);
    all->addLayout(bar);
    all->addWidget(splitter, 1);

    connect(cmbSpan, &QComboBox::currentIndexChanged, this, &frmReadout::cmbSpan_Change);
    connect(cmdPause, &QPushButton::clicked, this, &frmReadout::cmdPause_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmReadout::cmdExport_Click);
    connect(cmdChannels, &QPushButton::clicked, this, &frmReadout::cmdChannels_Click);
}

ReadoutSettings frmReadout::settings() const {
    ReadoutSettings s;
    // geometry() leaves out the window frame, as setGeometry in the constructor expects, so the
    // window does not creep from one session to the next.
    s.Geometry = geometry();
    s.Span = Span();
    s.AlarmColor = m_alarmColor;
    s.Channels = m_readout.channels();
    return s;
}

ChartSpan frmReadout::Span() const {
    // A box without a selection gives -1, which becomes the first span instead of an index outside
    // the array.
    return ChartSpans[size_t(qBound(0, cmbSpan->currentIndex(), int(ChartSpans.size()) - 1))];
}

QStringList frmReadout::ColumnNames() const {
    QStringList names;
    // These become the CSV's column names: a channel Temp with unit C gives "Temp (C)", one
    // without a unit just its name.
    for (const ChannelSpec &channel : m_readout.channels())
        names << (channel.Unit.isEmpty()
                      ? channel.Name
                      : channel.Name + QStringLiteral(" (") + channel.Unit + QStringLiteral(")"));
    return names;
}

void frmReadout::BuildDisplays() {
    for (NumberLED *led : m_displays)
        delete led;
    m_displays.clear();
    for (const ChannelSpec &channel : m_readout.channels()) {
        auto *led = new NumberLED(m_grid);
        SetUpDisplay(*led, channel);
        // A child added to a parent already on screen stays hidden until it is shown.
        led->show();
        m_displays.push_back(led);
    }
    // New displays do not flash yet, so false matches them. The next tick raises the alarm again
    // for a value still outside its limits.
    m_alarms.assign(m_displays.size(), false);
    // Makes the count differ from the current one, so the next tick fills the new displays even
    // when no value has come since.
    m_shownChanges = m_readout.changes() - 1;
    LayoutDisplays();
}

void frmReadout::SetUpDisplay(NumberLED &led, const ChannelSpec &channel) {
    led.setMode(1);
    led.setAdjustMode(0);
    led.setLEDBitNum(channel.Digits);
    led.setDecimalNum(channel.Decimals);
    led.setLedOnColor(channel.OnColor.value_or(ControlOnColor));
    led.setLedOffColor(channel.OffColor.value_or(ControlOffColor));
    // Two fonts and two captions: index 0 is the name, index 1 the unit. PlaceDisplay uses the
    // same indexes for positions and fonts.
    led.setFontNum(2);
    led.setCaptionNum(2);
    const QString texts[2] = {channel.Name, channel.Unit};
    for (int i = 0; i < 2; ++i) {
        CaptionPtr caption = led.Caption(i);
        caption->setText(texts[i]);
        caption->setFontID(i);
        caption->setColor(CaptionColor);
    }
}

// The digit row as large as the display's place allows, the name and unit
// in a font that grows with it.
void frmReadout::PlaceDisplay(NumberLED &led, const ChannelSpec &channel) {
    const int pixels = CaptionPixels(led.height());
    auto nameFont = std::make_shared<QFont>(font());
    nameFont->setPixelSize(pixels);
    nameFont->setBold(true);
    auto unitFont = std::make_shared<QFont>(font());
    unitFont->setPixelSize(pixels);
    // Measured before the layout, which needs the unit's width in the very font it will be drawn
    // with.
    const int unitWidth = QFontMetrics(*unitFont).horizontalAdvance(channel.Unit);
    const DisplayLayout layout = LayoutDisplay(led.size(), channel.Digits, unitWidth);
    led.setLedSize(layout.ledSize);
    led.setLedPosX(layout.ledPosX);
    led.setLedPosY(layout.ledPosY);
    const QPointF places[2] = {layout.namePos, layout.unitPos};
    for (int i = 0; i < 2; ++i) {
        led.Caption(i)->setX(float(places[i].x()));
        led.Caption(i)->setY(float(places[i].y()));
    }
    led.setFont(0, nameFont);
    led.setFont(1, unitFont);
}

void frmReadout::LayoutDisplays() {
    // channels[i] is read for each display, so this needs BuildDisplays to have run since the list
    // last changed.
    const ChannelList &channels = m_readout.channels();
    const GridShape shape = FitGrid(int(m_displays.size()), m_grid->size(), DisplayAspect);
    for (std::size_t i = 0; i < m_displays.size(); ++i) {
        m_displays[i]->setGeometry(GridCell(shape, m_grid->size(), int(i), GridGap));
        PlaceDisplay(*m_displays[i], channels[i]);
    }
}

bool frmReadout::eventFilter(QObject *watched, QEvent *event) {
    // The grid already has its new size when this event arrives. The event is passed on, not
    // swallowed.
    if (watched == m_grid && event->type() == QEvent::Resize)
        LayoutDisplays();
    return QWidget::eventFilter(watched, event);
}

void frmReadout::BuildSeries() {
    for (QLineSeries *series : m_series) {
        // Removing a series hands it back to the caller, so it must be deleted here.
        m_chart->removeSeries(series);
        delete series;
    }
    m_series.clear();
    for (const ChannelSpec &channel : m_readout.channels()) {
        auto *series = new QLineSeries;
        series->setName(channel.Name);
        // The series must be in the chart first: only then can it be attached to the axes, and
        // only then does the legend have a marker for it.
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
        m_series.push_back(series);
        for (QLegendMarker *marker : m_chart->legend()->markers(series))
            connect(marker, &QLegendMarker::clicked, this,
                    [this, series, marker] { ToggleSeries(*series, *marker); });
    }
    // Fills the new lines now rather than at the next tick.
    timChart_Timer();
}

// A click on a channel's name in the legend hides or shows its line, and
// the axis fits the lines still shown.
void frmReadout::ToggleSeries(QLineSeries &series, QLegendMarker &marker) {
    series.setVisible(!series.isVisible());
    // Hiding a series hides its legend marker too. It is shown again, or there would be nothing
    // left to click to bring the line back; the paler label tells that it is off.
    marker.setVisible(true);
    QColor label = marker.labelBrush().color();
    label.setAlphaF(series.isVisible() ? 1.0 : 0.4);
    marker.setLabelBrush(label);
    timChart_Timer();
}

void frmReadout::timDisplays_Timer() {
    // While minimised m_shownChanges is left as it is, so the first tick after restoring the
    // window catches up.
    if (m_readout.changes() == m_shownChanges || isMinimized())
        return;
    m_shownChanges = m_readout.changes();
    const ChannelList &channels = m_readout.channels();
    const auto &values = m_readout.values();
    for (std::size_t i = 0; i < m_displays.size() && i < values.size(); ++i) {
        // A channel without a value leaves its display as it is.
        if (!values[i])
            continue;
        NumberLED &led = *m_displays[i];
        led.setValue(float(*values[i]));
        // Tested on the full double, not on the float the display gets, so rounding cannot move a
        // value across a limit.
        const bool alarm = OutsideLimits(channels[i], *values[i]);
        // Flashing and colour are touched only when the alarm starts or ends. Setting them at each
        // tick would do so again for every value that stays outside.
        if (alarm == m_alarms[i])
            continue;
        m_alarms[i] = alarm;
        led.setFlashEnabled(alarm);
        led.setLedOnColor(alarm ? m_alarmColor : channels[i].OnColor.value_or(ControlOnColor));
        // A flash may have left the digits dark; and a value written while
        // flashing waits for the next tick.
        led.Refresh();
    }
}

// A minimised window draws nothing; its values and chart rows still follow.
void frmReadout::timChart_Timer() {
    // While paused, lines and axes stay as last drawn.
    if (m_readout.paused() || isMinimized())
        return;
    const qint64 now = m_readout.now();
    const std::vector<ChartRow> rows = m_readout.history().Rows(Span(), now);
    // replace() swaps all points in one step, so the chart is told once and not for each point.
    for (std::size_t i = 0; i < m_series.size(); ++i)
        m_series[i]->replace(SeriesPoints(rows, int(i), now, ChartPoints));
    // Now is 0 at the right edge and the past is negative: the 10 s span runs from -10 to 0.
    m_axisX->setRange(-double(SpanMs(Span())) / 1000.0, 0);
    // Flags in channel order, so that hidden lines do not stretch the value axis.
    std::vector<bool> shown;
    for (const QLineSeries *series : m_series)
        shown.push_back(series->isVisible());
    const auto [low, high] = AutoRange(rows, shown);
    m_axisY->setRange(low, high);
    // Works on the range just set, widening it to round tick values, so it has to come last.
    m_axisY->applyNiceNumbers();
}

void frmReadout::cmbSpan_Change() {
    timChart_Timer();
}

void frmReadout::cmdPause_Click() {
    // clicked arrives after the button has switched, so isChecked() is already the new state.
    m_readout.setPaused(cmdPause->isChecked());
    cmdPause->setText(cmdPause->isChecked() ? QStringLiteral("&Resume") : QStringLiteral("&Pause"));
}

// What the chart holds over its span, as it shows it.
void frmReadout::cmdExport_Click() {
    const QString path = m_dialogs.GetSaveFileName(this, QDir::homePath());
    if (path.isEmpty())
        return;
    // While paused the span ends at the moment of the pause, not at the present time, to match the
    // standing chart.
    const std::vector<ChartRow> rows = m_readout.history().Rows(
        Span(), m_readout.paused() ? m_readout.pausedAt() : m_readout.now());
    QFile file(path);
    // QFile buffers what is written, so a full disk may show only at flush(). Checking it brings
    // that failure to the message too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(ChartCsv(rows, ColumnNames())) < 0 || !file.flush())
        m_dialogs.MessageBox(this, QStringLiteral("Cannot write ") + QDir::toNativeSeparators(path),
                             QStringLiteral("Readout"), MsgIcon::Error);
}

void frmReadout::cmdChannels_Click() {
    frmChannels dialog(m_readout.channels(), this);
    m_dialogs.ShowModal(dialog);
    // An unchanged list stops here as well, since a rebuild would restart the displays and show
    // lines again that were hidden through the legend.
    if (dialog.result() != QDialog::Accepted || dialog.channels() == m_readout.channels())
        return;
    // Comes before both rebuilds because they read the list from m_readout.
    m_readout.setChannels(dialog.channels());
    BuildDisplays();
    BuildSeries();
}

} // namespace Tarvelink
