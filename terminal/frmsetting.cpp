#include "frmsetting.h"

#include "errors.h"
#include "numeric.h"
#include "portlist.h"
#include "terminal.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <limits>

namespace Tarvelink {

namespace {

constexpr double TwipsPerPixel = 15.0;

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
    font.setPixelSize(11);
    return font;
}

QLabel *MakeLabel(const QString &caption, const TwipsRect &twips, QWidget *parent) {
    return Place(new QLabel(caption, parent), twips);
}

QLineEdit *MakeTextBox(const TwipsRect &twips, QWidget *parent) {
    auto *box = Place(new QLineEdit(parent), twips);
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

} // namespace

QRect TwipsToPixels(const TwipsRect &twips) {
    return QRect(Nearest(twips.left / TwipsPerPixel), Nearest(twips.top / TwipsPerPixel),
                 Nearest(twips.width / TwipsPerPixel), Nearest(twips.height / TwipsPerPixel));
}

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

frmSetting::frmSetting(Terminal &terminal, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_terminal(&terminal), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Setting"));
    setFont(DialogFont());
    setFixedSize(TwipsToPixels(SettingTwips::Client).size());

    fraComSetting = Place(new QGroupBox(this), SettingTwips::fraComSetting);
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
    txtSendTime->setText(QStringLiteral("1000"));
    Label1 = MakeLabel(QStringLiteral("ms"), SettingTwips::Label1, fraComSetting);

    chkAutoClear =
        Place(new QCheckBox(QStringLiteral("AutoClear"), this), SettingTwips::chkAutoClear);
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
    const QString ports = PortListText(ReadPortMap(terminal.settingsPath()), PresentSerialDevices(),
                                       [](const QString &path) { return QFileInfo::exists(path); });
    txtComPort->setToolTip(ports);
    txtComSetting->setToolTip(ports);

    connect(OKButton, &QPushButton::clicked, this, &frmSetting::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmSetting::CancelButton_Click);
}

void frmSetting::SetAutoClearState(qint32 autoClear) {
    chkAutoClear->setCheckState(AutoClearCheckState(autoClear));
}

void frmSetting::OKButton_Click() {
    if (!m_terminal) {
        reject();
        return;
    }
    try {
        Apply();
    } catch (const Error &) {
        m_dialogs.MessageBox(this, QStringLiteral("Parameters error!"), QStringLiteral("Warnning"),
                             MsgIcon::Error);
        return;
    }
    accept();
}

void frmSetting::Apply() {
    Terminal &t = *m_terminal;
    t.SendStr = txtSendStr->text();
    t.AutoClear = CheckStateAutoClear(chkAutoClear->checkState());
    t.ClearLines = StrictWholeNumber(txtClearLines->text());
    if (t.ClearLines <= 0)
        t.ClearLines = 1;
    t.LineBytes = qBound(1, StrictWholeNumber(txtLineBytes->text()), 16);
    t.Timer1().setInterval(StrictWholeNumber(txtSendTime->text()));

    const double port = ReadLeadingNumber(txtComPort->text());
    if (port != t.Port || txtComSetting->text().compare(t.BordRate, Qt::CaseInsensitive) != 0) {
        MSComm &comm = t.Comm();
        if (comm.portOpen())
            comm.setPortOpen(false);
        t.Port = ToInt32(port);
        t.BordRate = txtComSetting->text();
        comm.setCommPort(ToInt16(t.Port));
        comm.setSettings(t.BordRate);
        comm.setPortOpen(true);
    }
}

void frmSetting::CancelButton_Click() {
    reject();
}

} // namespace Tarvelink
