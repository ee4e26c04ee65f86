#include "workbench.h"

#include "log/timestamp.h"
#include "platform/core/errors.h"
#include "platform/core/portmap.h"
#include "platform/core/profile.h"
#include "sidewindowplace.h"
#include "terminal.h"

namespace Tarvelink {

namespace {

const QString WindowSectionName = QStringLiteral("ToolsWindow");

} // namespace

QByteArray CaptureTimeStamp(QTime time) {
    QByteArray stamp(TimestampSize, Qt::Uninitialized);
    WriteTimestamp(stamp.data(), quint32(time.msecsSinceStartOfDay()));
    return stamp;
}

Workbench::Workbench(Terminal &terminal, Dialogs &dialogs, QWidget *owner, QObject *parent)
    : QObject(parent), m_terminal(terminal), m_dialogs(dialogs), m_owner(owner),
      m_reopener(terminal) {
    for (int i = 0; i < MacroCount; ++i)
        m_macros[size_t(i)].name = DefaultMacroName(i);
    connect(&terminal, &Terminal::BlockReceived, this, &Workbench::Terminal_BlockReceived);
    connect(&terminal.Log(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { Log_RowsInserted(first, last); });
    connect(&m_writer, &CaptureWriter::failed, this, &Workbench::Writer_Failed);
    connect(&terminal.Comm(), &MSComm::PortStateChanged, this, &Workbench::PortChanged);
    connect(&m_reopener, &PortReopener::WaitingChanged, this, &Workbench::PortChanged);
    terminal.AddSettingsSource([this] { return HistorySection(m_history.lines()); });
    terminal.AddSettingsSource([this] { return MacrosSection(m_macros); });
    terminal.AddSettingsSource([this] { return WindowSection(); });
}

Workbench::~Workbench() = default;

void Workbench::Load() {
    const QString path = m_terminal.settingsPath();
    m_history.setLines(ReadHistory(path));
    m_macros = ReadMacros(path);
    WindowGeometry = ReadPlaceKeys(ProfileSectionReader(WindowSectionName, path));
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
    m_history.add(text);
    return Send(text);
}

QString Workbench::SendMacro(int index) {
    if (index < 0 || index >= MacroCount || m_macros[size_t(index)].text.isEmpty())
        return QString();
    return Send(m_macros[size_t(index)].text);
}

QString Workbench::Send(const QString &text) {
    const TerminalOptions &tools = m_terminal.Options();
    const SendLineBytes line = ParseSendLine(text, tools.SendMode, tools.LineEnd, tools.Checksum);
    if (line.refusal.isEmpty())
        m_terminal.SendNow(line.bytes);
    return line.refusal;
}

void Workbench::StartCapture(const QString &path) {
    StopCapture();
    try {
        m_writer.start(path, path + QStringLiteral(".log"));
    } catch (const Error &error) {
        m_dialogs.MessageBox(
            m_owner,
            QStringLiteral("The capture to %1 cannot start: %2").arg(path, error.description()),
            QStringLiteral("Capture"), MsgIcon::Error);
        return;
    }
    m_capturePath = path;
    emit CaptureChanged();
}

void Workbench::StopCapture() {
    if (!m_writer.active())
        return;
    m_writer.stop();
    m_capturePath.clear();
    emit CaptureChanged();
}

void Workbench::Terminal_BlockReceived(const QByteArray &block) {
    m_writer.append(CaptureWriter::Stream::Bytes, block);
}

void Workbench::Log_RowsInserted(int first, int last) {
    if (!m_writer.active())
        return;
    // The lines of one insertion came from one block, at one time.
    const QByteArray stamp = CaptureTimeStamp(QTime::currentTime());
    const LogModel &log = m_terminal.Log();
    qsizetype size = 0;
    for (int row = first; row <= last; ++row)
        size += stamp.size() + log.line(row).size() + 2;
    QByteArray lines;
    lines.reserve(size);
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
    m_dialogs.MessageBox(m_owner,
                         QStringLiteral("The capture to %1 stopped: %2").arg(path, description),
                         QStringLiteral("Capture"), MsgIcon::Error);
}

PortFacts Workbench::Facts() const {
    PortFacts facts;
    facts.port = m_terminal.Settings().Port;
    facts.settings = m_terminal.Settings().BordRate;
    facts.device = DeviceForPort(qMax(1, m_terminal.Settings().Port), m_terminal.settingsPath());
    if (m_terminal.Comm().portOpen())
        facts.condition = PortCondition::Open;
    else if (m_reopener.waiting())
        facts.condition = PortCondition::Waiting;
    return facts;
}

} // namespace Tarvelink
