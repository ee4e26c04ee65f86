#include "form1.h"

#include "appicon.h"
#include "bevel.h"
#include "clientarea.h"
#include "credittext.h"
#include "frmabout.h"
#include "helpwindow.h"
#include "log/frameclock.h"
#include "logmenu.h"
#include "logview.h"
#include "mouseargs.h"
#include "readout/readouthost.h"
#include "terminal/sidewindowplace.h"
#include "toolbarlayout.h"
#include "toolswindow.h"
#include "version.h"
#include "webaddress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

namespace Tarvelink {

namespace {

const WinColor MenuColor = SystemColor(COLOR_MENU);
constexpr WinColor TextColor = RGBColor(0, 0, 0);
constexpr int SettingButton = 2;

// The status bar labels are drawn over themselves without erasing; aliased
// text lands on the same pixels each time instead of growing darker.
QFont StatusFont() {
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QRect ToQRect(const Rect &r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

Form1::Form1(Dialogs &dialogs, QString settingsPath, QWidget *parent)
    : QMainWindow(parent), m_dialogs(dialogs),
      m_surface(QSize(ClientWidth, ClientHeight), devicePixelRatioF()),
      m_pictures(ToolbarPictures(devicePixelRatioF())) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromLatin1(ProgramCaption));
    setWindowIcon(ApplicationIcon());

    m_surface.setBackColor(MenuColor);
    m_surface.setFont(StatusFont());
    m_surface.Clear();
    m_terminal = std::make_unique<Terminal>(*this, m_dialogs, std::move(settingsPath));
    m_readout = std::make_unique<ReadoutHost>(*m_terminal, m_dialogs, this);
    m_tools = std::make_unique<Workbench>(*m_terminal, m_dialogs, this);
    m_terminal->AddSettingsSource([this] { return MainWindowSection(KeptPlace()); });

    CreateControls();
    CreateMenus();
    m_showTimer.setSingleShot(true);
    m_showTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_showTimer, &QTimer::timeout, this, &Form1::ShowPendingArea);
    m_surface.setRefreshHandler([this] {
        ShowDrawnArea(m_changedArea ? *m_changedArea : DrawnArea());
        m_changedArea.reset();
    });

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// The terminal goes first, while the window it draws into is still whole;
// the Tools and Readout windows and their logic before it, as they work on it.
Form1::~Form1() {
    delete m_toolsWindow.data();
    m_tools.reset();
    m_readout.reset();
    m_terminal.reset();
}

void Form1::CreateControls() {
    m_client = new ClientArea(m_surface, *this, this);
    m_client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(m_client);

    cmbDataType = new QComboBox(m_client);
    cmbDataType->addItems({QStringLiteral("Ascii"), QStringLiteral("Dec"), QStringLiteral("Hex")});
    cmbDataType->setEditable(false);
    cmbDataType->setGeometry(304, 22, 91, 20);
    // The line builder asks for the data type at every byte; the list's own
    // current index costs a persistent index lookup each time.
    connect(cmbDataType, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_dataType = index; });

    List1 = new LogView(m_client);
    List1->setGeometry(LogGeometry(QSize(ClientWidth, ClientHeight)));
    List1->setModel(&m_terminal->Log());
    connect(List1, &LogView::rowsSelected, m_terminal.get(), &Terminal::List1_Click);
    m_logMenu = new LogMenu(*List1, *m_terminal, m_dialogs, *this);
    connect(m_logMenu, &LogMenu::messageChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            ClearMessagePanel();
        else
            ShowMessage(text);
    });
    m_client->installEventFilter(this);

    lblEasterEgg = new QLabel(MakerName + QStringLiteral(", ") + HomePageAddress, m_client);
    lblEasterEgg->move(312, 0);
    lblEasterEgg->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblEasterEgg->setLineWidth(1);
    lblEasterEgg->setAutoFillBackground(true);
    QPalette palette = lblEasterEgg->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    palette.setColor(QPalette::WindowText, Qt::black);
    lblEasterEgg->setPalette(palette);
    lblEasterEgg->adjustSize();
    lblEasterEgg->hide();
}

void Form1::CreateMenus() {
    QMenuBar *bar = menuBar();
    const auto item = [this](QMenu *menu, const QString &caption, const QKeySequence &shortcut) {
        QAction *action = menu->addAction(caption);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };

    mnuFile = bar->addMenu(QStringLiteral("File(&F)"));
    mnuSendFile = item(mnuFile, QStringLiteral("Send File..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuSaveRecord =
        item(mnuFile, QStringLiteral("Save Record..."), QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuExit = item(mnuFile, QStringLiteral("Exit(&X)"), {});

    mnuSendReceive = bar->addMenu(QStringLiteral("Send/Receive(&R)"));
    mnuSend = item(mnuSendReceive, QStringLiteral("Send"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuReceive =
        item(mnuSendReceive, QStringLiteral("Pause Receiving"), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuSendReceive->addSeparator();
    mnuClear = item(mnuSendReceive, QStringLiteral("Clear"), QKeySequence(Qt::CTRL | Qt::Key_C));

    mnuSetting = bar->addAction(QStringLiteral("Setting(&S)"));

    mnuHelp = bar->addMenu(QStringLiteral("Help(&H)"));
    mnuContent = item(mnuHelp, QStringLiteral("Content           F1"), {});
    mnuHelp->addSeparator();
    mnuHomePage = item(mnuHelp, QStringLiteral("Quenmarsh Web Site"), {});
    mnuAbout = item(mnuHelp, QStringLiteral("About..."), {});

    Terminal *terminal = m_terminal.get();
    connect(mnuSendFile, &QAction::triggered, terminal, &Terminal::mnuSendFile_Click);
    connect(mnuSaveRecord, &QAction::triggered, terminal, &Terminal::mnuSaveRecord_Click);
    connect(mnuExit, &QAction::triggered, this, &Form1::mnuExit_Click);
    connect(mnuSend, &QAction::triggered, terminal, &Terminal::mnuSend_Click);
    connect(mnuReceive, &QAction::triggered, terminal, &Terminal::mnuReceive_Click);
    connect(mnuClear, &QAction::triggered, terminal, &Terminal::mnuClear_Click);
    connect(mnuSetting, &QAction::triggered, terminal, &Terminal::mnuSetting_Click);
    connect(mnuContent, &QAction::triggered, this, &Form1::mnuContent_Click);
    connect(mnuHomePage, &QAction::triggered, this, &Form1::mnuHomepage_Click);
    connect(mnuAbout, &QAction::triggered, this, &Form1::mnuAbout_Click);
    connect(m_logMenu, &LogMenu::readoutRequested, this, &Form1::ShowReadout);
    connect(m_logMenu, &LogMenu::toolsRequested, this, &Form1::ShowTools);
    connect(m_logMenu, &LogMenu::resizableToggled, this, &Form1::SetResizable);
    connect(m_logMenu, &LogMenu::connectionToggled, m_tools.get(), &Workbench::ToggleConnection);
    connect(m_tools.get(), &Workbench::PortChanged, m_logMenu,
            [this] { m_logMenu->ShowConnected(m_tools->Connected()); });
}

bool Form1::Form_Load() {
    ButtonCount = ToolbarButtonCount;
    ButtonRects.assign(ButtonCount, Rect{});
    cmbDataType->setCurrentIndex(2);
    if (!m_terminal->Form_Load())
        return false;
    const TerminalOptions &options = m_terminal->Options();
    if (options.RememberMode)
        cmbDataType->setCurrentIndex(options.DataType);
    if (options.Resizable)
        RestorePlace();
    m_readout->Form_Load();
    m_logMenu->ApplySettings();
    m_tools->Load();
    return true;
}

// A kept place is taken only where it still shows; else the window opens
// centred at its designed size, as it always does.
void Form1::RestorePlace() {
    SetResizable(true);
    const MainWindowPlace kept = ReadMainWindowPlace(m_terminal->settingsPath());
    if (PlaceShown(kept.normal, ScreenAreas()))
        setGeometry(kept.normal);
    if (kept.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

MainWindowPlace Form1::KeptPlace() const {
    if (!Resizable())
        return {};
    return {normalGeometry(), isMaximized()};
}

bool Form1::Resizable() const {
    return m_terminal->Options().Resizable;
}

// Changing the window's flags hides it; it shows again where it was.
void Form1::SetResizable(bool on) {
    m_terminal->SetResizable(on);
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowMaximizeButtonHint, on);
    if (flags != windowFlags()) {
        const bool shown = isVisible();
        const QPoint at = pos();
        setWindowFlags(flags);
        if (shown) {
            move(at);
            show();
        }
    }
    if (on) {
        m_client->setMinimumSize(ClientWidth, ClientHeight);
        m_client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->activate();
        return;
    }
    if (isMaximized() || isFullScreen())
        showNormal();
    m_client->setFixedSize(ClientWidth, ClientHeight);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void Form1::ShowTools() {
    if (m_unloaded)
        return;
    if (!m_toolsWindow) {
        m_toolsWindow = new ToolsWindow(*m_tools, m_dialogs, this);
        m_toolsWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_toolsWindow->adjustSize();
        PlaceSideWindow(*m_toolsWindow, m_tools->WindowGeometry, *this);
    }
    ShowSideWindow(*m_toolsWindow);
    m_toolsWindow->txtSend->setFocus();
}

ToolsWindow *Form1::toolsWindow() const {
    return m_toolsWindow;
}

QString Form1::SettingToolTip() const {
    return PortStateText(m_tools->Facts());
}

// Tooltips show over the drawn Setting button only; they paint nothing into
// the image, so the window at rest stays as it was.
bool Form1::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_client && event->type() == QEvent::Resize)
        ClientArea_Resize();
    if (watched == m_client && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (HitTest(ButtonRects, help->pos().x(), help->pos().y()) == SettingButton)
            QToolTip::showText(help->globalPos(), SettingToolTip(), m_client);
        else
            QToolTip::hideText();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::Form_Resize() {
    AdoptDevicePixelRatio();
    LayoutButtons();
    DrawToolbar();
    RedrawStatusBar();
}

// The log takes the room a resizable window gives; the image takes the new
// size and is drawn afresh, so no edge of the old status bar stays behind.
void Form1::ClientArea_Resize() {
    const QSize client = ClientSize();
    if (client == m_surface.size())
        return;
    m_surface.resize(client);
    m_surface.Clear();
    List1->setGeometry(LogGeometry(client));
    Form_Resize();
    if (!m_message.isEmpty())
        ShowMessage(m_message);
}

void Form1::RedrawStatusBar() {
    m_statusTexts = {};
    RefreshStatusBar();
}

void Form1::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Its place is kept, and a capture ends whole before the port closes.
    if (m_toolsWindow)
        m_toolsWindow->close();
    m_tools->StopCapture();
    m_terminal->Form_Unload();
}

// The image and the pictures follow the screen's pixel density, so nothing
// drawn is scaled up blurred.
void Form1::AdoptDevicePixelRatio() {
    const qreal ratio = m_client->devicePixelRatioF();
    if (ratio == m_surface.devicePixelRatio())
        return;
    m_surface.setDevicePixelRatio(ratio);
    m_pictures = ToolbarPictures(ratio);
}

QSize Form1::ClientSize() const {
    return m_client->size();
}

int Form1::DataType() const {
    return m_dataType;
}

// The line a plain click selected, also while Shift has extended the
// selection from it; its place in the whole log while a filter is on.
int Form1::SelectedIndex() const {
    return m_logMenu ? m_logMenu->LogRow(List1->anchorRow()) : List1->anchorRow();
}

void Form1::DrawBevel(DrawingSurface &Surface, const Rect &rect, int InnerStyle, int OuterStyle) {
    Surface.setPenVisible(false);
    Surface.setPenWidth(1);
    for (const BevelPolygon &polygon : BevelPolygons(rect, InnerBevelWidth, OuterBevelWidth,
                                                     BevelGapWidth, InnerStyle, OuterStyle)) {
        Surface.setFillColor(polygon.fill);
        Surface.Polygon(polygon.points);
    }
    Surface.setPenVisible(true);
}

void Form1::LayoutButtons() {
    ButtonRects = ButtonLayout(ButtonCount);
}

void Form1::DrawToolbar() {
    const Rect strip = ToolbarRect(ClientSize());
    EraseRect(strip);
    DrawToolbarImages();
    InnerBevelWidth = 1;
    OuterBevelWidth = 1;
    BevelGapWidth = 0;
    DrawBevel(m_surface, strip, BevelRaised, BevelSunken);
}

// Painted pictures mark their area for the next repaint; no refresh here.
void Form1::DrawToolbarImages() {
    for (int i = 0; i < ButtonCount; ++i) {
        const int k = PictureIndex(i, m_terminal->Sending(), m_terminal->Receiving());
        m_surface.PaintPicture(m_pictures[k], ButtonRects[i].left, PictureTop);
    }
    ShowDrawnArea(DrawnArea());
}

QRegion Form1::DrawnArea() const {
    return QRegion(m_client->rect())
        .subtracted(List1->geometry())
        .subtracted(cmbDataType->geometry());
}

// The image is always current; showing it is what costs. What changed is
// gathered and shown at the next frame, together with the log's new rows,
// so a flood of received blocks repaints the window once a frame rather than
// at every event pass, and only where something changed.
void Form1::ShowDrawnArea(const QRegion &area) {
    m_pendingArea += area;
    if (!m_showTimer.isActive())
        m_showTimer.start(MsToNextFrame());
}

void Form1::ShowPendingArea() {
    const QRegion area = std::exchange(m_pendingArea, QRegion()).intersected(DrawnArea());
    if (!area.isEmpty())
        m_client->update(area);
}

void Form1::SetSendReceiveState() {
    mnuSend->setText(m_terminal->Sending() ? QStringLiteral("Stop Sending")
                                           : QStringLiteral("Send"));
    mnuReceive->setText(m_terminal->Receiving() ? QStringLiteral("Pause Receiving")
                                                : QStringLiteral("Receive"));
    DrawToolbarImages();
}

void Form1::EraseRect(const Rect &rect) {
    m_surface.setForeColor(MenuColor);
    m_surface.setFillColor(MenuColor);
    m_surface.Rectangle(rect);
}

// Only the two number panels are erased: the labels land on themselves, and
// the message panel keeps a progress bar drawn into it. A panel whose text
// is the one already drawn is left alone, so a refresh at every received
// block draws and shows only the counts that changed.
void Form1::RefreshStatusBar() {
    const QSize client = ClientSize();
    const std::array<Rect, 5> panels = StatusPanels(client);
    InnerBevelWidth = 1;
    OuterBevelWidth = 0;
    BevelGapWidth = 0;
    const bool whole = m_statusTexts[0].isEmpty();
    const QString texts[4] = {QStringLiteral("ListItems"),
                              QString::number(m_terminal->Log().count()),
                              QStringLiteral("ListIndex"), QString::number(SelectedIndex() + 1)};
    QRegion changed;
    for (int i = 0; i < 4; ++i) {
        if (texts[i] == m_statusTexts[i])
            continue;
        if (i == 1 || i == 3)
            EraseRect(panels[i]);
        DrawBevel(m_surface, panels[i], BevelSunken, BevelRaised);
        m_surface.setForeColor(TextColor);
        m_surface.DrawText(texts[i], StatusTextRect(panels[i]), DT_CENTER);
        m_statusTexts[i] = texts[i];
        changed += ToQRect(panels[i]);
    }
    m_messageRect = MessagePanelInside(client);
    if (whole) {
        m_surface.setForeColor(MenuColor);
        m_surface.setFillColor(MenuColor);
        DrawBevel(m_surface, panels[4], BevelSunken, BevelRaised);
        changed += ToQRect(panels[4]);
    }
    if (changed.isEmpty())
        return;
    m_changedArea = changed;
    m_surface.Refresh();
}

void Form1::ClearMessagePanel() {
    m_message.clear();
    EraseRect(m_messageRect);
    m_surface.Refresh();
}

void Form1::ShowMessage(const QString &text) {
    m_message = text;
    EraseRect(m_messageRect);
    m_surface.setForeColor(TextColor);
    m_surface.DrawText(text, m_messageRect, DT_CENTER);
    m_surface.Refresh();
}

void Form1::DrawButtonPressed(int Index) {
    InnerBevelWidth = 1;
    OuterBevelWidth = 0;
    BevelGapWidth = 0;
    DrawBevel(m_surface, ButtonRects[Index], BevelSunken, BevelRaised);
    m_surface.Refresh();
}

void Form1::DrawButtonHot(int Index) {
    DrawToolbar();
    InnerBevelWidth = 0;
    OuterBevelWidth = 1;
    BevelGapWidth = 0;
    if (Index != -1)
        DrawBevel(m_surface, ButtonRects[Index], BevelRaised, BevelRaised);
    m_surface.Refresh();
}

void Form1::RunToolbarCommand(int Index) {
    switch (Index) {
    case 0:
        m_terminal->mnuSend_Click();
        break;
    case 1:
        m_terminal->mnuReceive_Click();
        break;
    case SettingButton:
        m_terminal->mnuSetting_Click();
        break;
    case 3:
        m_terminal->mnuClear_Click();
        break;
    case 4:
        m_dialogs.SendKeys(this, Qt::Key_F1);
        break;
    }
    DrawButtonHot(Index);
}

void Form1::Form_MouseDown(int Button, int, double X, double Y) {
    if (Button != LeftButton)
        return;
    const int i = HitTest(ButtonRects, X, Y);
    if (i != -1)
        DrawButtonPressed(i);
}

// Moves with a button held are ignored, so a pressed look follows no drag.
void Form1::Form_MouseMove(int Button, int, double X, double Y) {
    if (Button != 0)
        return;
    const int i = HitTest(ButtonRects, X, Y);
    if (i != HotButton)
        DrawButtonHot(i);
    HotButton = i;
}

void Form1::Form_MouseUp(int Button, int Shift, double X, double Y) {
    if (Button == LeftButton) {
        const int i = HitTest(ButtonRects, X, Y);
        if (i != -1) {
            DrawButtonHot(i);
            RunToolbarCommand(i);
        }
    }
    if (Button == RightButton) {
        lblEasterEgg->setText(BuildCreditText());
        lblEasterEgg->adjustSize();
        if (Shift == (ShiftMask | CtrlMask | AltMask))
            lblEasterEgg->setVisible(lblEasterEgg->isHidden());
    }
}

void Form1::mnuExit_Click() {
    close();
}

void Form1::mnuContent_Click() {
    m_dialogs.SendKeys(this, Qt::Key_F1);
}

void Form1::mnuHomepage_Click() {
    OpenHomePage(m_dialogs);
}

void Form1::mnuAbout_Click() {
    frmAbout box(m_dialogs, windowIcon(), this);
    m_dialogs.ShowModal(box);
}

void Form1::OpenHelpFile() {
    if (!m_help) {
        m_help = new HelpWindow(m_dialogs, this);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->BringToFront();
}

HelpWindow *Form1::helpWindow() const {
    return m_help;
}

void Form1::ShowReadout() {
    m_readout->Show();
}

void Form1::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OpenHelpFile();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Form1::closeEvent(QCloseEvent *event) {
    Form_Unload();
    event->accept();
}

// The first show and every restore from minimised draw the strip and the
// status bar in full; a move to a screen of another density redraws them sharp.
void Form1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!m_screenWatched && windowHandle()) {
        m_screenWatched = true;
        connect(windowHandle(), &QWindow::screenChanged, this, &Form1::Form_Resize);
    }
    Form_Resize();
}

void Form1::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        Form_Resize();
}

} // namespace Tarvelink
