/*
 * Builds a window with a grid of differently configured LED displays, keeps one of them counting,
 * and saves and loads them all. addDisplay creates each display, wires its events and records it
 * with its section name in m_displays, the list that the save and load commands walk.
 * setUpDisplays then gives each its own look. A timer drives timCounter_Timer, which changes only
 * the counter and the label under it. Results and events are shown in the status bar, where each
 * message replaces the one before.
 */
#include "leddemowindow.h"

#include "ledcontrol/inibag.h"
#include "ledcontrol/numberled.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <memory>

namespace Tarvelink {

namespace {

// In milliseconds. The periods described in timCounter_Timer hold only while this is one second.
constexpr int CounterInterval = 1000;

} // namespace

LedDemoWindow::LedDemoWindow(QWidget *parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("LED display demo"));
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setSpacing(12);
    setCentralWidget(central);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Save all"), QKeySequence::Save, this,
                    &LedDemoWindow::mnuSaveAll_Click);
    file->addAction(QStringLiteral("&Load all"), QKeySequence::Open, this,
                    &LedDemoWindow::mnuLoadAll_Click);
    file->addSeparator();
    file->addAction(QStringLiteral("&Quit"), QKeySequence::Quit, this, &QWidget::close);

    // Needs the central widget and its grid from above, and sets m_counter and m_counterMode,
    // which timCounter_Timer uses without a null check. It must therefore run before the timer
    // handler does.
    setUpDisplays();
    statusBar()->showMessage(QStringLiteral("Right-click a display to save it alone."));
    connect(&m_timCounter, &QTimer::timeout, this, &LedDemoWindow::timCounter_Timer);
    m_timCounter.start(CounterInterval);
    // Called once by hand so that the counter has a value at once instead of after the first
    // interval.
    timCounter_Timer();
}

// Puts a title and a new display into one grid cell and returns the display for further setting
// up. The section must be unique, since it is the display's key in leddemo.ini and its name in
// event messages. Qt's parent chain owns the widgets; m_displays and the returned pointer only
// refer to them.
NumberLED *LedDemoWindow::addDisplay(const QString &section, const QString &title, int row,
                                     int column) {
    auto *box = new QWidget(centralWidget());
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, box));
    auto *led = new NumberLED(box);
    layout->addWidget(led, 0, Qt::AlignLeft);
    // The cast holds because the constructor gives the central widget a QGridLayout.
    static_cast<QGridLayout *>(centralWidget()->layout())
        ->addWidget(box, row, column, Qt::AlignTop);
    m_displays.push_back({section, led});
    // A copy for the lambda below. A reference into m_displays would dangle once a later push_back
    // moves the vector's storage.
    const Display display = m_displays.back();

    connect(led, &NumberLED::MouseUp, this,
            [this, display](qint16 &button, qint16 &, float &, float &) {
                // Button 2 is the right one. Saving waits for the release, so the press has
                // already been reported in the status bar.
                if (button == 2)
                    saveOne(display);
            });
    connect(led, &NumberLED::MouseDown, this,
            [this, section](qint16 &button, qint16 &shift, float &x, float &y) {
                reportEvent(section, QStringLiteral("MouseDown Button %1 Shift %2 at %3, %4")
                                         .arg(button)
                                         .arg(shift)
                                         .arg(x)
                                         .arg(y));
            });
    connect(led, &NumberLED::DblClick, this,
            [this, section] { reportEvent(section, QStringLiteral("DblClick")); });
    connect(led, &NumberLED::KeyDown, this, [this, section](qint16 &keyCode, qint16 &shift) {
        reportEvent(section, QStringLiteral("KeyDown KeyCode %1 Shift %2").arg(keyCode).arg(shift));
    });
    return led;
}

// Creates the displays row by row. Those that change later or need more steps keep their pointer
// only here, except the counter, which the timer needs in m_counter.
void LedDemoWindow::setUpDisplays() {
    NumberLED *clock = addDisplay(QStringLiteral("Clock"), QStringLiteral("Clock"), 0, 0);
    clock->setFixedSize(300, 80);
    clock->setMode(0);
    clock->setLedOffColor(0x202020);

    NumberLED *date = addDisplay(QStringLiteral("DateClock"),
                                 QStringLiteral("Date and time, slanted hexagons"), 0, 1);
    date->setFixedSize(420, 52);
    date->setMode(0);
    date->setTimePatten(1);
    date->setAdjustMode(0);
    date->setLedSize(30);
    date->setLedType(0);
    date->setItalic(true);
    date->setLedOnColor(0x40FF40);
    date->setLedOffColor(0x183018);
    date->setBackColor(0x081008);

    m_counter = addDisplay(QStringLiteral("Counter"), QStringLiteral("Number"), 1, 0);
    m_counter->setFixedSize(400, 80);
    m_counter->setMode(1);
    m_counter->setDecimalNum(1);
    m_counter->setLedOffColor(0x202020);
    m_counterMode = new QLabel(centralWidget());
    // Row 2 belongs to this label, right under the counter in row 1; the next displays therefore
    // start at row 3.
    static_cast<QGridLayout *>(centralWidget()->layout())->addWidget(m_counterMode, 2, 0);

    NumberLED *bevel =
        addDisplay(QStringLiteral("Bevel"), QStringLiteral("Text, bevel style"), 1, 1);
    bevel->setFixedSize(360, 80);
    bevel->setAlphaText(QStringLiteral("HELLO"));
    bevel->setLedOnColor(0x3030FF);
    bevel->setLedOffColor(0x101038);
    bevel->setOutLineStyle(2);
    bevel->setInLineStyle(1);

    NumberLED *slanted =
        addDisplay(QStringLiteral("Slanted"), QStringLiteral("Text, slanted hexagons"), 3, 0);
    slanted->setFixedSize(360, 80);
    slanted->setLedType(0);
    slanted->setItalic(true);
    slanted->setAlphaText(QStringLiteral("-12.5:7"));
    slanted->setLedOffColor(0x302000);

    NumberLED *captions =
        addDisplay(QStringLiteral("Captions"), QStringLiteral("Captions in two fonts"), 3, 1);
    captions->setFixedSize(360, 80);
    captions->setMode(1);
    captions->setLEDBitNum(5);
    captions->setDecimalNum(1);
    captions->setValue(230.4f);
    captions->setLedOffColor(0x202020);
    captions->setFontNum(2);
    // Font 0 is the display's own font cut to 8 points, font 1 a bold 28-point serif. The unit
    // caption picks font 1 through setFontID; the label sets no font ID.
    QFont small = captions->font();
    small.setPointSize(8);
    captions->setFont(0, std::make_shared<QFont>(small));
    auto big = std::make_shared<QFont>(QStringLiteral("DejaVu Serif"), 28);
    big->setBold(true);
    captions->setFont(1, big);
    // Two captions, indexed 0 and 1; the count is set before either is fetched.
    captions->setCaptionNum(2);
    const auto unit = captions->Caption(0);
    unit->setText(QStringLiteral("V"));
    unit->setFontID(1);
    unit->setX(270);
    unit->setY(18);
    unit->setColor(0x00FFFF);
    const auto label = captions->Caption(1);
    label->setText(QStringLiteral("MAINS"));
    label->setX(272);
    label->setY(60);
    label->setColor(0xC0C0C0);
    // Comes last, after both captions were changed through their own objects and not through the
    // display's setters.
    captions->Refresh();

    NumberLED *flashing = addDisplay(QStringLiteral("Flashing"), QStringLiteral("Flashing"), 4, 0);
    flashing->setFixedSize(360, 80);
    flashing->setAlphaText(QStringLiteral("ALArm"));
    flashing->setLedOnColor(0x0000FF);
    flashing->setLedOffColor(0x000030);
    flashing->setFlashRate(400);
    flashing->setFlashEnabled(true);
}

void LedDemoWindow::timCounter_Timer() {
    // Every second a new value; every two the sign mode moves on, every six
    // the leading zeros switch.
    ++m_step;
    // m_step is 1 on the first call. Integer division gives mode 0 at step 1, mode 1 at steps 2
    // and 3, mode 2 at 4 and 5, and mode 0 again at 6 and 7.
    const int plusMinuMode = (m_step / 2) % 3;
    // Off for steps 1 to 5, on for 6 to 11, off again from 12. Six steps are one full round of the
    // three sign modes, so each mode is seen with and without leading zeros.
    const bool leadingZeros = (m_step / 6) % 2 == 1;
    // Gives jumping values below 1000 with one decimal, matching setDecimalNum(1): step 1 gives
    // 123.7, step 2 gives 247.4, and step 9 wraps from 11133 to 1133, so 113.3.
    const float magnitude = float((m_step * 1237) % 10000) / 10.0f;
    m_counter->setPlusMinuMode(plusMinuMode);
    m_counter->setLeadingZeros(leadingZeros);
    // Odd steps are negative. As a sign mode starts on an even step and lasts two, it shows one
    // positive and one negative value: 247.4, then -371.1 in mode 1.
    m_counter->setValue(m_step % 2 == 0 ? magnitude : -magnitude);
    m_counterMode->setText(QStringLiteral("PlusMinuMode %1, LeadingZeros %2")
                               .arg(plusMinuMode)
                               .arg(leadingZeros ? QStringLiteral("on") : QStringLiteral("off")));
}

QString LedDemoWindow::bagPath() const {
    // Beside the executable, not in the working directory, so that saving and loading meet the
    // same file wherever the program is started.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("leddemo.ini"));
}

void LedDemoWindow::mnuSaveAll_Click() {
    for (const Display &display : m_displays) {
        IniBag bag(bagPath(), display.section);
        // The result is not checked, so a first save goes ahead when there is no file yet. The
        // file is loaded anew for each display, after the previous pass has written it.
        bag.load();
        display.led->Save(bag);
        if (!bag.save()) {
            // The first failure ends the loop; displays handled before it have already been
            // written.
            statusBar()->showMessage(QStringLiteral("Cannot write %1").arg(bagPath()));
            return;
        }
    }
    statusBar()->showMessage(QStringLiteral("Saved all displays to %1").arg(bagPath()));
}

void LedDemoWindow::mnuLoadAll_Click() {
    int loaded = 0;
    for (const Display &display : m_displays) {
        IniBag bag(bagPath(), display.section);
        // A display without a section keeps what it shows.
        if (!bag.load() || bag.keys().isEmpty())
            continue;
        display.led->Load(bag);
        // Counts only displays that had keys to load, so a missing file ends in "Loaded 0
        // displays" and leaves the window as it was.
        ++loaded;
    }
    statusBar()->showMessage(
        QStringLiteral("Loaded %1 displays from %2").arg(loaded).arg(bagPath()));
}

// Saves one display to a file the user picks, with a suggested name such as "clock.ini" for the
// section Clock. The name comes from the section, but the bag is built without one, just as
// RenderBag builds it, so the file can be drawn with --render.
void LedDemoWindow::saveOne(const Display &display) {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save %1 as a bag").arg(display.section),
        QDir(QCoreApplication::applicationDirPath()).filePath(display.section.toLower() + ".ini"),
        QStringLiteral("INI files (*.ini)"));
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    IniBag bag(path);
    // As in saving all, a failed load is ignored, because the chosen file may be new.
    bag.load();
    display.led->Save(bag);
    statusBar()->showMessage(bag.save() ? QStringLiteral("Saved %1").arg(path)
                                        : QStringLiteral("Cannot write %1").arg(path));
}

void LedDemoWindow::reportEvent(const QString &section, const QString &text) {
    statusBar()->showMessage(section + QStringLiteral(": ") + text);
}

} // namespace Tarvelink
