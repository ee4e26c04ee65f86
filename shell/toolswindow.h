#pragma once

#include "platform/gui/dialogs.h"
#include "terminal/macros.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Tarvelink {

class MSComm;
class Workbench;

// The Tools window: the device and its line settings with Connect, a send
// line with its history, eight macro buttons, how received bytes fall into
// lines, the control lines, the port's state in words, the capture and file
// transfer by protocol. Non-modal; the main window keeps one at a time.
class ToolsWindow : public QWidget {
    Q_OBJECT
public:
    ToolsWindow(Workbench &tools, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ToolsWindow() override;

    // Shift+F2 to Shift+F9, in this window: on the main window Shift+F3 is
    // the log's Find previous.
    static QKeySequence MacroKey(int index);
    void EditMacro(int index);

    // The device box lists what the system has; Enter opens what it holds.
    QComboBox *cmbDevice = nullptr;
    QPushButton *cmdConnect = nullptr;
    QComboBox *cmbBaud = nullptr;
    QComboBox *cmbDataBits = nullptr;
    QComboBox *cmbParity = nullptr;
    QComboBox *cmbStopBits = nullptr;
    QComboBox *cmbFlow = nullptr;
    QLineEdit *txtSend = nullptr;
    QPushButton *cmdSend = nullptr;
    QComboBox *cmbSendMode = nullptr;
    QComboBox *cmbLineEnd = nullptr;
    QComboBox *cmbChecksum = nullptr;
    QLabel *lblSendRefusal = nullptr;
    QComboBox *cmbLineBreak = nullptr;
    QSpinBox *spnGap = nullptr; // 0 shows "Auto"
    std::array<QPushButton *, MacroCount> cmdMacro{};
    QGroupBox *fraLines = nullptr;
    QCheckBox *chkDTR = nullptr;
    QCheckBox *chkRTS = nullptr;
    QPushButton *cmdBreak = nullptr;
    std::array<QLabel *, 4> lblLamp{}; // CTS, DSR, DCD, RI
    QLabel *lblPortState = nullptr;
    QPushButton *cmdCapture = nullptr;
    QLabel *lblCapture = nullptr;
    QComboBox *cmbProtocol = nullptr; // in the order of TransferProtocol
    QPushButton *cmdSendProtocol = nullptr;
    QPushButton *cmdReceiveProtocol = nullptr;
    QPushButton *cmdCancelTransfer = nullptr;
    QLabel *lblTransfer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    QWidget *CreatePort();
    QWidget *CreateSendLine();
    QWidget *CreateMacros();
    QWidget *CreateLines();
    QWidget *CreateFraming();
    QWidget *CreateCapture();
    QWidget *CreateTransfer();

    void cmbDevice_Enter();
    void cmbDevice_Activated(int index);
    void cmdConnect_Click();
    void LineSettings_Change();
    void cmbFlow_Change();
    void txtSend_ReturnPressed();
    void cmbSendMode_Change();
    void cmbLineEnd_Change();
    void cmbChecksum_Change();
    void cmbLineBreak_Change();
    void spnGap_Change();
    void SendMacro(int index);
    void ShowRefusal(const QString &refusal);
    void ShowGap();
    void chkDTR_Click();
    void chkRTS_Click();
    void cmdBreak_Click();
    void cmdCapture_Click();
    void cmbProtocol_Change();
    void cmdSendProtocol_Click();
    void cmdReceiveProtocol_Click();
    void cmdCancelTransfer_Click();
    void ShowTransfer();
    void ShowPortState();
    // The device box's list afresh, the typed text kept.
    void ShowDevices();
    void WatchDeviceFolders();
    void ShowLineSettings();
    void ShowModemLines();
    void ShowCapture();
    void ShowMacros();
    void RememberPlace();
    // Raised by a control line the port refused.
    void UsePort(const std::function<void(MSComm &)> &command);

    Workbench &m_tools;
    Dialogs &m_dialogs;
    QFileSystemWatcher *m_deviceFolders = nullptr;
    bool m_showingLineSettings = false;
};

} // namespace Tarvelink
