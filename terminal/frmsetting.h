#pragma once

#include "platform/gui/dialogs.h"
#include "settingvalues.h"

#include <QDialog>
#include <QRect>
#include <functional>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Tarvelink {

// A place in twips as the dialog was designed: left, top, width, height.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// 15 twips to the pixel, nearest whole pixel.
QRect TwipsToPixels(const TwipsRect &twips);

// The designed places of the settings dialog; the frame's nine controls are
// relative to the frame.
namespace SettingTwips {
constexpr TwipsRect Client{0, 0, 6165, 2715};
constexpr TwipsRect fraComSetting{930, 150, 4995, 1365};
constexpr TwipsRect lblComport{150, 270, 1815, 225};
constexpr TwipsRect txtComPort{1710, 210, 390, 315};
constexpr TwipsRect lblComSetting{2160, 270, 705, 225};
constexpr TwipsRect txtComSetting{2910, 210, 1980, 315};
constexpr TwipsRect lblSendStr{150, 660, 1365, 225};
constexpr TwipsRect txtSendStr{1350, 600, 3540, 315};
constexpr TwipsRect Label2{150, 1020, 1635, 225};
constexpr TwipsRect txtSendTime{1710, 990, 615, 270};
constexpr TwipsRect Label1{2385, 1020, 960, 225};
constexpr TwipsRect chkAutoClear{930, 1590, 1125, 315};
constexpr TwipsRect Label3{2220, 1650, 1365, 225};
constexpr TwipsRect txtClearLines{3570, 1620, 330, 315};
constexpr TwipsRect lblLineBytes{4140, 1650, 1455, 225};
constexpr TwipsRect txtLineBytes{5580, 1620, 330, 315};
constexpr TwipsRect OKButton{1890, 2100, 885, 345};
constexpr TwipsRect CancelButton{3480, 2100, 885, 345};
constexpr TwipsRect imgIco{240, 660, 480, 480};
} // namespace SettingTwips

// The whole text, blanks around it allowed, as a number in the user's number
// format, made a 32-bit whole number; Error for anything else.
qint32 StrictWholeNumber(const QString &text);

// AutoClear 0, 1, 2 as unticked, ticked, greyed. Any other value (only a
// hand-edited settings file holds one) means no auto-clear, as unticked does.
Qt::CheckState AutoClearCheckState(qint32 autoClear);
qint32 CheckStateAutoClear(Qt::CheckState state);

// The settings dialog, made afresh at each opening. OK hands settings() to
// the apply function, which raises Error at the first value it cannot take;
// the dialog then shows "Parameters error!" and stays open as typed.
class frmSetting : public QDialog {
    Q_OBJECT
public:
    using ApplyFunction = std::function<void(const SettingValues &)>;

    // settingsPath: the file whose [Ports] the port fields list.
    frmSetting(Dialogs &dialogs, const QString &settingsPath, ApplyFunction apply,
               QWidget *parent = nullptr);

    void SetSettings(const SettingValues &values);
    SettingValues settings() const;

    void OKButton_Click();
    void CancelButton_Click();

    QGroupBox *fraComSetting = nullptr;
    QLabel *lblComport = nullptr;
    QLineEdit *txtComPort = nullptr;
    QLabel *lblComSetting = nullptr;
    QLineEdit *txtComSetting = nullptr;
    QLabel *lblSendStr = nullptr;
    QLineEdit *txtSendStr = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtSendTime = nullptr;
    QLabel *Label1 = nullptr;
    QCheckBox *chkAutoClear = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtClearLines = nullptr;
    QLabel *lblLineBytes = nullptr;
    QLineEdit *txtLineBytes = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QLabel *imgIco = nullptr;

protected:
    // OK and Cancel are the only ways to close it; Escape is not one.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Dialogs &m_dialogs;
    ApplyFunction m_apply;
};

} // namespace Tarvelink
