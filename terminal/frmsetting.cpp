/*
 * Lays out the settings dialog in code from the designed twips places and carries values between
 * its fields and SettingValues. SetSettings() fills the fields, settings() reads them back as
 * typed, and the OK handler gives that to the apply function, whose Error keeps the dialog open.
 * The text fields are not checked here, so any refusal has to come from the apply function.
 * Conversions for whole numbers and for the AutoClear states stand apart from the dialog as free
 * functions.
 */
#include "frmsetting.h"

#include "captionlessframe.h"
#include "platform/core/errors.h"
#include "platform/core/numeric.h"
#include "platform/gui/centring.h"
#include "portlist.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <limits>

namespace Tarvelink {

namespace {

constexpr double TwipsPerPixel = 15.0;

// Geometry is relative to the parent, so the widget must already have the right one: the frame for
// the port and sending fields, the dialog for the rest. Returning the widget's own type lets the
// result go straight into a member.
template <typename Widget> Widget *Place(Widget *widget, const TwipsRect &twips) {
    widget->setGeometry(TwipsToPixels(twips));
    return widget;
}

// The dialog was laid out for an 8 point sans serif at 96 dpi; at that size
// every caption fits its label.
QFont DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // 8 points at 96 dpi are 10.67 pixels, so 11. A pixel size keeps the text in step with the
    // fixed pixel layout, where a point size would grow with the screen's dpi.
    font.setPixelSize(11);
    return font;
}

// Three states to show, two to click: a click ticks a box that is not
// ticked and unticks one that is, as a plain check box does; the grey state
// comes only from a stored 2.
class AutoClearBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // The stock tristate box steps through all three states on clicks, which would let a user
    // reach the grey one. Here grey goes to ticked, ticked to unticked, and unticked to ticked.
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

QLabel *MakeLabel(const QString &caption, const TwipsRect &twips, QWidget *parent) {
    return Place(new QLabel(caption, parent), twips);
}

QLineEdit *MakeTextBox(const TwipsRect &twips, QWidget *parent) {
    auto *box = Place(new QLineEdit(parent), twips);
    // QLineEdit stops at 32767 characters by default and would cut a longer stored text without a
    // word.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

} // namespace

// Each of the four numbers is converted by itself: the frame's 930, 150, 4995, 1365 become 62, 10,
// 333, 91.
QRect TwipsToPixels(const TwipsRect &twips) {
    return QRect(Nearest(twips.left / TwipsPerPixel), Nearest(twips.top / TwipsPerPixel),
                 Nearest(twips.width / TwipsPerPixel), Nearest(twips.height / TwipsPerPixel));
}

// The conversion takes all of the trimmed text or fails, so "12abc" and an empty field both raise
// Error instead of giving 12 or 0.
qint32 StrictWholeNumber(const QString &text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw Error(QStringLiteral("Type mismatch"));
    return ToInt32(value);
}

Qt::CheckState AutoClearCheckState(qint32 autoClear) {
    switch (autoClear) {
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

// Undoes AutoClearCheckState() for 0, 1 and 2. Another stored value does not survive the round
// trip: 7 shows as unticked and reads back as 0.
qint32 CheckStateAutoClear(Qt::CheckState state) {
    switch (state) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// The window flags ask for a title bar without a close button, in keeping with a dialog that only
// its two buttons end.
frmSetting::frmSetting(Dialogs &dialogs, const QString &settingsPath, ApplyFunction apply,
                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dialogs(dialogs), m_apply(std::move(apply)) {
    setWindowTitle(QStringLiteral("Setting"));
    setFont(DialogFont());
    setFixedSize(TwipsToPixels(SettingTwips::Client).size());

    fraComSetting = Place(new CaptionlessFrame(this), SettingTwips::fraComSetting);
    lblComport =
        MakeLabel(QStringLiteral("ComPort(1,2,3,4):"), SettingTwips::lblComport, fraComSetting);
    txtComPort = MakeTextBox(SettingTwips::txtComPort, fraComSetting);
    lblComSetting =
        MakeLabel(QStringLiteral("Setting:"), SettingTwips::lblComSetting, fraComSetting);
    txtComSetting = MakeTextBox(SettingTwips::txtComSetting, fraComSetting);
    lblSendStr =
        MakeLabel(QStringLiteral("Sending Text:"), SettingTwips::lblSendStr, fraComSetting);
    txtSendStr = MakeTextBox(SettingTwips::txtSendStr, fraComSetting);
    Label2 = MakeLabel(QStringLiteral("Sending Interval:"), SettingTwips::Label2, fraComSetting);
    txtSendTime = MakeTextBox(SettingTwips::txtSendTime, fraComSetting);
    // Stands until SetSettings() replaces it.
    txtSendTime->setText(QStringLiteral("1000"));
    Label1 = MakeLabel(QStringLiteral("ms"), SettingTwips::Label1, fraComSetting);

    chkAutoClear =
        Place(new AutoClearBox(QStringLiteral("AutoClear"), this), SettingTwips::chkAutoClear);
    chkAutoClear->setTristate(true);
    Label3 = MakeLabel(QStringLiteral("AutoClearLines:"), SettingTwips::Label3, this);
    txtClearLines = MakeTextBox(SettingTwips::txtClearLines, this);
    lblLineBytes = MakeLabel(QStringLiteral("MaxCharsPerLine:"), SettingTwips::lblLineBytes, this);
    txtLineBytes = MakeTextBox(SettingTwips::txtLineBytes, this);

    OKButton = Place(new QPushButton(QStringLiteral("OK"), this), SettingTwips::OKButton);
    OKButton->setDefault(true);
    CancelButton =
        Place(new QPushButton(QStringLiteral("Cancel"), this), SettingTwips::CancelButton);

    imgIco = Place(new QLabel(this), SettingTwips::imgIco);
    imgIco->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    // Which number opens which device is the first thing a new user asks.
    const QString ports = PortListText(ReadPortMap(settingsPath), PresentSerialDevices(),
                                       [](const QString &path) { return QFileInfo::exists(path); });
    txtComPort->setToolTip(ports);
    txtComSetting->setToolTip(ports);

    connect(OKButton, &QPushButton::clicked, this, &frmSetting::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmSetting::CancelButton_Click);
    CentreOnOwner(*this);
}

void frmSetting::SetSettings(const SettingValues &values) {
    txtComPort->setText(values.ComPort);
    txtComSetting->setText(values.ComSetting);
    txtSendStr->setText(values.SendStr);
    txtSendTime->setText(values.SendTime);
    chkAutoClear->setCheckState(AutoClearCheckState(values.AutoClear));
    txtClearLines->setText(values.ClearLines);
    txtLineBytes->setText(values.LineBytes);
    // Narrow boxes show the start of what they hold, not its end.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setCursorPosition(0);
}

// The values are matched to SettingValues by position, so this order has to follow that type when
// a field is added or moved.
SettingValues frmSetting::settings() const {
    return {txtComPort->text(),
            txtComSetting->text(),
            txtSendStr->text(),
            txtSendTime->text(),
            CheckStateAutoClear(chkAutoClear->checkState()),
            txtClearLines->text(),
            txtLineBytes->text()};
}

// accept() is reached only when the apply function returned normally or none was given. After an
// Error the fields are left untouched, so the user can correct the entry and press OK again.
void frmSetting::OKButton_Click() {
    try {
        if (m_apply)
            m_apply(settings());
    } catch (const Error &) {
        m_dialogs.MessageBox(this, QStringLiteral("Parameters error!"), QStringLiteral("Warnning"),
                             MsgIcon::Error);
        return;
    }
    accept();
}

// QDialog would call reject() on Escape or the platform's cancel key. Accepting the event here
// swallows it, and other keys, Enter for the default button among them, still go to QDialog.
void frmSetting::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSetting::CancelButton_Click() {
    reject();
}

} // namespace Tarvelink
