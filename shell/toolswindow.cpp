/*
 * Builds the window of port, send line, macro, framing, control line, capture and transfer
 * controls around a Workbench and its Terminal. Changes to the controls go out through small
 * handlers; state comes back through the Show methods, which read it afresh and are connected to
 * the change signals in the constructor. Port commands that can raise an Error go through UsePort.
 * Handlers that send, or that open a menu or dialog for a macro or a capture, hold a QPointer to
 * the window, as it may be destroyed before they return. The Workbench must outlive the window,
 * whose destructor still uses it.
 */
#include "toolswindow.h"

#include "macrodialog.h"
#include "platform/core/errors.h"
#include "platform/core/linesettings.h"
#include "terminal/devicechoices.h"
#include "terminal/portlist.h"
#include "terminal/terminal.h"
#include "terminal/workbench.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Tarvelink {

namespace {

constexpr int LampSize = 12;

const QString ByIdFolder = QStringLiteral("/dev/serial/by-id");

constexpr int BaudRates[] = {300,    600,     1200,    2400,    4800,    9600,   19200,
                             38400,  57600,   115200,  230400,  460800,  500000, 576000,
                             921600, 1000000, 1500000, 2000000, 3000000, 4000000};
// In the order of the parity box's entries, because an index into one is used as an index into the
// other: 'o' is at 2, and so is Odd.
constexpr char Parities[] = {'n', 'e', 'o', 'm', 's'};

// The half-pixel offset puts the one-pixel outline on whole pixels: the ellipse runs from 0.5 to
// 11.5, so its line covers 0 to 12 and is not cut off at the edge. The transparent fill comes
// first because a new pixmap's contents are undefined.
QPixmap LampPicture(bool on) {
    QPixmap picture(LampSize, LampSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(on ? QColor(0, 200, 0) : QColor(40, 60, 40));
    painter.drawEllipse(QRectF(0.5, 0.5, LampSize - 1, LampSize - 1));
    return picture;
}

} // namespace

ToolsWindow::ToolsWindow(Workbench &tools, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window), m_tools(tools), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Tools"));
    // Made before any signal is connected, because the slots write to the controls without asking
    // whether they exist.
    CreateControls();
    MSComm &comm = tools.terminal().Comm();
    connect(&tools, &Workbench::PortChanged, this, &ToolsWindow::ShowPortState);
    connect(&tools, &Workbench::CaptureChanged, this, &ToolsWindow::ShowCapture);
    connect(&tools.terminal().Protocol(), &ProtocolTransfer::Changed, this,
            &ToolsWindow::ShowTransfer);
    connect(&comm, &MSComm::ModemLinesChanged, this, &ToolsWindow::ShowModemLines);
    // While a break lasts its button is disabled. When the break ends, the button comes back only
    // if the group is enabled, which ShowPortState decides from the control lines the port has.
    connect(&comm, &MSComm::BreakChanged, this,
            [this, &comm] { cmdBreak->setEnabled(!comm.breakActive() && fraLines->isEnabled()); });
    // The actions have no menu entry or button of their own; adding them to the window is what
    // makes their keys work wherever the focus is in it. The index is captured by value, so each
    // action keeps its own.
    for (int i = 0; i < MacroCount; ++i) {
        auto *press = new QAction(this);
        press->setShortcut(MacroKey(i));
        press->setShortcutContext(Qt::WindowShortcut);
        connect(press, &QAction::triggered, this, [this, i] { SendMacro(i); });
        addAction(press);
    }
    ShowPortState();
    ShowCapture();
    ShowTransfer();
    ShowMacros();
}

// Closing the window moves the focus out of its boxes and lines, whose
// signals would otherwise reach this window while it is taken apart (the
// baud box's line, for one, is no list).
ToolsWindow::~ToolsWindow() {
    // The null signal and null slot match any, so every link from a child to this window is cut,
    // while links among the children stay.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // Repeated here from hideEvent: when QWidget's own destructor hides a window still on screen,
    // this class's override can no longer be called, and the port would go on watching its lines
    // for nobody.
    m_tools.terminal().Comm().watchModemLines(false);
}

// Index 0 is Shift+F2 and index 3 is Shift+F5, as Qt's function keys have consecutive codes.
QKeySequence ToolsWindow::MacroKey(int index) {
    return QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_F2 + index));
}

// Each Create method sets the member pointers that the Show methods use later. The order of the
// calls is the order of the groups from top to bottom. The focus proxy comes last, since txtSend
// exists only once CreateSendLine has run.
void ToolsWindow::CreateControls() {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CreatePort());
    layout->addWidget(CreateSendLine());
    layout->addWidget(CreateMacros());
    layout->addWidget(CreateFraming());
    layout->addWidget(CreateLines());
    layout->addWidget(CreateCapture());
    layout->addWidget(CreateTransfer());
    layout->addStretch();
    setFocusProxy(txtSend);
}

QWidget *ToolsWindow::CreatePort() {
    auto *box = new QGroupBox(QStringLiteral("Port"), this);
    auto *grid = new QGridLayout(box);
    cmbDevice = new QComboBox(box);
    cmbDevice->setEditable(true);
    cmbDevice->setInsertPolicy(QComboBox::NoInsert);
    cmbDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbDevice->setMinimumContentsLength(24);
    cmbDevice->setToolTip(QStringLiteral("Ctrl+L: type a device path or a loop://, socket:// or "
                                         "rfc2217:// address and press Enter to open it"));
    cmbDevice->installEventFilter(this);
    cmbDevice->lineEdit()->installEventFilter(this);
    cmdConnect = new QPushButton(box);
    cmdConnect->setAutoDefault(false);
    cmdConnect->setToolTip(
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O).toString(QKeySequence::NativeText));
    // The rows share ten columns. The five caption and box pairs of the next row take columns 0 to
    // 9, so here the device box spans 1 to 8 and the button stands in 9.
    grid->addWidget(new QLabel(QStringLiteral("Device:"), box), 0, 0);
    grid->addWidget(cmbDevice, 0, 1, 1, 8);
    grid->addWidget(cmdConnect, 0, 9);

    cmbBaud = new QComboBox(box);
    cmbBaud->setEditable(true);
    cmbBaud->setInsertPolicy(QComboBox::NoInsert);
    for (int rate : BaudRates)
        cmbBaud->addItem(QString::number(rate));
    // The listed rates are suggestions; any whole number from 1 to 99999999 can be typed.
    // QLineEdit holds editingFinished back until the validator accepts the text, so an empty line
    // does not reach LineSettings_Change that way.
    cmbBaud->lineEdit()->setValidator(new QIntValidator(1, 99999999, cmbBaud));
    cmbDataBits = new QComboBox(box);
    cmbDataBits->addItems(
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    cmbParity = new QComboBox(box);
    cmbParity->addItems({QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd"),
                         QStringLiteral("Mark"), QStringLiteral("Space")});
    cmbStopBits = new QComboBox(box);
    cmbStopBits->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    cmbFlow = new QComboBox(box);
    cmbFlow->addItems(
        {QStringLiteral("None"), QStringLiteral("RTS/CTS"), QStringLiteral("XON/XOFF")});
    int column = 0;
    for (const auto &[caption, control] : {std::pair<const char *, QComboBox *>{"Baud:", cmbBaud},
                                           {"Data:", cmbDataBits},
                                           {"Parity:", cmbParity},
                                           {"Stop:", cmbStopBits},
                                           {"Flow:", cmbFlow}}) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), box), 1, column++);
        grid->addWidget(control, 1, column++);
    }
    lblPortState = new QLabel(box);
    lblPortState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(lblPortState, 2, 0, 1, 10);

    // An action without a menu entry or button still has to be added to a widget, or its shortcut
    // would do nothing.
    auto *focusDevice = new QAction(this);
    focusDevice->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    focusDevice->setShortcutContext(Qt::WindowShortcut);
    connect(focusDevice, &QAction::triggered, this, [this] {
        cmbDevice->setFocus(Qt::ShortcutFocusReason);
        cmbDevice->lineEdit()->selectAll();
    });
    addAction(focusDevice);
    auto *toggle = new QAction(this);
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    toggle->setShortcutContext(Qt::WindowShortcut);
    connect(toggle, &QAction::triggered, this, &ToolsWindow::cmdConnect_Click);
    addAction(toggle);

    connect(cmbDevice, &QComboBox::activated, this, &ToolsWindow::cmbDevice_Activated);
    connect(cmdConnect, &QPushButton::clicked, this, &ToolsWindow::cmdConnect_Click);
    // One signal covers a typed rate, the other a picked one. A single change can raise both; the
    // second finds the port's settings already equal to the boxes and returns.
    connect(cmbBaud->lineEdit(), &QLineEdit::editingFinished, this,
            &ToolsWindow::LineSettings_Change);
    connect(cmbBaud, &QComboBox::activated, this, &ToolsWindow::LineSettings_Change);
    // These signals also come when code moves the index, which is why ShowLineSettings raises a
    // flag that the handlers test.
    for (QComboBox *control : {cmbDataBits, cmbParity, cmbStopBits})
        connect(control, &QComboBox::currentIndexChanged, this, &ToolsWindow::LineSettings_Change);
    connect(cmbFlow, &QComboBox::currentIndexChanged, this, &ToolsWindow::cmbFlow_Change);

    m_deviceFolders = new QFileSystemWatcher(this);
    // A change in a watched folder may mean that another folder of the list now exists, so the
    // watches are brought up to date before the devices are listed again.
    connect(m_deviceFolders, &QFileSystemWatcher::directoryChanged, this, [this] {
        WatchDeviceFolders();
        ShowDevices();
    });
    WatchDeviceFolders();
    ShowDevices();
    ShowLineSettings();
    return box;
}

// /dev for nodes that come and go, and the by-id folder (with the folder it
// appears in) for the names that stay with an adapter.
void ToolsWindow::WatchDeviceFolders() {
    for (const QString &folder :
         {QStringLiteral("/dev"), QStringLiteral("/dev/serial"), ByIdFolder}) {
        // The watcher forgets a folder that is removed from disk. When the by-id folder comes
        // back, this test finds it absent from the watched ones and adds it again; a folder still
        // watched is not added twice.
        if (QFileInfo(folder).isDir() && !m_deviceFolders->directories().contains(folder))
            m_deviceFolders->addPath(folder);
    }
}

// Rebuilds the list without losing what the line shows. The text is read first, because clearing
// an editable box clears its line too. If the line was empty, the device of the current port is
// shown.
void ToolsWindow::ShowDevices() {
    const QString typed = cmbDevice->currentText();
    const QList<DeviceChoice> choices = DeviceChoices(
        PresentSerialDevices(), ByIdNames(ByIdFolder),
        ReadPortMap(m_tools.terminal().settingsPath()), m_tools.terminal().Options().Recent);
    const QSignalBlocker quiet(cmbDevice);
    cmbDevice->clear();
    for (const DeviceChoice &choice : choices)
        cmbDevice->addItem(choice.label, choice.device);
    const MSComm &comm = m_tools.terminal().Comm();
    const QString shown = typed.isEmpty() ? comm.portDevice(comm.commPort()) : typed;
    // The entry of the text shown is the current one: the box would take the
    // text as a new pick, and open it again, when its line loses the focus.
    if (const int entry = cmbDevice->findText(shown); entry >= 0)
        cmbDevice->setCurrentIndex(entry);
    // Needed when no entry matches: the first item added to an empty box becomes the current one,
    // and its label would otherwise stand in the line in place of the typed text.
    cmbDevice->setEditText(shown);
}

void ToolsWindow::ShowLineSettings() {
    const MSComm &comm = m_tools.terminal().Comm();
    // Filling the boxes raises the same signals as a user's choice. Without the flag the first box
    // filled would send a mixture of new and old values to the port.
    m_showingLineSettings = true;
    try {
        const LineSettings line = ParseLineSettings(comm.settings());
        cmbBaud->setEditText(QString::number(line.baudRate));
        // The entries start at 5 data bits and at 1 stop bit, the latter counted in halves: 8 data
        // bits is entry 3, and 1.5 stop bits, held as 3, is entry 1.
        cmbDataBits->setCurrentIndex(line.dataBits - 5);
        cmbParity->setCurrentIndex(
            int(std::find(std::begin(Parities), std::end(Parities), line.parity) -
                std::begin(Parities)));
        cmbStopBits->setCurrentIndex(line.stopBitsTimesTwo - 2);
    } catch (const Error &) {
        // The port keeps a text it took; nothing else reaches here.
    }
    // The flow control comes from the terminal's options, not from the settings text, so it is
    // shown even when that text cannot be parsed. The entries must stay in the order of the enum,
    // as the value is used as the index.
    cmbFlow->setCurrentIndex(int(m_tools.terminal().Options().Flow));
    m_showingLineSettings = false;
}

// The list is rebuilt after the attempt to open, because ShowDevices reads the recent devices and
// the port map anew. The typed text stays in the line.
void ToolsWindow::cmbDevice_Enter() {
    m_tools.OpenDevice(cmbDevice->currentText());
    ShowDevices();
}

// The focus leaving the box with a listed entry's text activates that entry
// too; the device the port is connected to is left as it is.
void ToolsWindow::cmbDevice_Activated(int index) {
    const QString device = cmbDevice->itemData(index).toString();
    const MSComm &comm = m_tools.terminal().Comm();
    if (device.isEmpty() || (m_tools.Connected() && device == comm.portDevice(comm.commPort())))
        return;
    // A pick leaves the entry's label in the line. The device replaces it, since cmbDevice_Enter
    // hands the line's text on as the device to open.
    cmbDevice->setEditText(device);
    m_tools.OpenDevice(device);
}

void ToolsWindow::cmdConnect_Click() {
    m_tools.ToggleConnection();
}

void ToolsWindow::LineSettings_Change() {
    if (m_showingLineSettings)
        return;
    LineSettings line;
    // The reverse of ShowLineSettings: data entry 3 gives 8 bits, and stop entry 1 gives 3, which
    // is 1.5 doubled. The bound turns an index of -1, no entry chosen, into 0 and so into 'n'.
    line.baudRate = cmbBaud->currentText().toInt();
    line.dataBits = cmbDataBits->currentIndex() + 5;
    line.parity = Parities[qBound(0, cmbParity->currentIndex(), 4)];
    line.stopBitsTimesTwo = cmbStopBits->currentIndex() + 2;
    const QString text = LineSettingsText(line);
    // Nothing has changed, so the port is left alone; leaving the baud line without an edit ends
    // here.
    if (text == m_tools.terminal().Comm().settings())
        return;
    UsePort([this, &text](MSComm &) { m_tools.terminal().SetLineSettings(text); });
    // The boxes are filled again from the port whatever the outcome, so after a refusal they show
    // what the port still holds.
    ShowLineSettings();
    ShowPortState();
}

void ToolsWindow::cmbFlow_Change() {
    if (m_showingLineSettings)
        return;
    UsePort([this](MSComm &) { m_tools.terminal().SetFlow(FlowControl(cmbFlow->currentIndex())); });
    // Puts the box back to the flow control in the options if the port refused the new one.
    ShowLineSettings();
}

QWidget *ToolsWindow::CreateSendLine() {
    auto *box = new QGroupBox(QStringLiteral("Send line"), this);
    auto *grid = new QGridLayout(box);
    txtSend = new QLineEdit(box);
    txtSend->setToolTip(QStringLiteral("Enter sends the line once; Up and Down walk the history"));
    txtSend->installEventFilter(this);
    cmdSend = new QPushButton(QStringLiteral("&Send"), box);
    cmdSend->setAutoDefault(false);
    grid->addWidget(txtSend, 0, 0, 1, 4);
    grid->addWidget(cmdSend, 0, 4);
    cmbSendMode = new QComboBox(box);
    cmbSendMode->addItems({QStringLiteral("Text"), QStringLiteral("Hex")});
    cmbLineEnd = new QComboBox(box);
    cmbLineEnd->addItems({QStringLiteral("None"), QStringLiteral("CR"), QStringLiteral("LF"),
                          QStringLiteral("CR LF")});
    // The boxes get their first values before their signals are connected further down, so filling
    // them does not write the options back to the terminal.
    const TerminalOptions &settings = m_tools.terminal().Options();
    cmbSendMode->setCurrentIndex(settings.SendMode == SendLineMode::Hex ? 1 : 0);
    cmbLineEnd->setCurrentIndex(int(settings.LineEnd));
    cmbLineEnd->setEnabled(settings.SendMode == SendLineMode::Text);
    grid->addWidget(new QLabel(QStringLiteral("Mode:"), box), 1, 0);
    grid->addWidget(cmbSendMode, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Line end:"), box), 1, 2);
    grid->addWidget(cmbLineEnd, 1, 3);
    cmbChecksum = new QComboBox(box);
    // The entries follow ChecksumKinds, and cmbChecksum_Change uses the box's index to look up
    // that array. Setting the index from the option's value relies on the array being in the order
    // of the enum.
    for (const ChecksumKind kind : ChecksumKinds)
        cmbChecksum->addItem(checksumName(kind));
    cmbChecksum->setCurrentIndex(int(settings.Checksum));
    cmbChecksum->setToolTip(QStringLiteral("Appended after the bytes, before the line end"));
    grid->addWidget(new QLabel(QStringLiteral("Check:"), box), 2, 0);
    grid->addWidget(cmbChecksum, 2, 1);
    lblSendRefusal = new QLabel(box);
    lblSendRefusal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSendRefusal->setStyleSheet(QStringLiteral("color: #b00000"));
    grid->addWidget(lblSendRefusal, 3, 0, 1, 5);
    lblSendRefusal->hide();
    connect(txtSend, &QLineEdit::returnPressed, this, &ToolsWindow::txtSend_ReturnPressed);
    connect(cmdSend, &QPushButton::clicked, this, &ToolsWindow::txtSend_ReturnPressed);
    connect(cmbSendMode, &QComboBox::currentIndexChanged, this, &ToolsWindow::cmbSendMode_Change);
    connect(cmbLineEnd, &QComboBox::currentIndexChanged, this, &ToolsWindow::cmbLineEnd_Change);
    connect(cmbChecksum, &QComboBox::currentIndexChanged, this, &ToolsWindow::cmbChecksum_Change);
    return box;
}

QWidget *ToolsWindow::CreateMacros() {
    auto *box = new QGroupBox(QStringLiteral("Macros"), this);
    box->setToolTip(QStringLiteral("Right-click a button to edit it"));
    auto *grid = new QGridLayout(box);
    for (int i = 0; i < MacroCount; ++i) {
        auto *button = new QPushButton(box);
        button->setAutoDefault(false);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QPushButton::clicked, this, [this, i] { SendMacro(i); });
        connect(button, &QPushButton::customContextMenuRequested, this, [this, i] {
            // The window may close while the menu is open.
            QPointer<ToolsWindow> self(this);
            QMenu menu;
            QAction *edit = menu.addAction(QStringLiteral("Edit..."));
            if (menu.exec(QCursor::pos()) == edit && self)
                EditMacro(i);
        });
        // Four buttons to a row: index 5 goes to row 1, column 1.
        grid->addWidget(button, i / 4, i % 4);
        cmdMacro[size_t(i)] = button;
    }
    return box;
}

QWidget *ToolsWindow::CreateFraming() {
    auto *box = new QGroupBox(QStringLiteral("Received lines"), this);
    auto *row = new QHBoxLayout(box);
    cmbLineBreak = new QComboBox(box);
    cmbLineBreak->addItems(
        {QStringLiteral("Block"), QStringLiteral("Newline"), QStringLiteral("Gap")});
    cmbLineBreak->setToolTip(QStringLiteral("Block: a line per read; Newline: a line per LF; "
                                            "Gap: a line per frame between silences"));
    spnGap = new QSpinBox(box);
    spnGap->setRange(0, 60000);
    // The spin box shows this text in place of its minimum, so 0 reads as Auto. spnGap_Change
    // turns a 0 back into the automatic rule.
    spnGap->setSpecialValueText(QStringLiteral("Auto"));
    spnGap->setSuffix(QStringLiteral(" ms"));
    const TerminalOptions &settings = m_tools.terminal().Options();
    cmbLineBreak->setCurrentIndex(int(settings.LineBreak));
    // With the automatic rule on, the box is set to 0 whatever GapMs holds, as any other number
    // would show a fixed gap.
    spnGap->setValue(settings.GapAuto ? 0 : settings.GapMs);
    row->addWidget(new QLabel(QStringLiteral("Rule:"), box));
    row->addWidget(cmbLineBreak);
    row->addWidget(new QLabel(QStringLiteral("Gap:"), box));
    row->addWidget(spnGap);
    row->addStretch();
    ShowGap();
    connect(cmbLineBreak, &QComboBox::currentIndexChanged, this, &ToolsWindow::cmbLineBreak_Change);
    connect(spnGap, &QSpinBox::valueChanged, this, &ToolsWindow::spnGap_Change);
    return box;
}

QWidget *ToolsWindow::CreateLines() {
    fraLines = new QGroupBox(QStringLiteral("Control lines"), this);
    auto *row = new QHBoxLayout(fraLines);
    chkDTR = new QCheckBox(QStringLiteral("&DTR"), fraLines);
    chkRTS = new QCheckBox(QStringLiteral("&RTS"), fraLines);
    cmdBreak = new QPushButton(QStringLiteral("&Break"), fraLines);
    cmdBreak->setAutoDefault(false);
    const MSComm &comm = m_tools.terminal().Comm();
    chkDTR->setChecked(comm.dtrEnable());
    chkRTS->setChecked(comm.rtsEnable());
    row->addWidget(chkDTR);
    row->addWidget(chkRTS);
    row->addWidget(cmdBreak);
    row->addSpacing(12);
    // The order must match the array in ShowModemLines, which lights the lamps by index.
    const char *names[4] = {"CTS", "DSR", "DCD", "RI"};
    for (size_t i = 0; i < lblLamp.size(); ++i) {
        lblLamp[i] = new QLabel(fraLines);
        row->addWidget(lblLamp[i]);
        row->addWidget(new QLabel(QString::fromLatin1(names[i]), fraLines));
    }
    row->addStretch();
    // The clicked signal comes from the user's action only; setting a check mark from code does
    // not send a command to the port.
    connect(chkDTR, &QCheckBox::clicked, this, &ToolsWindow::chkDTR_Click);
    connect(chkRTS, &QCheckBox::clicked, this, &ToolsWindow::chkRTS_Click);
    connect(cmdBreak, &QPushButton::clicked, this, &ToolsWindow::cmdBreak_Click);
    return fraLines;
}

QWidget *ToolsWindow::CreateCapture() {
    auto *box = new QGroupBox(QStringLiteral("Capture"), this);
    auto *row = new QHBoxLayout(box);
    cmdCapture = new QPushButton(box);
    cmdCapture->setAutoDefault(false);
    lblCapture = new QLabel(box);
    lblCapture->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(cmdCapture);
    row->addWidget(lblCapture, 1);
    connect(cmdCapture, &QPushButton::clicked, this, &ToolsWindow::cmdCapture_Click);
    return box;
}

QWidget *ToolsWindow::CreateTransfer() {
    auto *box = new QGroupBox(QStringLiteral("File transfer"), this);
    auto *grid = new QGridLayout(box);
    cmbProtocol = new QComboBox(box);
    // The protocols must be listed in the order of the enum: its value sets the current entry
    // below, and cmbProtocol_Change casts the index back.
    for (const TransferProtocol protocol :
         {TransferProtocol::XMODEM, TransferProtocol::XMODEM1K, TransferProtocol::YMODEM})
        cmbProtocol->addItem(ProtocolCaption(protocol));
    cmbProtocol->setCurrentIndex(int(m_tools.terminal().Options().Protocol));
    // The keys work anywhere in the window, as the macro keys do.
    const auto button = [this, box](const QString &caption, const QKeySequence &key) {
        auto *b = new QPushButton(caption, box);
        b->setAutoDefault(false);
        if (!key.isEmpty()) {
            auto *press = new QAction(this);
            press->setShortcut(key);
            press->setShortcutContext(Qt::WindowShortcut);
            // The key goes through the button's click, which does nothing while the button is
            // disabled. ShowTransfer thus blocks the keys as well when it disables the buttons
            // during a transfer.
            connect(press, &QAction::triggered, b, &QPushButton::click);
            addAction(press);
            b->setToolTip(key.toString(QKeySequence::NativeText));
        }
        return b;
    };
    cmdSendProtocol = button(QStringLiteral("Send by &Protocol..."),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    cmdReceiveProtocol = button(QStringLiteral("Recei&ve by Protocol..."),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    cmdCancelTransfer = button(QStringLiteral("Ca&ncel"), QKeySequence());
    lblTransfer = new QLabel(box);
    lblTransfer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The progress text changes many times a second; it must not widen the
    // window as it grows.
    lblTransfer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(cmbProtocol, 0, 0);
    grid->addWidget(cmdSendProtocol, 0, 1);
    grid->addWidget(cmdReceiveProtocol, 0, 2);
    grid->addWidget(lblTransfer, 1, 0, 1, 2);
    grid->addWidget(cmdCancelTransfer, 1, 2);
    connect(cmbProtocol, &QComboBox::currentIndexChanged, this, &ToolsWindow::cmbProtocol_Change);
    connect(cmdSendProtocol, &QPushButton::clicked, this, &ToolsWindow::cmdSendProtocol_Click);
    connect(cmdReceiveProtocol, &QPushButton::clicked, this,
            &ToolsWindow::cmdReceiveProtocol_Click);
    connect(cmdCancelTransfer, &QPushButton::clicked, this, &ToolsWindow::cmdCancelTransfer_Click);
    return box;
}

// True means that the key ends here. A key press on the device box or the send line that is not
// handled goes on to its control through the base class.
bool ToolsWindow::eventFilter(QObject *watched, QEvent *event) {
    // Enter is taken before the box sees it, which would otherwise pick a
    // list entry of the same text as well. The keyboard's keys reach the box,
    // which hands them to its line without a filter seeing them there.
    if ((watched == cmbDevice || watched == cmbDevice->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return QWidget::eventFilter(watched, event);
        cmbDevice_Enter();
        return true;
    }
    if (watched == txtSend && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        std::optional<QString> line;
        // Only an arrow pressed without a modifier walks the history; Shift+Up, for one, still
        // reaches the line. The text now in the line is passed along when stepping to an older
        // entry.
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier)
            line = m_tools.History().older(txtSend->text());
        else if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier)
            line = m_tools.History().newer();
        else
            return QWidget::eventFilter(watched, event);
        // When the history has no line to give, the text stays as it is, and the key is still used
        // up.
        if (line)
            txtSend->setText(*line);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A refused line stays to be mended; a sent one makes room for the next.
void ToolsWindow::txtSend_ReturnPressed() {
    const QString text = txtSend->text();
    // The guard tells whether the window survived the send. After SendText returns, no member may
    // be touched until it has been checked.
    QPointer<ToolsWindow> self(this);
    const QString refusal = m_tools.SendText(text);
    if (!self)
        return;
    // An empty refusal means that the line was sent; showing it also removes the message of an
    // earlier attempt.
    ShowRefusal(refusal);
    if (refusal.isEmpty())
        txtSend->clear();
    // A click on the Send button takes the focus away from the line; this brings it back for the
    // next one.
    txtSend->setFocus();
}

// Serves both the macro button and its key. A refusal appears under the send line, whose text is
// left untouched.
void ToolsWindow::SendMacro(int index) {
    QPointer<ToolsWindow> self(this);
    const QString refusal = m_tools.SendMacro(index);
    if (self)
        ShowRefusal(refusal);
}

void ToolsWindow::ShowRefusal(const QString &refusal) {
    lblSendRefusal->setText(refusal);
    // Hidden when empty, so that the label takes up no room in the layout.
    lblSendRefusal->setVisible(!refusal.isEmpty());
}

// Entry 1 is Hex, as the box was filled. The line end can be chosen in text mode only, the same
// rule CreateSendLine applies at the start.
void ToolsWindow::cmbSendMode_Change() {
    const bool hex = cmbSendMode->currentIndex() == 1;
    m_tools.terminal().SetSendMode(hex ? SendLineMode::Hex : SendLineMode::Text);
    cmbLineEnd->setEnabled(!hex);
}

void ToolsWindow::cmbLineEnd_Change() {
    // The index is cast to the enum, so the entries None, CR, LF and CR LF must stay in its order.
    m_tools.terminal().SetLineEnd(LineEnding(cmbLineEnd->currentIndex()));
}

void ToolsWindow::cmbChecksum_Change() {
    m_tools.terminal().SetChecksum(ChecksumKinds[size_t(cmbChecksum->currentIndex())]);
}

void ToolsWindow::cmbLineBreak_Change() {
    m_tools.terminal().SetLineBreak(LineBreakRule(cmbLineBreak->currentIndex()));
    ShowGap();
}

void ToolsWindow::spnGap_Change() {
    // The second argument switches the automatic gap on: 0 gives (0, true), and 20 gives (20,
    // false).
    m_tools.terminal().SetGap(spnGap->value(), spnGap->value() == 0);
    ShowGap();
}

// Runs after a change of the rule, the gap or the port's state, because the automatic gap depends
// on the line settings. The spin box can be used only under the Gap rule, but the tool tip is kept
// current under the others too.
void ToolsWindow::ShowGap() {
    Terminal &terminal = m_tools.terminal();
    spnGap->setEnabled(terminal.Options().LineBreak == LineBreakRule::Gap);
    // From nanoseconds to milliseconds: 3645833 ns is shown as 3.65 ms.
    const double ms = double(LineGapNs(terminal.Options(), terminal.Comm().settings())) / 1e6;
    spnGap->setToolTip(
        QStringLiteral("The silence that ends a line: %1 ms now; Auto is 3.5 characters at the "
                       "port's line settings")
            .arg(ms, 0, 'f', 2));
}

// The window may close while the dialog is open and take the dialog with it;
// the guards tell what is left to use and to discard.
void ToolsWindow::EditMacro(int index) {
    QPointer<MacroDialog> dialog =
        new MacroDialog(m_tools.Macros()[size_t(index)], MacroKey(index).toString(), this);
    QPointer<ToolsWindow> self(this);
    m_dialogs.ShowModal(*dialog);
    // The accepted text is read from the dialog's own line edits, so this has to come before the
    // dialog is deleted.
    if (self && dialog && dialog->result() == QDialog::Accepted) {
        m_tools.SetMacro(index, dialog->Result());
        ShowMacros();
    }
    delete dialog.data();
}

void ToolsWindow::ShowMacros() {
    for (int i = 0; i < MacroCount; ++i) {
        const Macro &macro = m_tools.Macros()[size_t(i)];
        // A name is shown as typed, an "&" in it no mnemonic: the macros
        // have their keys.
        cmdMacro[size_t(i)]->setText(QString(macro.name).replace(u'&', QStringLiteral("&&")));
        // Both texts go into one arg call, which fills the two places at once. With two calls in a
        // row, a %1 or %2 inside a macro's text could be taken for a place to fill.
        cmdMacro[size_t(i)]->setToolTip(QStringLiteral("%1: %2").arg(
            MacroKey(i).toString(QKeySequence::NativeText),
            macro.text.isEmpty() ? QStringLiteral("(empty; right-click to edit)") : macro.text));
    }
}

void ToolsWindow::chkDTR_Click() {
    UsePort([this](MSComm &comm) { comm.setDTREnable(chkDTR->isChecked()); });
}

void ToolsWindow::chkRTS_Click() {
    UsePort([this](MSComm &comm) { comm.setRTSEnable(chkRTS->isChecked()); });
}

void ToolsWindow::cmdBreak_Click() {
    UsePort([](MSComm &comm) { comm.sendBreak(); });
}

// Runs one command on the port and shows an Error it raises in a message box, so that the
// exception does not escape into Qt's event handling, which is not made to carry one.
void ToolsWindow::UsePort(const std::function<void(MSComm &)> &command) {
    try {
        command(m_tools.terminal().Comm());
    } catch (const Error &error) {
        m_dialogs.MessageBox(this, error.description(), QString(), MsgIcon::Error);
    }
}

// One button starts and stops. Stopping needs no file, so it returns before the dialog. The
// caption is not set here; ShowCapture does that, connected to CaptureChanged.
void ToolsWindow::cmdCapture_Click() {
    if (m_tools.Capturing()) {
        m_tools.StopCapture();
        return;
    }
    QPointer<ToolsWindow> self(this);
    const QString path = m_dialogs.GetAppendFileName(this, QDir::currentPath());
    // An empty path means that no file was chosen. The window is tested first, as it may have gone
    // while the dialog was open.
    if (!self || path.isEmpty())
        return;
    m_tools.StartCapture(path);
}

// Refreshes everything that depends on the port: the state line, the Connect caption, the control
// lines, the lamps and the gap's tool tip. It runs on PortChanged, when the window is shown, and
// after a change of line settings.
void ToolsWindow::ShowPortState() {
    lblPortState->setText(PortStateText(m_tools.Facts()));
    // Alt+O, as O is Ctrl+Shift+O's letter.
    cmdConnect->setText(m_tools.Connected() ? QStringLiteral("Disc&onnect")
                                            : QStringLiteral("C&onnect"));
    const MSComm &comm = m_tools.terminal().Comm();
    // An empty text means that the port has its control lines. Otherwise the text disables the
    // group and becomes the tool tip of the group and its controls, telling the user why; once the
    // lines are there, the empty text clears the tips again.
    const QString missing = comm.controlLinesMissing();
    fraLines->setEnabled(missing.isEmpty());
    cmdBreak->setEnabled(missing.isEmpty() && !comm.breakActive());
    for (QWidget *control : fraLines->findChildren<QWidget *>())
        control->setToolTip(missing);
    fraLines->setToolTip(missing);
    ShowModemLines();
    ShowGap();
}

void ToolsWindow::ShowModemLines() {
    const ModemLines lines = m_tools.terminal().Comm().modemLines();
    // In the order in which CreateLines made the lamps: CTS, DSR, DCD, RI.
    const bool on[4] = {lines.cts, lines.dsr, lines.dcd, lines.ri};
    for (size_t i = 0; i < lblLamp.size(); ++i)
        lblLamp[i]->setPixmap(LampPicture(on[i]));
}

void ToolsWindow::ShowCapture() {
    const bool capturing = m_tools.Capturing();
    // One key, Alt+C, starts and stops.
    cmdCapture->setText(capturing ? QStringLiteral("Stop &Capture")
                                  : QStringLiteral("Start &Capture..."));
    lblCapture->setText(capturing ? m_tools.CapturePath() : QStringLiteral("Not capturing"));
}

void ToolsWindow::cmbProtocol_Change() {
    m_tools.terminal().SetProtocol(TransferProtocol(cmbProtocol->currentIndex()));
}

void ToolsWindow::cmdSendProtocol_Click() {
    Terminal &terminal = m_tools.terminal();
    // The protocol comes from the options, which cmbProtocol_Change keeps in step with the box.
    terminal.Protocol().SendByProtocol(terminal.Options().Protocol);
}

void ToolsWindow::cmdReceiveProtocol_Click() {
    Terminal &terminal = m_tools.terminal();
    terminal.Protocol().ReceiveByProtocol(terminal.Options().Protocol);
}

void ToolsWindow::cmdCancelTransfer_Click() {
    m_tools.terminal().Protocol().Cancel();
}

// Called for each change of the transfer, progress included. While one runs only Cancel can be
// used, and the protocol cannot be changed under it; when none runs it is the other way round.
void ToolsWindow::ShowTransfer() {
    const ProtocolTransfer &transfer = m_tools.terminal().Protocol();
    const bool running = transfer.Running();
    lblTransfer->setText(running ? transfer.ProgressText() : QStringLiteral("No transfer"));
    cmdCancelTransfer->setEnabled(running);
    cmdSendProtocol->setEnabled(!running);
    cmdReceiveProtocol->setEnabled(!running);
    cmbProtocol->setEnabled(!running);
}

void ToolsWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The modem lines are watched only while the window can show them; hideEvent ends it. The
    // refresh that follows gives the lamps their present state without waiting for a line to
    // change.
    m_tools.terminal().Comm().watchModemLines(true);
    ShowPortState();
    txtSend->setFocus();
}

void ToolsWindow::hideEvent(QHideEvent *event) {
    // The place is also stored here because a window can be hidden without being closed, in which
    // case closeEvent does not run.
    RememberPlace();
    m_tools.terminal().Comm().watchModemLines(false);
    QWidget::hideEvent(event);
}

void ToolsWindow::closeEvent(QCloseEvent *event) {
    RememberPlace();
    QWidget::closeEvent(event);
}

void ToolsWindow::RememberPlace() {
    // Kept in the Workbench, so the place outlasts this window. The geometry is that of the window
    // without its frame.
    m_tools.WindowGeometry = geometry();
}

} // namespace Tarvelink
