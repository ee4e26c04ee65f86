/*
 * Carries out the connection, sending and capture commands on top of a Terminal and keeps what
 * they share: why the last open failed, whether the user disconnected, and the path of the
 * capture. Load fills the history, macros and window place from the settings file; the sources
 * registered in the constructor hand them back for saving. Signals from the port and the reopener
 * update this state and lead to PortChanged, after which Facts describes the port. Received blocks
 * and new log rows feed the capture writer.
 */
#include "workbench.h"

#include "log/timestamp.h"
#include "platform/core/ansi.h"
#include "platform/core/errors.h"
#include "platform/core/logging.h"
#include "platform/core/portmap.h"
#include "platform/core/profile.h"
#include "sidewindowplace.h"
#include "terminal.h"

#include <QDateTime>

namespace Tarvelink {

namespace {

const QString WindowSectionName = QStringLiteral("ToolsWindow");
constexpr QByteArrayView PortEventPrefix("--- ");

// What begins each line of a capture's log file, before the line as the log
// holds it and CR LF: the local date and time and a blank.
QByteArray CaptureStamp(qint64 localMs) {
    char text[MaxStampSize];
    return QByteArray(text, WriteStamp(text, TimeFormat::DateTime, localMs, localMs));
}

} // namespace

Workbench::Workbench(Terminal &terminal, Dialogs &dialogs, QWidget *owner, QObject *parent)
    : QObject(parent), m_terminal(terminal), m_dialogs(dialogs), m_owner(owner),
      m_reopener(terminal) {
    for (int i = 0; i < MacroCount; ++i)
        m_macros[size_t(i)].name = DefaultMacroName(i);
    connect(&terminal, &Terminal::BlockReceived, this, &Workbench::Terminal_BlockReceived);
    connect(&terminal.Log(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { Log_RowsInserted(first, last); });
    connect(&m_writer, &CaptureWriter::failed, this, &Workbench::Writer_Failed);
    // Connected before the forwarding to PortChanged below: Qt calls slots in connection order, so
    // listeners that ask for Facts find m_failure already cleared.
    connect(&terminal.Comm(), &MSComm::PortStateChanged, this,
            &Workbench::MSComm1_PortStateChanged);
    connect(&terminal.Comm(), &MSComm::PortStateChanged, this, &Workbench::PortChanged);
    // A loss tells of itself; a typed device refused before it is old news.
    connect(&terminal.Comm(), &MSComm::DeviceLost, this, [this] {
        m_wasLost = true;
        m_failure.clear();
    });
    connect(&m_reopener, &PortReopener::WaitingChanged, this, &Workbench::PortChanged);
    connect(&m_reopener, &PortReopener::Reopened, this, &Workbench::Reopener_Reopened);
    connect(&terminal, &Terminal::PortEventLogged, this, &Workbench::Terminal_PortEventLogged);
    // Each source builds its section when called, so a save takes the values of that moment rather
    // than those of start-up.
    terminal.AddSettingsSource([this] { return HistorySection(m_history.lines()); });
    terminal.AddSettingsSource([this] { return MacrosSection(m_macros); });
    terminal.AddSettingsSource([this] { return WindowSection(); });
    terminal.AddSettingsSource([this] { return PortsSection(); });
}

Workbench::~Workbench() = default;

void Workbench::Load() {
    const QString path = m_terminal.settingsPath();
    m_history.setLines(ReadHistory(path));
    m_macros = ReadMacros(path);
    WindowGeometry = ReadPlaceKeys(ProfileSectionReader(WindowSectionName, path));
    // A closed port with an error text was already tried and refused, so the reason is noted here,
    // which may also start the wait for its device.
    if (!m_terminal.Comm().portOpen() && !m_terminal.Comm().openError().isEmpty())
        NoteFailure();
}

ProfileSection Workbench::PortsSection() const {
    ProfileSection section{QStringLiteral("Ports"), {}};
    const QMap<int, QString> &chosen = m_terminal.Comm().chosenDevices();
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        section.keys.emplace_back(QString::number(it.key()), it.value());
    return section;
}

void Workbench::Connect() {
    // Cleared even if the open fails, so that Facts does not go on reporting a disconnection the
    // user has taken back.
    m_disconnected = false;
    MSComm &comm = m_terminal.Comm();
    try {
        if (!comm.portOpen())
            comm.setPortOpen(true);
    } catch (const Error &) {
        NoteFailure();
    }
    emit PortChanged();
}

void Workbench::Disconnect() {
    m_disconnected = true;
    m_failure.clear();
    // Ends the wait too, or the device coming back would open the port against the user's wish.
    if (m_reopener.waiting())
        m_reopener.stopWaiting();
    try {
        m_terminal.Comm().setPortOpen(false);
    } catch (const Error &) {
        // Closing raises nothing the user could act on; the port is closed.
    }
    emit PortChanged();
}

// Waiting counts as connected, so ToggleConnection during a wait gives it up instead of trying to
// open again.
bool Workbench::Connected() const {
    return m_terminal.Comm().portOpen() || m_reopener.waiting();
}

void Workbench::ToggleConnection() {
    if (Connected())
        Disconnect();
    else
        Connect();
}

void Workbench::OpenDevice(const QString &text) {
    const QString device = text.trimmed();
    if (device.isEmpty())
        return;
    // Checked before anything changes: a text that does not parse leaves the open port, the chosen
    // device and the Recent list as they were.
    try {
        ParseDeviceSpec(device);
    } catch (const Error &error) {
        m_failure = error.description();
        emit PortChanged();
        return;
    }
    MSComm &comm = m_terminal.Comm();
    comm.choosePortDevice(comm.commPort(), device);
    Remember(device);
    if (m_reopener.waiting())
        m_reopener.stopWaiting();
    m_disconnected = false;
    try {
        // Closing first lets a port open on the previous device move to the new one. The device is
        // remembered by now, even if this open fails.
        comm.setPortOpen(false);
        comm.setPortOpen(true);
    } catch (const Error &) {
        NoteFailure();
    }
    emit PortChanged();
}

void Workbench::Remember(const QString &device) {
    TerminalOptions options = m_terminal.Options();
    // Removing first moves a known device to the front instead of listing it twice: A, B, C with C
    // typed again becomes C, A, B.
    options.Recent.removeAll(device);
    options.Recent.prepend(device);
    while (options.Recent.size() > RecentCount)
        options.Recent.removeLast();
    m_terminal.SetOptions(options);
}

// Belongs right after a failed open, since it takes the reason from openError. Only an absent
// device is waited for, and only with Reopen on; one that exists but does not open is left to the
// user.
void Workbench::NoteFailure() {
    const MSComm &comm = m_terminal.Comm();
    const QString device = comm.portDevice(comm.commPort());
    const DeviceAccess access = AccessOf(device);
    m_failure = WhyNotOpen(device, comm.openError(), access);
    // The next reopening is then logged as "open", not "open again".
    m_wasLost = false;
    if (m_terminal.Options().Reopen && !access.exists)
        m_reopener.Await(device);
}

void Workbench::MSComm1_PortStateChanged() {
    if (!m_terminal.Comm().portOpen())
        return;
    m_failure.clear();
    m_disconnected = false;
}

void Workbench::Reopener_Reopened(const QString &device) {
    m_terminal.LogPortEvent(device,
                            m_wasLost ? QStringLiteral("open again") : QStringLiteral("open"));
    m_wasLost = false;
}

void Workbench::Terminal_PortEventLogged(const QString &datedLine) {
    if (!m_writer.active())
        return;
    // CaptureStamp wants local milliseconds, so the offset in seconds is added to the UTC count:
    // two hours ahead adds 7,200,000.
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray stamp =
        CaptureStamp(now.toMSecsSinceEpoch() + qint64(now.offsetFromUtc()) * 1000);
    m_writer.append(CaptureWriter::Stream::Log, stamp + EncodeAnsi(datedLine) + "\r\n");
}

ProfileSection Workbench::WindowSection() const {
    ProfileSection section{WindowSectionName, {}};
    AddPlaceKeys(section, WindowGeometry);
    return section;
}

void Workbench::SetMacro(int index, const Macro &macro) {
    if (index < 0 || index >= MacroCount)
        return;
    m_macros[size_t(index)] = macro;
    if (m_macros[size_t(index)].name.isEmpty())
        m_macros[size_t(index)].name = DefaultMacroName(index);
}

QString Workbench::SendText(const QString &text) {
    // Added before the text is checked, so a refused line can still be found in the history and
    // corrected; macros do not enter it.
    m_history.add(text);
    return Send(text);
}

QString Workbench::SendMacro(int index) {
    if (index < 0 || index >= MacroCount || m_macros[size_t(index)].text.isEmpty())
        return QString();
    return Send(m_macros[size_t(index)].text);
}

// Returns why the text was refused, in which case nothing is sent, or an empty string after
// sending.
QString Workbench::Send(const QString &text) {
    const TerminalOptions &tools = m_terminal.Options();
    const SendLineBytes line = ParseSendLine(text, tools.SendMode, tools.LineEnd, tools.Checksum);
    if (line.refusal.isEmpty())
        m_terminal.SendNow(line.bytes);
    return line.refusal;
}

void Workbench::StartCapture(const QString &path) {
    // A running capture ends first; if the new one then fails to start, none is running and
    // m_capturePath still names the old one.
    StopCapture();
    try {
        m_writer.start(path, path + QStringLiteral(".log"));
    } catch (const Error &error) {
        qCDebug(lcCapture) << "cannot start into" << path << error.description();
        m_dialogs.MessageBox(
            m_owner,
            QStringLiteral("The capture to %1 cannot start: %2").arg(path, error.description()),
            QStringLiteral("Capture"), MsgIcon::Error);
        return;
    }
    m_capturePath = path;
    qCDebug(lcCapture) << "started into" << path;
    emit CaptureChanged();
}

// The path stays known until the next start: a failure told after the stop
// still names it.
void Workbench::StopCapture() {
    if (!m_writer.active())
        return;
    m_writer.stop();
    qCDebug(lcCapture) << "stopped into" << m_capturePath;
    emit CaptureChanged();
}

void Workbench::Terminal_BlockReceived(const QByteArray &block) {
    m_writer.append(CaptureWriter::Stream::Bytes, block);
}

void Workbench::Log_RowsInserted(int first, int last) {
    if (!m_writer.active())
        return;
    // The lines of one insertion came from one block, at one time; a
    // capture runs for days, so its stamps carry the date. A port event's
    // line comes through Terminal_PortEventLogged.
    const LogModel &log = m_terminal.Log();
    if (first == last && log.line(first).startsWith(PortEventPrefix))
        return;
    const QByteArray stamp = CaptureStamp(log.time(first));
    QByteArray lines;
    for (int row = first; row <= last; ++row) {
        lines.append(stamp);
        lines.append(log.line(row));
        lines.append("\r\n", 2);
    }
    m_writer.append(CaptureWriter::Stream::Log, std::move(lines));
}

// The log goes on as before; only the capture ends.
void Workbench::Writer_Failed(const QString &description) {
    const QString path = m_capturePath;
    StopCapture();
    qCDebug(lcCapture) << "ended into" << path << description;
    m_dialogs.MessageBox(m_owner,
                         QStringLiteral("The capture to %1 stopped: %2").arg(path, description),
                         QStringLiteral("Capture"), MsgIcon::Error);
}

PortFacts Workbench::Facts() const {
    PortFacts facts;
    facts.port = m_terminal.Settings().Port;
    facts.settings = m_terminal.Settings().BordRate;
    // Port 0, the value of a missing key, asks for port 1's device.
    facts.device = m_terminal.Comm().portDevice(qMax(1, m_terminal.Settings().Port));
    facts.failure = m_failure;
    // An open port outranks both flags, and a disconnection outranks a wait. If none applies,
    // condition keeps its initial value.
    if (m_terminal.Comm().portOpen())
        facts.condition = PortCondition::Open;
    else if (m_disconnected)
        facts.condition = PortCondition::Disconnected;
    else if (m_reopener.waiting())
        facts.condition = PortCondition::Waiting;
    return facts;
}

} // namespace Tarvelink
