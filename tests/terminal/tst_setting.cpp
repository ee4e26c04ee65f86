/*
 * Checks the settings dialog from its layout and number parsing to what OK and Cancel do to a
 * running Terminal, and the text that lists the ports. Most dialog tests set onShowModal and then
 * call mnuSetting_Click: the hook gets the dialog in place of a user, types, presses a button and
 * notes the result, and the test then compares the terminal's settings, timer and port. The values
 * are applied in steps, so a refused field leaves the earlier ones changed. Whether a port was
 * closed and opened again is told by a byte left waiting in its buffer.
 */
#include "platform/core/errors.h"
#include "terminal/frmsetting.h"
#include "terminal/portlist.h"
#include "terminalrig.h"
#include "tests/support/framepixels.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace Tarvelink;

namespace {

// The defaults are the values the rig starts with, so typing them unaltered changes nothing and a
// test sets only the fields it is about. The order of the members matters: Texts{"2"} sets the
// port alone.
struct Texts {
    QString port = QStringLiteral("1");
    QString settings = QStringLiteral("9600,n,8,1");
    QString sendStr = QStringLiteral("65,66,67");
    QString interval = QStringLiteral("1000");
    Qt::CheckState autoClear = Qt::Unchecked;
    QString clearLines = QStringLiteral("1000");
    QString lineBytes = QStringLiteral("16");
};

// Fills the fields and stops there; nothing reaches the terminal until OKButton_Click.
void Type(frmSetting &d, const Texts &t) {
    d.txtComPort->setText(t.port);
    d.txtComSetting->setText(t.settings);
    d.txtSendStr->setText(t.sendStr);
    d.txtSendTime->setText(t.interval);
    d.chkAutoClear->setCheckState(t.autoClear);
    d.txtClearLines->setText(t.clearLines);
    d.txtLineBytes->setText(t.lineBytes);
}

} // namespace

// The data tables below carry these types as columns, and Qt Test stores and fetches columns
// through the meta-type system.
Q_DECLARE_METATYPE(Texts)
Q_DECLARE_METATYPE(QList<PortMapEntry>)
Q_DECLARE_METATYPE(QList<PresentDevice>)

class TestSetting : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first and then the slot of the same name once for each
    // row it added.
    void twipsToPixels_data();
    void twipsToPixels();
    void strictWholeNumber_data();
    void strictWholeNumber();
    void dialogLooksAsDesigned();
    void frameStandsWhereItWasPlaced();
    void fillsFromTheCurrentValues();
    void autoClearStates_data();
    void autoClearStates();
    void autoClearClicksToggleTickedAndUnticked_data();
    void autoClearClicksToggleTickedAndUnticked();
    void apply_data();
    void apply();
    void failedReopenThenOkAgainLeavesThePortClosed();
    void okReopensAPortItsDeviceClosed();
    void okTellsAnAbsentDeviceOnce();
    void intervalChangesThePaceAtOnce();
    void cancelChangesNothing();
    void escapeDoesNotClose();
    void trafficGoesOnWhileTheDialogIsOpen();
    void portListText_data();
    void portListText();
    void portFieldsShowThePortMap();
};

void TestSetting::twipsToPixels_data() {
    QTest::addColumn<int>("l");
    QTest::addColumn<int>("t");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("client") << 0 << 0 << 6165 << 2715 << QRect(0, 0, 411, 181);
    // There are 15 twips to a pixel: 930 / 15 is 62, 150 / 15 is 10, 4995 / 15 is 333 and 1365 /
    // 15 is 91.
    QTest::newRow("frame") << 930 << 150 << 4995 << 1365 << QRect(62, 10, 333, 91);
    QTest::newRow("OK") << 1890 << 2100 << 885 << 345 << QRect(126, 140, 59, 23);
    // The four values are 1.47, 0.47, 2.53 and 0.53 pixels and become 1, 0, 3 and 1, so they are
    // rounded to the nearest pixel and not cut off.
    QTest::newRow("halves to even") << 22 << 7 << 38 << 8 << QRect(1, 0, 3, 1);
}

void TestSetting::twipsToPixels() {
    QFETCH(int, l);
    QFETCH(int, t);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QRect, pixels);
    QCOMPARE(TwipsToPixels({l, t, w, h}), pixels);
}

void TestSetting::strictWholeNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("blanks around") << "  -3 " << true << -3;
    // A tie goes to the even neighbour, so 2.5 becomes 2 and not 3.
    QTest::newRow("half to even") << "2.5" << true << 2;
    QTest::newRow("exponent") << "1e2" << true << 100;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("trailing letters") << "12abc" << false << 0;
    QTest::newRow("hex is not a number here") << "&H10" << false << 0;
    // 3000000000 is beyond the largest 32-bit int, 2147483647, and is refused instead of wrapping
    // round.
    QTest::newRow("too large") << "3000000000" << false << 0;
}

void TestSetting::strictWholeNumber() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // A row that expects a refusal passes only through the catch: if a number came back, either
    // the comparison or QVERIFY(ok) would fail. The value column means nothing in those rows.
    try {
        QCOMPARE(StrictWholeNumber(text), value);
        QVERIFY(ok);
    } catch (const Error &) {
        QVERIFY(!ok);
    }
}

void TestSetting::dialogLooksAsDesigned() {
    TerminalRig rig;
    QVERIFY(rig.start());
    frmSetting d(rig.dialogs, rig.iniPath(), {});
    QCOMPARE(d.windowTitle(), QStringLiteral("Setting"));
    QCOMPARE(d.size(), QSize(411, 181));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(d.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(d.lblComport->text(), QStringLiteral("ComPort(1,2,3,4):"));
    QCOMPARE(d.lblComSetting->text(), QStringLiteral("Setting:"));
    QCOMPARE(d.lblSendStr->text(), QStringLiteral("Sending Text:"));
    QCOMPARE(d.Label2->text(), QStringLiteral("Sending Interval:"));
    QCOMPARE(d.Label1->text(), QStringLiteral("ms"));
    QCOMPARE(d.chkAutoClear->text(), QStringLiteral("AutoClear"));
    QCOMPARE(d.Label3->text(), QStringLiteral("AutoClearLines:"));
    QCOMPARE(d.lblLineBytes->text(), QStringLiteral("MaxCharsPerLine:"));
    QCOMPARE(d.OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(d.CancelButton->text(), QStringLiteral("Cancel"));
    // No settings were passed in yet, so this is the text the field has from the start.
    QCOMPARE(d.txtSendTime->text(), QStringLiteral("1000"));
    QVERIFY(d.OKButton->isDefault());
    QVERIFY(d.chkAutoClear->isTristate());
    QVERIFY(d.fraComSetting->title().isEmpty());
    QCOMPARE(d.fraComSetting->geometry(), QRect(62, 10, 333, 91));
    QCOMPARE(d.txtComPort->parentWidget(), d.fraComSetting);
    // Relative to the frame, its parent: with the frame at (62, 10) the field stands at (176, 24)
    // in the dialog.
    QCOMPARE(d.txtComPort->geometry(), QRect(114, 14, 26, 21));
    QCOMPARE(d.txtSendStr->geometry(), QRect(90, 40, 236, 21));
    QCOMPARE(d.txtSendTime->geometry(), QRect(114, 66, 41, 18));
    QCOMPARE(d.chkAutoClear->geometry(), QRect(62, 106, 75, 21));
    QCOMPARE(d.txtLineBytes->geometry(), QRect(372, 108, 22, 21));
    QCOMPARE(d.CancelButton->geometry(), QRect(232, 140, 59, 23));
    QCOMPARE(d.imgIco->geometry(), QRect(16, 44, 32, 32));
    // A QLineEdit stops at 32767 characters unless told otherwise, which would cut a long sending
    // text short.
    QVERIFY(d.txtSendStr->maxLength() > 1000000);
}

// A frame without a caption keeps no room for one: its edge is its place.
void TestSetting::frameStandsWhereItWasPlaced() {
    TerminalRig rig;
    QVERIFY(rig.start());
    frmSetting d(rig.dialogs, rig.iniPath(), {});
    const QImage shot = d.grab().toImage();
    // The result names the sides that are off, so joining them puts their names into the failure
    // message; an empty text means that all sides are in place.
    QCOMPARE(
        FrameSidesOffPlace(shot, d.fraComSetting->geometry(), d.palette().color(QPalette::Window))
            .join(' '),
        QString());
}

void TestSetting::fillsFromTheCurrentValues() {
    TerminalRig rig;
    // The values differ from the defaults, and LineBytes is out of range on purpose: the dialog
    // has to show -2 as it stands. Limits are applied only when OK is pressed.
    QVERIFY(rig.start("Port=1\nBordRate=9600,N,8,1\nSendStr=1f,FF\nAutoClear=1\n"
                      "ClearLines=77\nLineBytes=-2\n"));
    Terminal &t = *rig.terminal;
    // Set on the timer after loading. The dialog must show 250, so the interval comes from the
    // running timer and not from the file.
    t.Timer1().setInterval(250);
    Texts seen;
    SettingValues returned;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        // Copied inside the hook, while the dialog is there to be read. The order follows the
        // members of Texts.
        seen = {d.txtComPort->text(),  d.txtComSetting->text(),      d.txtSendStr->text(),
                d.txtSendTime->text(), d.chkAutoClear->checkState(), d.txtClearLines->text(),
                d.txtLineBytes->text()};
        returned = d.settings();
        d.CancelButton_Click();
    };
    t.mnuSetting_Click();
    // The dialog gives back what it was filled with.
    QCOMPARE(returned, t.CurrentSettingValues());
    QCOMPARE(returned, (SettingValues{"1", "9600,N,8,1", "1f,FF", "250", 1, "77", "-2"}));
    QCOMPARE(rig.dialogs.modalCount, 1);
    QCOMPARE(seen.port, QStringLiteral("1"));
    QCOMPARE(seen.settings, QStringLiteral("9600,N,8,1"));
    QCOMPARE(seen.sendStr, QStringLiteral("1f,FF"));
    QCOMPARE(seen.interval, QStringLiteral("250"));
    QCOMPARE(seen.autoClear, Qt::Checked);
    QCOMPARE(seen.clearLines, QStringLiteral("77"));
    QCOMPARE(seen.lineBytes, QStringLiteral("-2"));
}

void TestSetting::autoClearStates_data() {
    QTest::addColumn<int>("autoClear");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("stored");
    QTest::newRow("0 unticked") << 0 << int(Qt::Unchecked) << 0;
    QTest::newRow("1 ticked") << 1 << int(Qt::Checked) << 1;
    QTest::newRow("2 greyed") << 2 << int(Qt::PartiallyChecked) << 2;
    // A number other than 0, 1 and 2 does not survive the round trip: 7 shows as unticked, and
    // unticked is stored as 0.
    QTest::newRow("7 from a file shows unticked") << 7 << int(Qt::Unchecked) << 0;
    QTest::newRow("-1 from a file shows unticked") << -1 << int(Qt::Unchecked) << 0;
}

void TestSetting::autoClearStates() {
    QFETCH(int, autoClear);
    QFETCH(int, shown);
    QFETCH(int, stored);
    QCOMPARE(int(AutoClearCheckState(autoClear)), shown);
    QCOMPARE(CheckStateAutoClear(AutoClearCheckState(autoClear)), stored);
}

// The grey state comes only from a stored 2; a click never gives it.
void TestSetting::autoClearClicksToggleTickedAndUnticked_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("afterEachClick");
    QTest::newRow("unticked") << 0 << QList<int>{1, 0, 1};
    QTest::newRow("ticked") << 1 << QList<int>{0, 1, 0};
    // Leaving grey, the first click ticks the box; from then on it behaves like an unticked one.
    QTest::newRow("greyed") << 2 << QList<int>{1, 0, 1};
}

void TestSetting::autoClearClicksToggleTickedAndUnticked() {
    QFETCH(int, stored);
    QFETCH(QList<int>, afterEachClick);
    TerminalRig rig;
    QVERIFY(rig.start());
    frmSetting d(rig.dialogs, rig.iniPath(), {});
    SettingValues values;
    values.AutoClear = stored;
    d.SetSettings(values);
    // Clicks and keys are simulated on the widget, which has to be visible to take them as a
    // user's would be.
    d.show();
    // Before any click the grey state is given back as 2, so opening the dialog alone does not
    // lose it.
    QCOMPARE(d.settings().AutoClear, stored);
    QList<int> seen;
    for (int i = 0; i < afterEachClick.size(); ++i) {
        // The second toggle uses the keyboard, so the Space key has to follow the same rule as the
        // mouse.
        if (i == 1)
            QTest::keyClick(d.chkAutoClear, Qt::Key_Space);
        else
            QTest::mouseClick(d.chkAutoClear, Qt::LeftButton);
        seen.append(d.settings().AutoClear);
    }
    QCOMPARE(seen, afterEachClick);
}

// The columns from port on hold what the terminal must have after OK. A refused row still lists
// the values set before the failing step. The reopened column is checked only where the port ends
// up open.
void TestSetting::apply_data() {
    QTest::addColumn<bool>("portOpenBefore");
    QTest::addColumn<Texts>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("bordRate");
    QTest::addColumn<int>("clearLines");
    QTest::addColumn<int>("lineBytes");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("openAfter");

    Texts t;
    QTest::newRow("nothing changed, open")
        << true << t << true << false << 1 << "9600,n,8,1" << 1000 << 16 << 1000 << true;
    // A port that was closed without losing its device stays closed when nothing was changed.
    QTest::newRow("nothing changed, closed")
        << false << t << true << false << 1 << "9600,n,8,1" << 1000 << 16 << 1000 << false;
    // Numbers below 1 are raised to 1 without a complaint, for both fields.
    t.lineBytes = "0";
    t.clearLines = "-3";
    QTest::newRow("LineBytes 0, ClearLines -3")
        << true << t << true << false << 1 << "9600,n,8,1" << 1 << 1 << 1000 << true;
    t = Texts();
    // The blanks are accepted, and 40 is brought down to 16.
    t.lineBytes = " 40 ";
    QTest::newRow("LineBytes 40") << true << t << true << false << 1 << "9600,n,8,1" << 1000 << 16
                                  << 1000 << true;
    t = Texts();
    t.settings = "9600,N,8,1";
    QTest::newRow("letter case only keeps BordRate")
        << true << t << true << false << 1 << "9600,n,8,1" << 1000 << 16 << 1000 << true;
    t = Texts();
    t.settings = "19200,n,8,2";
    QTest::newRow("new settings reopen")
        << true << t << true << true << 1 << "19200,n,8,2" << 1000 << 16 << 1000 << true;
    t = Texts();
    // 1.5 is not equal to the current 1, so the port is closed and opened again; the conversion
    // then rounds the tie to even and gives port 2.
    t.port = "1.5";
    QTest::newRow("1.5 differs from 1, reopens port 2")
        << true << t << true << true << 2 << "9600,n,8,1" << 1000 << 16 << 1000 << true;
    t = Texts();
    QTest::newRow("closed port, changed number opens")
        << false << Texts{"2"} << true << true << 2 << "9600,n,8,1" << 1000 << 16 << 1000 << true;
    // An empty field is no number, so OK stops here: ClearLines keeps 1000 and the open port is
    // not touched.
    t.clearLines = "";
    QTest::newRow("empty ClearLines")
        << true << t << false << false << 1 << "9600,n,8,1" << 1000 << 16 << 1000 << true;
    t = Texts();
    // LineBytes is applied before the interval, so the 4 stays although 70000 is refused and the
    // timer keeps 1000.
    t.lineBytes = "4";
    t.interval = "70000";
    QTest::newRow("interval the timer refuses")
        << true << t << false << false << 1 << "9600,n,8,1" << 1000 << 4 << 1000 << true;
    t = Texts();
    t.interval = "12x";
    QTest::newRow("interval not a number")
        << true << t << false << false << 1 << "9600,n,8,1" << 1000 << 16 << 1000 << true;
    t = Texts();
    // The interval comes before the port, so 0 is already in the timer when opening port 99 fails.
    // Port keeps the 99 and the old port stays closed.
    t.interval = "0";
    t.port = "99";
    QTest::newRow("port that cannot open")
        << true << t << false << true << 99 << "9600,n,8,1" << 1000 << 16 << 0 << false;
    t = Texts();
    // The refused text remains in BordRate, and the port is left closed.
    t.settings = "9600,q,8,1";
    QTest::newRow("settings the port refuses")
        << true << t << false << true << 1 << "9600,q,8,1" << 1000 << 16 << 1000 << false;
    t = Texts();
    t.port = "99999999999";
    // The port is closed before the number is converted.
    QTest::newRow("port number overflow")
        << true << t << false << true << 1 << "9600,n,8,1" << 1000 << 16 << 1000 << false;
}

void TestSetting::apply() {
    QFETCH(bool, portOpenBefore);
    QFETCH(Texts, typed);
    QFETCH(bool, accepted);
    QFETCH(bool, reopened);
    QFETCH(int, port);
    QFETCH(QString, bordRate);
    QFETCH(int, clearLines);
    QFETCH(int, lineBytes);
    QFETCH(int, interval);
    QFETCH(bool, openAfter);

    TerminalRig rig;
    QVERIFY(rig.start());
    Terminal &t = *rig.terminal;
    if (!portOpenBefore)
        t.Comm().setPortOpen(false);
    QSignalSpy onComm(&t.Comm(), &MSComm::OnComm);
    // A byte waiting in the port tells afterwards whether it was reopened:
    // closing drops what was waiting.
    t.mnuReceive_Click();
    // Receiving is paused, so this byte stays in the buffer instead of going to the log.
    if (portOpenBefore) {
        rig.writeFarEnd("w");
        QTRY_VERIFY(t.Comm().inBufferCount() > 0);
    }
    // Set for each row, so the checks below can show that both values are applied even when a
    // later field is refused.
    typed.sendStr = QStringLiteral("new text");
    typed.autoClear = Qt::Checked;
    int result = -1;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        Type(d, typed);
        d.OKButton_Click();
        // Read inside the hook, because the dialog is reachable only there.
        result = d.result();
    };
    t.mnuSetting_Click();

    QCOMPARE(result == QDialog::Accepted, accepted);
    // A refusal opens exactly one box, and an accepted OK opens none.
    QCOMPARE(rig.dialogs.boxes.size(), size_t(accepted ? 0 : 1));
    if (!accepted) {
        QCOMPARE(rig.dialogs.boxes[0].text, QStringLiteral("Parameters error!"));
        QCOMPARE(rig.dialogs.boxes[0].title, QStringLiteral("Warnning"));
        QCOMPARE(rig.dialogs.boxes[0].icon, MsgIcon::Error);
    }
    // Steps before a failure keep their effect.
    QCOMPARE(t.Settings().SendStr, QStringLiteral("new text"));
    QCOMPARE(t.Settings().AutoClear, 1);
    QCOMPARE(t.Settings().ClearLines, clearLines);
    QCOMPARE(t.Settings().LineBytes, lineBytes);
    QCOMPARE(t.Timer1().interval(), interval);
    QCOMPARE(t.Settings().Port, port);
    QCOMPARE(t.Settings().BordRate, bordRate);
    QCOMPARE(t.Comm().portOpen(), openAfter);
    if (openAfter) {
        // The byte is still there only if the port was open before and stayed open. In "new
        // settings reopen" the closing dropped it, so the count must be 0; in "nothing changed,
        // open" it must not be.
        QCOMPARE(t.Comm().inBufferCount() > 0, portOpenBefore && !reopened);
        // The port in use is the one configured: a byte from the far end arrives.
        onComm.clear();
        // Earlier signals were cleared just before, so only this byte can satisfy the wait.
        rig.writeFarEnd("z");
        QVERIFY(onComm.wait(5000));
        QCOMPARE(t.Comm().settings(), bordRate);
    }
}

void TestSetting::failedReopenThenOkAgainLeavesThePortClosed() {
    TerminalRig rig;
    QVERIFY(rig.start());
    Terminal &t = *rig.terminal;
    bool secondAccepted = false;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        Texts typed;
        typed.port = "99";
        Type(d, typed);
        d.OKButton_Click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The first OK failed but left 99 as the current port. The second therefore finds nothing
        // changed, does not try to open anything and closes the dialog, with no second box.
        d.OKButton_Click();
        secondAccepted = d.result() == QDialog::Accepted;
    };
    t.mnuSetting_Click();
    QVERIFY(secondAccepted);
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    QCOMPARE(t.Settings().Port, 99);
    QVERIFY(!t.Comm().portOpen());
}

// A device that went away and came back under the same path, as an adapter
// plugged in again does, is opened again by OK with nothing changed; while
// it is still away, OK tells so and the dialog stays open.
void TestSetting::okReopensAPortItsDeviceClosed() {
    TerminalRig rig;
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyADAPTER");
    auto device = std::make_unique<PtyPair>();
    // The settings file names the link and not the pseudo-terminal, so another device can later
    // appear under the same path.
    QVERIFY(QFile::link(device->slavePath(), link));
    QFile ini(rig.iniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\n" + TerminalRig::DefaultSetting().toLatin1() +
              "[Ports]\n1=" + link.toLocal8Bit() + "\n");
    ini.close();
    // The terminal is made only after the file is written, and Form_Load then reads the port map
    // from it.
    Terminal &t = rig.make();
    QVERIFY(t.Form_Load());
    QVERIFY(t.Comm().portOpen());

    // The spy is set up before the device is closed, or the signal could be missed.
    QSignalSpy lost(&t.Comm(), &MSComm::DeviceLost);
    device->closeMaster();
    QVERIFY(lost.wait(5000));
    QVERIFY(!t.Comm().portOpen());
    // With the link gone the path leads nowhere, as when an adapter is unplugged.
    QVERIFY(QFile::remove(link));

    std::vector<int> results;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        // Nothing was typed, yet OK tries to open the port, because it was the device that closed
        // it. This differs from the "nothing changed, closed" row of apply, where the port stays
        // closed.
        d.OKButton_Click();
        results.push_back(d.result());
        if (d.result() == QDialog::Accepted)
            return;
        device = std::make_unique<PtyPair>();
        QVERIFY(QFile::link(device->slavePath(), link));
        d.OKButton_Click();
        results.push_back(d.result());
    };
    t.mnuSetting_Click();
    QCOMPARE(results, (std::vector<int>{QDialog::Rejected, QDialog::Accepted}));
    // The last box is the one from OK; the loss itself may have been told in a box before it.
    QCOMPARE(rig.dialogs.boxes.back().text, QStringLiteral("Parameters error!"));
    QVERIFY(t.Comm().portOpen());
    // Opened again, it is an ordinary open port that OK leaves alone: a byte
    // waiting in it is still there afterwards.
    t.mnuReceive_Click();
    QVERIFY(device->write("b"));
    QTRY_VERIFY(t.Comm().inBufferCount() > 0);
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        static_cast<frmSetting &>(dialog).OKButton_Click();
    };
    t.mnuSetting_Click();
    QVERIFY(t.Comm().portOpen());
    // One byte, exactly the one written: closing and opening the port again would have dropped it.
    QCOMPARE(t.Comm().inBufferCount(), 1);
}

// While the lost device stays away, the first OK tries and tells so; the
// next OK with the same values closes the dialog without trying again.
void TestSetting::okTellsAnAbsentDeviceOnce() {
    TerminalRig rig;
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyADAPTER");
    auto device = std::make_unique<PtyPair>();
    QVERIFY(QFile::link(device->slavePath(), link));
    QFile ini(rig.iniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\n" + TerminalRig::DefaultSetting().toLatin1() +
              "[Ports]\n1=" + link.toLocal8Bit() + "\n");
    ini.close();
    Terminal &t = rig.make();
    QVERIFY(t.Form_Load());
    QSignalSpy lost(&t.Comm(), &MSComm::DeviceLost);
    device->closeMaster();
    QVERIFY(lost.wait(5000));
    QVERIFY(QFile::remove(link));
    // Lets anything still queued by the loss run first, so that clearing the boxes leaves only
    // those the dialog opens to be counted.
    QCoreApplication::processEvents();
    rig.dialogs.boxes.clear();

    std::vector<int> results;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        // Up to three presses are allowed, but the loop ends at the first accepted one. Two
        // results therefore mean that the second OK closed the dialog.
        for (int press = 0; press < 3 && d.result() != QDialog::Accepted; ++press) {
            d.OKButton_Click();
            results.push_back(d.result());
        }
    };
    t.mnuSetting_Click();
    QCOMPARE(results, (std::vector<int>{QDialog::Rejected, QDialog::Accepted}));
    QCOMPARE(rig.dialogs.boxes.size(), size_t(1));
    QCOMPARE(rig.dialogs.boxes.front().text, QStringLiteral("Parameters error!"));
    QVERIFY(!t.Comm().portOpen());
}

void TestSetting::intervalChangesThePaceAtOnce() {
    TerminalRig rig;
    QVERIFY(rig.start());
    Terminal &t = *rig.terminal;
    t.mnuSend_Click();
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        d.txtSendTime->setText("20");
        d.OKButton_Click();
    };
    t.mnuSetting_Click();
    QVERIFY(t.Sending());
    QCOMPARE(t.Timer1().interval(), 20);
    QSignalSpy ticks(&t.Timer1(), &SendTimer::Timer);
    // The timer was running at 1000 ms. A tick within 500 ms shows that the new interval took
    // effect without the old one being waited out.
    QVERIFY(ticks.wait(500));
}

void TestSetting::cancelChangesNothing() {
    TerminalRig rig;
    QVERIFY(rig.start());
    Terminal &t = *rig.terminal;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        // All seven values differ from the current ones, so any that slipped through on Cancel
        // would show below.
        Type(d, Texts{"2", "1200,o,7,1", "x", "5", Qt::Checked, "3", "3"});
        d.CancelButton_Click();
    };
    t.mnuSetting_Click();
    QCOMPARE(t.Settings().Port, 1);
    QCOMPARE(t.Settings().BordRate, QStringLiteral("9600,n,8,1"));
    QCOMPARE(t.Settings().SendStr, QStringLiteral("65,66,67"));
    QCOMPARE(t.Settings().AutoClear, 0);
    QCOMPARE(t.Settings().ClearLines, 1000);
    QCOMPARE(t.Settings().LineBytes, 16);
    QCOMPARE(t.Timer1().interval(), 1000);
    QVERIFY(t.Comm().portOpen());
}

// OK and Cancel are the only ways out; Escape, wherever the focus is, is not one.
void TestSetting::escapeDoesNotClose() {
    TerminalRig rig;
    QVERIFY(rig.start());
    bool openAfterEscape = false;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        d.show();
        // Escape is sent to the dialog itself, then to a text field and to the check box, since a
        // focused widget sees the key before the dialog does.
        QTest::keyClick(&d, Qt::Key_Escape);
        d.txtSendStr->setFocus();
        QTest::keyClick(d.txtSendStr, Qt::Key_Escape);
        QTest::keyClick(d.chkAutoClear, Qt::Key_Escape);
        // Rejected is also 0, the result of a dialog not yet closed, so it is the visibility that
        // tells whether Escape closed it.
        openAfterEscape = d.isVisible() && d.result() == 0;
        d.CancelButton_Click();
    };
    rig.terminal->mnuSetting_Click();
    QVERIFY(openAfterEscape);
}

void TestSetting::trafficGoesOnWhileTheDialogIsOpen() {
    TerminalRig rig;
    QVERIFY(rig.start());
    Terminal &t = *rig.terminal;
    rig.shell.dataType = 1;
    t.Timer1().setInterval(10);
    t.mnuSend_Click();
    QByteArray farEnd;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        // The hook runs inside mnuSetting_Click, so both directions have to work before the dialog
        // is closed. With data type 1 the bytes are logged as decimal numbers: "hello" is 104 101
        // 108 108 111.
        rig.writeFarEnd("hello");
        QTRY_VERIFY(rig.logLines().contains("Received: 104 101 108 108 111"));
        // Each tick sends 65, 66, 67 as the three bytes ABC, so six bytes are two sendings.
        farEnd = rig.readFarEnd(6);
        static_cast<frmSetting &>(dialog).CancelButton_Click();
    };
    t.mnuSetting_Click();
    QVERIFY(farEnd.startsWith("ABCABC"));
}

QTEST_MAIN(TestSetting)
void TestSetting::portListText_data() {
    QTest::addColumn<QList<PortMapEntry>>("map");
    QTest::addColumn<QList<PresentDevice>>("present");
    QTest::addColumn<QString>("text");
    const PresentDevice usb0{"/dev/ttyUSB0", "FT232R USB UART", 0x0403, 0x6001, {}, {}};
    // No description and a short product number: the line must leave the description out and pad
    // 0x43 to 0043.
    const PresentDevice acm0{"/dev/ttyACM0", "", 0x2341, 0x43, {}, {}};
    const PresentDevice builtIn{"/dev/ttyS0", "", {}, {}, {}, {}};
    const QString none = "Serial devices no port maps to:\nnone";

    // Only a device path is looked up and may be marked missing. The loopback is marked as built
    // in, and the two network addresses are listed without a remark.
    QTest::newRow("each device form")
        << QList<PortMapEntry>{{1, "loop://"},
                               {2, "/dev/ttyUSB1"},
                               {3, "/dev/ttyS0"},
                               {4, "socket://127.0.0.1:4001"},
                               {5, "rfc2217://[::1]:2217"}}
        << QList<PresentDevice>{}
        << "Ports of the settings file:\n1 = loop:// (built in)\n2 = /dev/ttyUSB1 (missing)\n"
           "3 = /dev/ttyS0\n4 = socket://127.0.0.1:4001\n5 = rfc2217://[::1]:2217\n" +
               none;
    // /dev/ttyS0 is present but already mapped to port 1, so only the two USB devices are left for
    // the second list.
    QTest::newRow("unmapped devices with and without ids")
        << QList<PortMapEntry>{{1, "/dev/ttyS0"}} << QList<PresentDevice>{builtIn, usb0, acm0}
        << "Ports of the settings file:\n1 = /dev/ttyS0\nSerial devices no port maps to:\n"
           "/dev/ttyUSB0  FT232R USB UART  USB 0403:6001\n/dev/ttyACM0  USB 2341:0043";
    // Without a map the numbers count from 1 and the device names from 0, so port 1 opens
    // /dev/ttyS0.
    QTest::newRow("no map")
        << QList<PortMapEntry>{} << QList<PresentDevice>{usb0}
        << "Ports of the settings file:\nnone; port n opens /dev/ttyS<n-1>\n"
           "Serial devices no port maps to:\n/dev/ttyUSB0  FT232R USB UART  USB 0403:6001";
    // The loopback is recognised whatever the letter case, and its spelling is kept in the text.
    QTest::newRow("loopback in capitals, all devices mapped")
        << QList<PortMapEntry>{{7, "LOOP://"}, {9, "/dev/ttyUSB0"}} << QList<PresentDevice>{usb0}
        << "Ports of the settings file:\n7 = LOOP:// (built in)\n9 = /dev/ttyUSB0\n" + none;
}

void TestSetting::portListText() {
    QFETCH(QList<PortMapEntry>, map);
    QFETCH(QList<PresentDevice>, present);
    QFETCH(QString, text);
    // Stands in for a look at the file system, so the result does not depend on the devices of the
    // machine running the test.
    const auto exists = [](const QString &path) { return path != "/dev/ttyUSB1"; };
    QCOMPARE(PortListText(map, present, exists), text);
}

// The rig maps 1, 2 and 12 to its pty; the last key of the section counts
// as much as the first.
void TestSetting::portFieldsShowThePortMap() {
    TerminalRig rig;
    QVERIFY(rig.start());
    const QString pty = rig.pty.slavePath();
    const QList<PortMapEntry> expected{{1, pty}, {2, pty}, {12, pty}};
    QCOMPARE(ReadPortMap(rig.iniPath()), expected);
    // A settings file that is not there gives an empty map and no error.
    QVERIFY(ReadPortMap(rig.iniPath() + ".none").isEmpty());

    QString portTip;
    QString settingTip;
    rig.dialogs.onShowModal = [&](QDialog &dialog) {
        auto &d = static_cast<frmSetting &>(dialog);
        portTip = d.txtComPort->toolTip();
        settingTip = d.txtComSetting->toolTip();
        d.CancelButton_Click();
    };
    rig.terminal->mnuSetting_Click();
    // Only the beginning is compared: the rest lists the serial devices of the machine, which
    // differ from one to the next.
    QVERIFY(portTip.startsWith("Ports of the settings file:\n1 = " + pty + "\n2 = " + pty +
                               "\n12 = " + pty + "\n"));
    QCOMPARE(settingTip, portTip);
}

#include "tst_setting.moc"
