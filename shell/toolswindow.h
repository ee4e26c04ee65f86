#pragma once

#include "dialogs.h"
#include "macros.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Tarvelink {

class MSComm;
class TerminalTools;

// Where the Tools window first opens: right of the main window's frame, else
// left of it, else as far right as the screen allows; always on the screen.
QPoint ToolsWindowPlace(const QRect &mainFrame, const QSize &toolsFrame, const QRect &screen);

// The Tools window: a send line with its history, eight macro buttons, the
// control lines, the port's state in words, the capture and file transfer
// by protocol. Non-modal; the main window keeps one at a time.
class ToolsWindow : public QWidget {
    Q_OBJECT
public:
    ToolsWindow(TerminalTools &tools, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ToolsWindow() override;

    // Shift+F2 to Shift+F9, in this window: on the main window Shift+F3 is
    // the log's Find previous.
    static QKeySequence MacroKey(int index);
    void EditMacro(int index);

    QLineEdit *txtSend = nullptr;
    QPushButton *cmdSend = nullptr;
    QComboBox *cmbSendMode = nullptr;
    QComboBox *cmbLineEnd = nullptr;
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
    QWidget *CreateSendLine();
    QWidget *CreateMacros();
    QWidget *CreateLines();
    QWidget *CreateCapture();
    QWidget *CreateTransfer();

    void txtSend_ReturnPressed();
    void cmbSendMode_Change();
    void cmbLineEnd_Change();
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
    void ShowModemLines();
    void ShowCapture();
    void ShowMacros();
    void RememberPlace();
    // Raised by a control line the port refused.
    void UsePort(const std::function<void(MSComm &)> &command);

    TerminalTools &m_tools;
    Dialogs &m_dialogs;
};

} // namespace Tarvelink
