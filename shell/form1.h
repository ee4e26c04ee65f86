#pragma once

#include "mainwindowplace.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/drawingsurface.h"
#include "platform/gui/rect.h"
#include "terminal/shellview.h"
#include "terminal/terminal.h"
#include "terminal/workbench.h"
#include "toolbarpictures.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;

namespace Tarvelink {

class ClientArea;
class HelpWindow;
class LogMenu;
class LogView;
class ReadoutHost;
class ToolsWindow;

// The main window: a fixed client area under the menu bar whose toolbar strip
// and status bar are drawn into a persistent image, the data type list, the
// traffic log and the hidden credit label. The terminal logic lives in the
// Terminal it owns; the window forwards its menu and toolbar commands there.
class Form1 : public QMainWindow, public ShellView {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 524;
    static constexpr int ClientHeight = 352;

    Form1(Dialogs &dialogs, QString settingsPath, QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up: the toolbar's button table, "Hex", then the terminal's own
    // start-up. False when the settings file is missing: the run must end
    // without showing the window.
    bool Form_Load();
    // Lays out and paints the toolbar and the status bar afresh.
    void Form_Resize();
    // Shut-down, once, whatever closes the window.
    void Form_Unload();
    // [Tools] Resizable, at once: a window that can be resized and maximised,
    // whose log takes the room; or the designed fixed client area.
    void SetResizable(bool on);
    bool Resizable() const;

    // ShellView
    void RefreshStatusBar() override;
    // The status bar drawn in full, every panel and frame.
    void RedrawStatusBar();
    void SetSendReceiveState() override;
    Rect MessageRect() const override { return m_messageRect; }
    void ClearMessagePanel() override;
    void ShowMessage(const QString &text) override;
    DrawingSurface &Surface() override { return m_surface; }
    int DataType() const override;
    QWidget *Window() override { return this; }

    // Drawing of the toolbar strip and its buttons.
    void DrawBevel(DrawingSurface &Surface, const Rect &rect, int InnerStyle, int OuterStyle);
    void LayoutButtons();
    void DrawToolbar();
    void DrawToolbarImages();
    void DrawButtonPressed(int Index);
    void DrawButtonHot(int Index);
    void RunToolbarCommand(int Index);

    // The window's mouse events: Button 1 left, 2 right, 4 middle (for a move
    // the set held); Shift a set of 1 Shift, 2 Ctrl, 4 Alt; X, Y client pixels.
    void Form_MouseDown(int Button, int Shift, double X, double Y);
    void Form_MouseMove(int Button, int Shift, double X, double Y);
    void Form_MouseUp(int Button, int Shift, double X, double Y);

    void mnuExit_Click();
    void mnuContent_Click();
    void mnuHomepage_Click();
    void mnuAbout_Click();
    // What the F1 key opens: the help window on its contents page, or the
    // one already open brought to the front.
    void OpenHelpFile();
    HelpWindow *helpWindow() const;
    // Opens the Readout window (Ctrl+D), or brings it to the front.
    void ShowReadout();

    Terminal &terminal() { return *m_terminal; }
    ReadoutHost &readout() { return *m_readout; }
    Workbench &tools() { return *m_tools; }
    // The Tools window, raised if it is open already (Ctrl+T).
    void ShowTools();
    ToolsWindow *toolsWindow() const;
    // The Setting button's tooltip: the port, its device and settings, and
    // whether it is open, closed or awaited.
    QString SettingToolTip() const;
    ClientArea *clientArea() const { return m_client; }
    // The log's context menu; its toolsRequested() and readoutRequested()
    // open the windows beside the log.
    LogMenu *logMenu() const { return m_logMenu; }

    int ButtonCount = 0;
    std::vector<Rect> ButtonRects;
    int InnerBevelWidth = 0;
    int OuterBevelWidth = 0;
    int BevelGapWidth = 0;
    int HotButton = -1;

    QComboBox *cmbDataType = nullptr;
    LogView *List1 = nullptr;
    QLabel *lblEasterEgg = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuSendFile = nullptr;
    QAction *mnuSaveRecord = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuSendReceive = nullptr;
    QAction *mnuSend = nullptr;
    QAction *mnuReceive = nullptr;
    QAction *mnuClear = nullptr;
    QAction *mnuSetting = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuContent = nullptr;
    QAction *mnuHomePage = nullptr;
    QAction *mnuAbout = nullptr;
    // Ctrl+T, a window shortcut beside the menus.

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateControls();
    void CreateMenus();
    void ClientArea_Resize();
    void RestorePlace();
    MainWindowPlace KeptPlace() const;
    void AdoptDevicePixelRatio();
    // The part of the client area the image shows: all but the log and the
    // data type list, which hide what lies under them.
    QRegion DrawnArea() const;
    void ShowDrawnArea(const QRegion &area);
    void ShowPendingArea();
    void EraseRect(const Rect &rect);
    int SelectedIndex() const;
    QSize ClientSize() const;

    Dialogs &m_dialogs;
    DrawingSurface m_surface;
    std::array<QImage, PictureCount> m_pictures;
    Rect m_messageRect;
    // The text the message panel shows, drawn again when the window's size
    // changes; empty once the panel is cleared.
    QString m_message;
    ClientArea *m_client = nullptr;
    LogMenu *m_logMenu = nullptr;
    QTimer m_showTimer;
    QRegion m_pendingArea;
    // What the window's own drawing changed, for the Refresh() that follows;
    // a refresh after anyone else's drawing shows the whole image.
    std::optional<QRegion> m_changedArea;
    // The status bar texts as drawn; a panel is drawn again only when its
    // text changes. Empty until the status bar is drawn in full.
    std::array<QString, 4> m_statusTexts;
    int m_dataType = -1;
    bool m_screenWatched = false;
    bool m_unloaded = false;
    std::unique_ptr<Terminal> m_terminal;
    QPointer<HelpWindow> m_help;
    std::unique_ptr<ReadoutHost> m_readout;
    std::unique_ptr<Workbench> m_tools;
    QPointer<ToolsWindow> m_toolsWindow;
};

} // namespace Tarvelink
