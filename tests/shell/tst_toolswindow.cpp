#include "formrig.h"
#include "log/logmodel.h"
#include "platform/core/profile.h"
#include "shell/clientarea.h"
#include "shell/logview.h"
#include "shell/macrodialog.h"
#include "shell/toolswindow.h"
#include "tests/support/ptypair.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace Tarvelink;

namespace {

// A FormRig whose form is loaded, shown and active from the start. Tests that reset form to end
// the first run must not call f(), logLines() or waitForLines() afterwards, as all three go
// through the form pointer.
struct LoadedForm : FormRig {
    explicit LoadedForm(const QByteArray &settings = DefaultSettings()) : FormRig(settings) {
        loaded = form->Form_Load();
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    Form1 &f() { return *form; }
    QList<QByteArray> logLines() {
        QList<QByteArray> lines;
        for (int i = 0; i < f().terminal().Log().count(); ++i)
            lines << f().terminal().Log().line(i);
        return lines;
    }
    // Runs the event loop until the log holds count lines.
    bool waitForLines(int count) {
        // Watching starts before the first count, and the log is counted again after each
        // insertion, so more rows than asked for also end the loop. The 5 s limit holds for each
        // wait, not for the whole: a log that grows slowly can take longer. When the lines are
        // there already it returns without running any events.
        QSignalSpy rows(&f().terminal().Log(), &QAbstractItemModel::rowsInserted);
        while (f().terminal().Log().count() < count)
            if (!rows.wait(5000))
                return false;
        return true;
    }
    bool loaded = false;
};

} // namespace

class TestToolsWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnceWithFocusOnTheSendLine();
    void sendLineAndHistory();
    void refusedHexLineStaysWithItsToken();
    void framingAndCheckAppliedAtOnceAndKept();
    void macroEditedAndPressed();
    void linesDisabledWithTheReason();
    void settingButtonTellsThePortState();
    void waitingIsTold();
    void typedDeviceOpensOnEnter_data();
    void typedDeviceOpensOnEnter();
    void leavingTheDeviceBoxOpensNothing();
    void groupsFitWithoutOverlap_data();
    void groupsFitWithoutOverlap();
    void placeKeptAcrossRuns_data();
    void placeKeptAcrossRuns();
    void keptPlaceNearTheBottomComesBackWhole();
    void captureButton();
    void buttonsHaveTheirOwnAltKeys();
    void captureAsksNothingOfAnExistingFile();
    void windowGoesWhileMacroDialogIsOpen();
    void transferControls();
};

// Ctrl+T goes to the main form, as a user would press it; the second ShowTools must find the
// existing window rather than make another.
void TestToolsWindow::opensOnceWithFocusOnTheSendLine() {
    LoadedForm rig;
    QVERIFY(rig.loaded);
    QTest::keyClick(&rig.f(), Qt::Key_T, Qt::ControlModifier);
    ToolsWindow *tools = rig.f().toolsWindow();
    QVERIFY(tools);
    QVERIFY(tools->isVisible());
    QCOMPARE(tools->windowTitle(), QStringLiteral("Tools"));
    QVERIFY(!tools->isModal());
    QVERIFY(QTest::qWaitForWindowActive(tools));
    QCOMPARE(QApplication::focusWidget(), tools->txtSend);
    rig.f().ShowTools();
    QCOMPARE(rig.f().findChildren<ToolsWindow *>().size(), 1);
    QCOMPARE(rig.f().toolsWindow(), tools);
    tools->close();
    QVERIFY(!rig.f().toolsWindow() || !rig.f().toolsWindow()->isVisible());
}

// Over the loopback every line sent comes back; Enter sends once, in the
// mode and with the ending chosen, and Up brings the line back.
void TestToolsWindow::sendLineAndHistory() {
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    QTest::keyClicks(tools->txtSend, "hi");
    QTest::keyClick(tools->txtSend, Qt::Key_Return);
    QVERIFY(tools->txtSend->text().isEmpty());
    // Two lines for one send: the Sending line and its echo. The bytes are h = 68, i = 69 and the
    // chosen ending 0D.
    QVERIFY(rig.waitForLines(2));
    QCOMPARE(rig.logLines(), (QList<QByteArray>{"Sending: 68 69 0D", "Received: 68 69 0D"}));
    tools->cmbSendMode->setCurrentIndex(1);
    // A hex line goes out as its bytes alone, so the ending has no effect: the log below shows 41
    // 42 43 with no 0D. Comma and space both part the tokens.
    QVERIFY(!tools->cmbLineEnd->isEnabled());
    QTest::keyClicks(tools->txtSend, "41,42 43");
    QTest::keyClick(tools->txtSend, Qt::Key_Enter);
    QVERIFY(rig.waitForLines(4));
    QCOMPARE(rig.logLines().mid(2), (QList<QByteArray>{"Sending: 41 42 43", "Received: 41 42 43"}));
    // A draft not yet sent must survive a walk through the history: Up gives 41,42 43 and then hi,
    // the first Down goes back to 41,42 43, the second restores typed.
    QTest::keyClicks(tools->txtSend, "typed");
    QTest::keyClick(tools->txtSend, Qt::Key_Up);
    QCOMPARE(tools->txtSend->text(), QStringLiteral("41,42 43"));
    QTest::keyClick(tools->txtSend, Qt::Key_Up);
    QCOMPARE(tools->txtSend->text(), QStringLiteral("hi"));
    QTest::keyClick(tools->txtSend, Qt::Key_Down);
    QTest::keyClick(tools->txtSend, Qt::Key_Down);
    QCOMPARE(tools->txtSend->text(), QStringLiteral("typed"));
    QCOMPARE(rig.f().terminal().Options().SendMode, SendLineMode::Hex);
}

// The line stays to be mended, the window names the token, nothing is sent
// and no box opens; the next good line clears both.
void TestToolsWindow::refusedHexLineStaysWithItsToken() {
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    tools->cmbSendMode->setCurrentIndex(1);
    // One bad token refuses the whole line: 01 and 03 are good, yet the log stays empty.
    QTest::keyClicks(tools->txtSend, "01 GG 03");
    QTest::keyClick(tools->txtSend, Qt::Key_Return);
    QCOMPARE(tools->txtSend->text(), QStringLiteral("01 GG 03"));
    QVERIFY(tools->lblSendRefusal->isVisible());
    QVERIFY2(tools->lblSendRefusal->text().contains(QStringLiteral("\"GG\"")),
             qPrintable(tools->lblSendRefusal->text()));
    QVERIFY(rig.dialogs.boxes.empty());
    QCOMPARE(rig.f().terminal().Log().count(), 0);
    // Two more spellings that are taken: 0x in front of a byte, and digits run together, so 0103
    // gives 01 03.
    tools->txtSend->setText(QStringLiteral("0x01 0103"));
    QTest::keyClick(tools->txtSend, Qt::Key_Return);
    QVERIFY(tools->txtSend->text().isEmpty());
    QVERIFY(!tools->lblSendRefusal->isVisible());
    // Only the Sending line is awaited; the echo may follow later, hence first() and not the whole
    // list.
    QVERIFY(rig.waitForLines(1));
    QCOMPARE(rig.logLines().first(), QByteArray("Sending: 01 01 03"));
}

// The choices reach the terminal as they are made, go into [Tools] at
// shut-down and show again at the next start.
void TestToolsWindow::framingAndCheckAppliedAtOnceAndKept() {
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    // A reference, so each check reads the terminal's current choice. It belongs to this first
    // form and must not be read after rig.form.reset().
    const TerminalOptions &options = rig.f().terminal().Options();
    QVERIFY(!tools->spnGap->isEnabled());
    tools->cmbLineBreak->setCurrentIndex(2);
    QCOMPARE(options.LineBreak, LineBreakRule::Gap);
    QVERIFY(tools->spnGap->isEnabled());
    tools->spnGap->setValue(7);
    QCOMPARE(options.GapMs, 7);
    QVERIFY(!options.GapAuto);
    // 0 stands for Auto: the box shows the word instead of a number, GapAuto goes on, and the
    // tooltip is where the gap in ms can be read.
    tools->spnGap->setValue(0);
    QCOMPARE(tools->spnGap->text(), QStringLiteral("Auto"));
    QVERIFY(options.GapAuto);
    QVERIFY2(tools->spnGap->toolTip().contains(QStringLiteral("3.65 ms")),
             qPrintable(tools->spnGap->toolTip()));
    tools->cmbChecksum->setCurrentText(QStringLiteral("ModbusCRC16"));
    QCOMPARE(options.Checksum, ChecksumKind::ModbusCRC16);
    // Unloading writes the settings, so the file is read only after it. The entry holds the word
    // Auto, not the 0 of the spin box.
    rig.f().Form_Unload();
    const QString kept = ProfileSectionReader(QStringLiteral("Tools"), rig.settingsPath)
                             .text(QStringLiteral("GapMs"), 16);
    QCOMPARE(kept, QStringLiteral("Auto"));
    // The first form goes before a second is made on the same settings file; rig itself stays, as
    // the new form uses its dialogs and path.
    rig.form.reset();

    Form1 again(rig.dialogs, rig.settingsPath);
    QVERIFY(again.Form_Load());
    again.ShowTools();
    ToolsWindow *shown = again.toolsWindow();
    QCOMPARE(shown->cmbLineBreak->currentText(), QStringLiteral("Gap"));
    QCOMPARE(shown->spnGap->value(), 0);
    QCOMPARE(shown->cmbChecksum->currentText(), QStringLiteral("ModbusCRC16"));
    again.Form_Unload();
}

void TestToolsWindow::macroEditedAndPressed() {
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    // Index 1 is the second macro; index 0 answers to Shift+F2. A macro without a name shows its
    // key as caption.
    QCOMPARE(tools->cmdMacro[1]->text(), QStringLiteral("Shift+F3"));
    // Runs in place of the user while the dialog is up. The cast to a reference throws if another
    // kind of dialog comes, so a wrong one cannot pass unseen.
    rig.dialogs.onShowModal = [](QDialog &dialog) {
        auto &editor = dynamic_cast<MacroDialog &>(dialog);
        editor.txtName->setText("ver");
        editor.txtText->setText("v");
        editor.accept();
    };
    tools->EditMacro(1);
    QCOMPARE(tools->cmdMacro[1]->text(), QStringLiteral("ver"));
    // Shortcuts reach only the active window, so this must come before the key press.
    QVERIFY(QTest::qWaitForWindowActive(tools));
    QTest::keyClick(tools, Qt::Key_F3, Qt::ShiftModifier);
    QVERIFY(rig.waitForLines(2));
    QCOMPARE(rig.logLines(), (QList<QByteArray>{"Sending: 76 0D", "Received: 76 0D"}));
    tools->cmdMacro[1]->click();
    QVERIFY(rig.waitForLines(4));
    rig.dialogs.onShowModal = [](QDialog &dialog) {
        dynamic_cast<MacroDialog &>(dialog).txtName->setText("changed");
        dialog.reject();
    };
    tools->EditMacro(1);
    QCOMPARE(tools->cmdMacro[1]->text(), QStringLiteral("ver"));
}

void TestToolsWindow::linesDisabledWithTheReason() {
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    for (QWidget *control :
         {static_cast<QWidget *>(tools->chkDTR), static_cast<QWidget *>(tools->chkRTS),
          static_cast<QWidget *>(tools->cmdBreak)}) {
        QVERIFY(!control->isEnabled());
        QVERIFY2(control->toolTip().contains("loopback"), qPrintable(control->toolTip()));
    }
    QVERIFY(tools->lblPortState->text().startsWith("Port 1: loop://\n9600,n,8,1\nOpen"));
}

// The tooltip tells the state; showing it changes no pixel of the window.
void TestToolsWindow::settingButtonTellsThePortState() {
    LoadedForm rig;
    rig.f().Form_Resize();
    QCOMPARE(rig.f().SettingToolTip(), QStringLiteral("Port 1: loop://\n9600,n,8,1\nOpen"));
    const Rect setting = rig.f().ButtonRects[2];
    const QImage before = rig.f().Surface().image();
    const QPoint at((setting.left + setting.right) / 2, (setting.top + setting.bottom) / 2);
    QHelpEvent help(QEvent::ToolTip, at, rig.f().clientArea()->mapToGlobal(at));
    // Sent, not posted, so the tooltip is handled before the image is compared.
    QApplication::sendEvent(rig.f().clientArea(), &help);
    QCOMPARE(rig.f().Surface().image(), before);
}

void TestToolsWindow::waitingIsTold() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    QByteArray settings = FormRig::DefaultSettings();
    // Port 1 is pointed at the pty by editing the default settings, so the form opens it while
    // loading.
    settings.replace("1=loop://", "1=" + pty.slavePath().toLocal8Bit());
    LoadedForm rig(settings);
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    QVERIFY(tools->lblPortState->text().endsWith("Open"));
    QVERIFY2(tools->chkDTR->toolTip().contains("no modem control lines"),
             qPrintable(tools->chkDTR->toolTip()));
    // The spy has to exist before the master end closes, or the signal could be missed.
    QSignalSpy lost(&rig.f().terminal().Comm(), &MSComm::DeviceLost);
    pty.closeMaster();
    QVERIFY(lost.wait());
    const QString waiting = "Connected; " + pty.slavePath() + " lost, waiting for it to return";
    QVERIFY2(tools->lblPortState->text().endsWith(waiting),
             qPrintable(tools->lblPortState->text()));
    QVERIFY(rig.f().SettingToolTip().endsWith(waiting));
}

void TestToolsWindow::typedDeviceOpensOnEnter_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// Keys go where the keyboard sends them: to the widget that has the focus
// after Ctrl+L, which for an editable box is the box itself, not its line.
void TestToolsWindow::typedDeviceOpensOnEnter() {
    QFETCH(int, key);
    PtyPair pty;
    QVERIFY(pty.isValid());
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    QVERIFY(QTest::qWaitForWindowActive(tools));
    QTest::keyClick(tools, Qt::Key_L, Qt::ControlModifier);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus == tools->cmbDevice || focus == tools->cmbDevice->lineEdit());
    // Ctrl+L must leave the old text selected, so that one Backspace clears it; anything left
    // would be joined to the path and the device compared below would differ.
    QTest::keyClick(focus, Qt::Key_Backspace);
    QTest::keyClicks(focus, pty.slavePath());
    QTest::keyClick(focus, Qt::Key(key));
    const MSComm &comm = rig.f().terminal().Comm();
    QCOMPARE(comm.portDevice(comm.commPort()), pty.slavePath());
    QVERIFY(comm.portOpen());
    // The box's line hands in its text when it loses the focus; the device
    // it names is open already and stays so.
    QSignalSpy changes(&comm, &MSComm::PortStateChanged);
    tools->txtSend->setFocus();
    QCOMPARE(QApplication::focusWidget(), tools->txtSend);
    QCOMPARE(changes.size(), 0);
    // Written at the master end, so nothing was sent from the terminal and the single line is
    // Received: o = 6F, k = 6B.
    QVERIFY(pty.write("ok"));
    QVERIFY(rig.waitForLines(1));
    QCOMPARE(rig.logLines().first(), QByteArray("Received: 6F 6B"));
}

// The box's text names a listed device once Enter has opened it; the focus
// moving on, or the window closing, leaves the port alone.
void TestToolsWindow::leavingTheDeviceBoxOpensNothing() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    QVERIFY(QTest::qWaitForWindowActive(tools));
    QTest::keyClick(tools, Qt::Key_L, Qt::ControlModifier);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClicks(focus, pty.slavePath());
    QTest::keyClick(focus, Qt::Key_Return);
    QVERIFY(rig.f().terminal().Comm().portOpen());
    // Made after the port opened, so it counts only what follows: none for the focus moving on,
    // one for Ctrl+Shift+O closing the port, and none more for the window closing.
    QSignalSpy state(&rig.f().terminal().Comm(), &MSComm::PortStateChanged);
    tools->txtSend->setFocus();
    QCOMPARE(state.count(), 0);
    // The box has the focus again when the window closes, with its text still naming a device; a
    // box that opened on losing the focus would reopen the closed port here.
    tools->cmbDevice->setFocus();
    QTest::keyClick(tools, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!rig.f().terminal().Comm().portOpen());
    tools->close();
    QVERIFY(!rig.f().terminal().Comm().portOpen());
    QCOMPARE(state.count(), 1);
}

void TestToolsWindow::groupsFitWithoutOverlap_data() {
    QTest::addColumn<QString>("device");
    QTest::newRow("as it opens") << QString();
    QTest::newRow("a long name and reason")
        << "/dev/serial/by-id/"
           "usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_8c1b6a2f3e4dea11b9f5c1e5d9c4a1"
           "b2-if00-port0";
}

// Every group lies inside the window apart from the others, with only the
// window's background between them; every caption has the room it needs;
// a long reason in the port state wraps instead of widening the window.
void TestToolsWindow::groupsFitWithoutOverlap() {
    QFETCH(QString, device);
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    const int opened = tools->width();
    if (!device.isEmpty()) {
        const QString reason = WhyNotOpen(device, QString(), {true, false});
        tools->lblPortState->setText(
            PortStateText({1, device, "9600,n,8,1", PortCondition::Closed, reason}));
        // Asks the layout for its size anew; without it the window could keep its old width and
        // hide the effect of the text.
        tools->adjustSize();
    }
    QCOMPARE(tools->width(), opened);
    const QImage image = tools->grab().toImage();
    const QRgb background = tools->palette().color(QPalette::Window).rgb();
    QList<QGroupBox *> groups = tools->findChildren<QGroupBox *>();
    QVERIFY(groups.size() > 1);
    // findChildren gives no order on the screen; the neighbour checks need the groups from top to
    // bottom.
    std::sort(groups.begin(), groups.end(),
              [](const QGroupBox *a, const QGroupBox *b) { return a->y() < b->y(); });
    for (int i = 0; i < groups.size(); ++i) {
        const QRect box = groups[i]->geometry();
        QVERIFY2(tools->rect().contains(box), qPrintable(groups[i]->title()));
        if (i + 1 < groups.size()) {
            const QRect next = groups[i + 1]->geometry();
            // bottom() is the last row inside a QRect, so at least one row has to lie between. A
            // group at y 10, 50 high, ends on row 59: a next top of 60 touches it and fails, 61
            // passes and row 60 is scanned.
            QVERIFY2(next.top() > box.bottom() + 1, qPrintable(groups[i]->title()));
            for (int y = box.bottom() + 1; y < next.top(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    QVERIFY2(
                        image.pixel(x, y) == background,
                        qPrintable(
                            QStringLiteral("%1 at %2,%3").arg(groups[i]->title()).arg(x).arg(y)));
        }
        for (QWidget *child : groups[i]->findChildren<QWidget *>()) {
            // findChildren goes down to grandchildren, whose geometry is relative to another
            // parent; only direct children can be measured against the group's contents.
            if (!child->isVisible() || child->parentWidget() != groups[i])
                continue;
            const QString name =
                groups[i]->title() + QLatin1Char(' ') + child->metaObject()->className();
            QVERIFY2(groups[i]->contentsRect().contains(child->geometry()), qPrintable(name));
            const auto *label = qobject_cast<QLabel *>(child);
            // A label that wraps may be narrower than its hint, so the width is asked only of
            // buttons and unwrapped labels.
            if (qobject_cast<QAbstractButton *>(child) || (label && !label->wordWrap()))
                QVERIFY2(child->width() >= child->sizeHint().width(), qPrintable(name));
        }
    }
}

void TestToolsWindow::placeKeptAcrossRuns_data() {
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("kept");
    QTest::newRow("on the screen") << QRect(40, 50, 720, 700) << true;
    QTest::newRow("off every screen") << QRect(9000, 9000, 720, 700) << false;
}

void TestToolsWindow::placeKeptAcrossRuns() {
    QFETCH(QRect, place);
    QFETCH(bool, kept);
    FormRig rig;
    QVERIFY(rig.form->Form_Load());
    rig.form->ShowTools();
    rig.form->toolsWindow()->setGeometry(place);
    rig.form->Form_Unload();
    rig.form.reset();
    Form1 again(rig.dialogs, rig.settingsPath);
    QVERIFY(again.Form_Load());
    again.ShowTools();
    const QRect shown = again.toolsWindow()->geometry();
    // A place that is not kept need only give way to one that touches a screen; where exactly is
    // left open.
    if (kept)
        QCOMPARE(shown, place);
    else
        QVERIFY(again.screen()->virtualGeometry().intersects(shown));
    again.Form_Unload();
}

// Alt+C starts the capture and stops it again.
// A window taller than its kept place (a group added since, or a place
// dragged low) comes back whole on the screen, not cut at its bottom.
void TestToolsWindow::keptPlaceNearTheBottomComesBackWhole() {
    FormRig rig;
    QVERIFY(rig.form->Form_Load());
    rig.form->ShowTools();
    const QRect screen = rig.form->screen()->availableGeometry();
    // Top edge 120 rows above the screen's last row: with a bottom() of 599 the window is put at y
    // 479, and 100 rows would end at 578. The window needs more height than that, so reopening at
    // the same top would run off the screen.
    rig.form->toolsWindow()->setGeometry(QRect(40, screen.bottom() - 120, 200, 100));
    rig.form->Form_Unload();
    rig.form.reset();
    Form1 again(rig.dialogs, rig.settingsPath);
    QVERIFY(again.Form_Load());
    again.ShowTools();
    const QRect shown = again.toolsWindow()->geometry();
    QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                    .arg(shown.x())
                                                    .arg(shown.y())
                                                    .arg(shown.width())
                                                    .arg(shown.height())));
    // Only the vertical place may change to make the window fit; the kept left edge stays.
    QCOMPARE(shown.left(), 40);
    again.Form_Unload();
}

void TestToolsWindow::captureButton() {
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    QVERIFY(QTest::qWaitForWindowActive(tools));
    QCOMPARE(tools->cmdCapture->text(), QStringLiteral("Start &Capture..."));
    const QString path = rig.dir.filePath("cap");
    rig.dialogs.saveAnswers.push_back(path);
    // A mnemonic clicks the button the way a mouse would, pressed a moment.
    QSignalSpy clicked(tools->cmdCapture, &QAbstractButton::clicked);
    QTest::keyClick(tools, Qt::Key_C, Qt::AltModifier);
    QVERIFY(clicked.wait());
    // The & stays on the C in both captions, so the same Alt key starts and stops.
    QCOMPARE(tools->cmdCapture->text(), QStringLiteral("Stop &Capture"));
    QCOMPARE(tools->lblCapture->text(), path);
    QTest::keyClick(tools, Qt::Key_C, Qt::AltModifier);
    QVERIFY(clicked.wait());
    QCOMPARE(tools->cmdCapture->text(), QStringLiteral("Start &Capture..."));
    QVERIFY(QFile::exists(path) && QFile::exists(path + ".log"));
}

// Each button but the macros, which answer to Shift+F2 to F9, has an Alt key
// of its own; an "&" in a macro's name is shown, not taken as one.
void TestToolsWindow::buttonsHaveTheirOwnAltKeys() {
    LoadedForm rig;
    // The name is set before the window is opened, so this covers the first filling of the
    // captions. The doubled & in R&&D is how Qt is told to draw a plain one.
    rig.f().tools().SetMacro(0, {"R&D", "x"});
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    QSet<QKeySequence> keys;
    for (const QAbstractButton *button : tools->findChildren<QAbstractButton *>()) {
        // Empty when the text has no mnemonic; a doubled & counts as none, so R&&D passes the
        // macro check.
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        if (std::find(tools->cmdMacro.begin(), tools->cmdMacro.end(), button) !=
            tools->cmdMacro.end()) {
            QVERIFY2(key.isEmpty(), qPrintable(button->text()));
            continue;
        }
        QVERIFY2(!key.isEmpty() && !keys.contains(key), qPrintable(button->text()));
        keys.insert(key);
    }
    // Check boxes are abstract buttons too and are counted. A button added to or taken from the
    // window changes this number.
    QCOMPARE(keys.size(), 9);
    QCOMPARE(tools->cmdMacro[0]->text(), QStringLiteral("R&&D"));
}

// A capture appends, so its file dialog asks no question of replacing an
// existing file, unlike Save Record's.
void TestToolsWindow::captureAsksNothingOfAnExistingFile() {
    LoadedForm rig;
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    const QString path = rig.dir.filePath("cap");
    rig.dialogs.saveAnswers.push_back(path);
    tools->cmdCapture->click();
    QVERIFY(rig.f().tools().Capturing());
    // The rig notes the two kinds of file dialog in separate lists, so the sizes tell which one
    // the capture opened.
    QCOMPARE(rig.dialogs.appendFolders.size(), size_t(1));
    QVERIFY(rig.dialogs.saveFolders.empty());
}

void TestToolsWindow::windowGoesWhileMacroDialogIsOpen() {
    LoadedForm rig;
    rig.f().ShowTools();
    // QPointer turns null when the window is destroyed, which makes the check after EditMacro
    // possible; a plain pointer would dangle.
    QPointer<ToolsWindow> tools = rig.f().toolsWindow();
    rig.dialogs.onShowModal = [&rig](QDialog &dialog) {
        dynamic_cast<MacroDialog &>(dialog).txtName->setText("late");
        dialog.accept();
        // Destroys the form, and the tools window with it, while EditMacro is still on the stack.
        // Whatever EditMacro does after the dialog returns has to allow for its own object being
        // gone.
        rig.form.reset();
    };
    tools->EditMacro(0);
    QVERIFY(!tools);
    QCOMPARE(rig.dialogs.modalCount, 1);
}

// The protocol comes from [Tools] and goes back there; the two commands
// answer their keys, here with the loopback port's refusal.
void TestToolsWindow::transferControls() {
    // The file spells the protocol XMODEM1K and the box shows XMODEM-1K, so the stored name and
    // the shown one are separate.
    LoadedForm rig(FormRig::DefaultSettings() + "[Tools]\nProtocol=XMODEM1K\n");
    rig.f().ShowTools();
    ToolsWindow *tools = rig.f().toolsWindow();
    QApplication::setActiveWindow(tools);
    QCOMPARE(tools->cmbProtocol->currentText(), QStringLiteral("XMODEM-1K"));
    QCOMPARE(tools->lblTransfer->text(), QStringLiteral("No transfer"));
    QVERIFY(!tools->cmdCancelTransfer->isEnabled());
    tools->cmbProtocol->setCurrentIndex(2);
    QCOMPARE(rig.f().terminal().Options().Protocol, TransferProtocol::YMODEM);
    // No transfer starts: each command ends in one message box, so two keys give two boxes, and
    // boxes[1] is the one from Ctrl+Shift+R.
    QTest::keySequence(tools, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QTest::keySequence(tools, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    QCOMPARE(rig.dialogs.boxes.size(), size_t(2));
    QVERIFY(rig.dialogs.boxes[1].text.startsWith("loop:// hands every byte straight back"));
}

QTEST_MAIN(TestToolsWindow)
#include "tst_toolswindow.moc"
