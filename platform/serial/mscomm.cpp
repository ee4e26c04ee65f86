/*
 * Presents one serial port at a time, whatever carries it: a device path, a loopback, a raw TCP
 * socket or an RFC 2217 server. Settings are stored here and handed to a new backend on opening,
 * or at once to one already open. The backend's signals come back as OnComm, DeviceLost and the
 * state signals. Handlers of those may close or reopen the port, so a backend dropped while a
 * signal is being handled is parked in m_retired and deleted only later.
 */
#include "mscomm.h"

#include "commbackend.h"
#include "platform/core/ansi.h"
#include "platform/core/errors.h"
#include "platform/core/logging.h"
#include "platform/core/portmap.h"
#include "rfc2217backend.h"

#include <limits>

namespace Tarvelink {

namespace {

std::unique_ptr<CommBackend> MakeBackend(const DeviceSpec &where) {
    switch (where.kind) {
    case DeviceSpec::Kind::Loop:
        return std::make_unique<LoopBackend>();
    case DeviceSpec::Kind::Socket:
        return std::make_unique<SocketBackend>(where.host, where.tcpPort);
    case DeviceSpec::Kind::Rfc2217:
        return std::make_unique<Rfc2217Backend>(where.host, where.tcpPort);
    case DeviceSpec::Kind::Path:
        break;
    }
    return std::make_unique<SerialBackend>(where.path);
}

// Counts the backend signals being handled, however the handler leaves.
class DispatchScope {
public:
    explicit DispatchScope(int &depth) : m_depth(depth) { ++m_depth; }
    ~DispatchScope() { --m_depth; }
    DispatchScope(const DispatchScope &) = delete;
    DispatchScope &operator=(const DispatchScope &) = delete;

private:
    // Refers to the owner's counter, so nested handling adds up: a signal handled inside another
    // one's handler brings it to 2.
    int &m_depth;
};

// How often a full buffer raises OnComm again.
constexpr int FullBufferNoticeMs = 100;

} // namespace

MSComm::MSComm(QString portMapPath, QObject *parent)
    : QObject(parent), m_portMapPath(std::move(portMapPath)) {
    m_breakTimer.setSingleShot(true);
    m_breakTimer.setInterval(BreakMs);
    connect(&m_breakTimer, &QTimer::timeout, this, &MSComm::endBreak);
    m_fullBuffer.setInterval(FullBufferNoticeMs);
    // A backend at its read limit stops reading, so it may not signal again by itself. While the
    // buffer stays full this timer repeats OnComm, so that a handler which left bytes waiting gets
    // another chance.
    connect(&m_fullBuffer, &QTimer::timeout, this, [this] {
        if (bufferFull())
            forwardReceived();
        else
            m_fullBuffer.stop();
    });
}

MSComm::~MSComm() {
    if (m_backend)
        m_backend->close();
}

void MSComm::setCommPort(qint16 port) {
    if (port < 1)
        throw Error(QStringLiteral("Invalid port number %1").arg(port));
    if (m_backend)
        throw Error(QStringLiteral("Port already open"));
    m_commPort = port;
}

// The new values are stored last, so an exception from parsing or from the device leaves the old
// ones in place.
void MSComm::setSettings(const QString &text) {
    const LineSettings settings = ParseLineSettings(text);
    if (m_backend)
        m_backend->apply(settings);
    m_lineSettings = settings;
    m_settingsText = text;
}

bool MSComm::portOpen() const {
    return m_backend != nullptr;
}

void MSComm::setPortOpen(bool open) {
    if (!open) {
        const bool wasOpen = m_backend != nullptr;
        // Does nothing on a closed port, so closing twice is harmless and PortStateChanged is
        // emitted only for a real change.
        dropBackend();
        if (wasOpen) {
            qCDebug(lcDevice) << "port" << m_commPort << "closed";
            emit PortStateChanged();
        }
        return;
    }
    if (m_backend)
        throw Error(QStringLiteral("Port already open"));
    const QString device = portDevice(m_commPort);
    // Held locally until it has opened: if anything throws on the way, m_backend stays empty and
    // the port still counts as closed.
    std::unique_ptr<CommBackend> backend;
    try {
        backend = MakeBackend(ParseDeviceSpec(device));
        // Limit and flow control go in before open(), so they already hold when the first bytes
        // arrive.
        backend->setReadLimit(m_inBufferLimit);
        backend->setFlowControl(m_flow);
        backend->open(m_lineSettings);
    } catch (const Error &error) {
        m_openError = error.description();
        qCDebug(lcDevice) << "port" << m_commPort << "did not open on" << device << m_openError;
        throw;
    }
    m_openError.clear();
    // Only the off state is sent; an enabled line keeps the level that open() left it with.
    if (backend->controlLinesMissing().isEmpty()) {
        if (!m_dtrEnable)
            backend->setDtr(false);
        if (!m_rtsEnable)
            backend->setRts(false);
        backend->watchModemLines(m_watchingModemLines);
    }
    connect(backend.get(), &CommBackend::received, this, &MSComm::forwardReceived);
    connect(backend.get(), &CommBackend::lost, this, &MSComm::handleBackendLost);
    connect(backend.get(), &CommBackend::modemLinesChanged, this, &MSComm::ModemLinesChanged);
    m_backend = std::move(backend);
    m_deviceText = device;
    qCDebug(lcDevice) << "port" << m_commPort << "open on" << device;
    // Emitted once m_backend is set, so handlers already see the port open and can read its lines.
    emit PortStateChanged();
    emit ModemLinesChanged();
}

void MSComm::setFlowControl(FlowControl flow) {
    // The device comes first: if it refuses and throws, m_flow keeps the old value. The DTR and
    // RTS setters use the same order.
    if (m_backend)
        m_backend->setFlowControl(flow);
    m_flow = flow;
}

void MSComm::choosePortDevice(int port, const QString &device) {
    m_chosenDevices.insert(port, device);
}

// A device chosen for this port number wins over the port map. The lookup runs at each opening, so
// a later choice takes effect at the next one.
QString MSComm::portDevice(int port) const {
    const auto chosen = m_chosenDevices.constFind(port);
    return chosen != m_chosenDevices.cend() ? *chosen : DeviceForPort(port, m_portMapPath);
}

QString MSComm::controlLinesMissing() const {
    return m_backend ? m_backend->controlLinesMissing() : QStringLiteral("The port is closed.");
}

void MSComm::setDTREnable(bool on) {
    if (m_backend)
        m_backend->setDtr(on);
    m_dtrEnable = on;
}

void MSComm::setRTSEnable(bool on) {
    if (m_backend)
        m_backend->setRts(on);
    m_rtsEnable = on;
}

void MSComm::sendBreak() {
    if (!m_backend)
        throw Error(QStringLiteral("Port is closed"));
    m_backend->setBreak(true);
    // A call during a running break restarts the timer, so the break ends BreakMs after the last
    // call.
    m_breakTimer.start();
    emit BreakChanged();
}

void MSComm::endBreak() {
    if (m_backend)
        m_backend->setBreak(false);
    emit BreakChanged();
}

ModemLines MSComm::modemLines() const {
    return m_backend ? m_backend->modemLines() : ModemLines{};
}

void MSComm::watchModemLines(bool on) {
    m_watchingModemLines = on;
    if (m_backend)
        m_backend->watchModemLines(on);
}

void MSComm::setInBufferLimit(qint64 bytes) {
    // At least 1, since with a limit of 0 an empty buffer would count as full in bufferFull().
    m_inBufferLimit = qMax<qint64>(1, bytes);
    if (m_backend)
        m_backend->setReadLimit(m_inBufferLimit);
}

int MSComm::inBufferCount() const {
    if (!m_backend)
        return 0;
    return int(qMin<qint64>(m_backend->bytesWaiting(), std::numeric_limits<int>::max()));
}

QByteArray MSComm::input() {
    return m_backend ? m_backend->takeAll() : QByteArray();
}

void MSComm::output(const QString &text) {
    output(EncodeAnsi(text));
}

void MSComm::output(const QByteArray &bytes) {
    if (!m_backend)
        throw Error(QStringLiteral("Port is closed"));
    m_backend->write(bytes);
}

qint64 MSComm::outBufferCount() const {
    return m_backend ? m_backend->bytesToWrite() : 0;
}

void MSComm::forwardReceived() {
    {
        // The inner block ends the scope before releaseRetired() runs; otherwise the depth would
        // still be above 0 there and nothing would be released.
        const DispatchScope scope(m_dispatchDepth);
        emit OnComm();
    }
    watchFullBuffer();
    releaseRetired();
}

bool MSComm::bufferFull() const {
    return m_backend && m_backend->bytesWaiting() >= m_inBufferLimit;
}

void MSComm::watchFullBuffer() {
    if (bufferFull()) {
        // Starting a running timer would begin its interval again, and frequent signals could then
        // put off the notice for good.
        if (!m_fullBuffer.isActive())
            m_fullBuffer.start();
    } else {
        m_fullBuffer.stop();
    }
}

void MSComm::handleBackendLost(const QString &description) {
    {
        const DispatchScope scope(m_dispatchDepth);
        // The OnComm handler may close the port or open a new one. Comparing with this pointer
        // afterwards keeps a new backend from being dropped; the old one stays in m_retired
        // meanwhile, so its address cannot be reused.
        CommBackend *lostBackend = m_backend.get();
        // Bytes that arrived before the hang-up are still worth reading.
        if (lostBackend && lostBackend->bytesWaiting() > 0)
            emit OnComm();
        if (m_backend && m_backend.get() == lostBackend) {
            // Dropped before the signals go out, so their handlers find the port closed and may
            // open it again.
            dropBackend();
            qCDebug(lcDevice) << "port" << m_commPort << "lost:" << description;
            emit DeviceLost(description);
            emit PortStateChanged();
        }
    }
    releaseRetired();
}

void MSComm::dropBackend() {
    if (!m_backend)
        return;
    // Disconnected first, so nothing that close() emits comes back into this object.
    disconnect(m_backend.get(), nullptr, this, nullptr);
    m_breakTimer.stop();
    m_backend->close();
    if (m_dispatchDepth > 0)
        m_retired.push_back(std::move(m_backend));
    else
        m_backend.reset();
}

// Called as the outermost handling of a backend signal returns: the
// backend's own frame is still below, so the deletion waits for its loop.
void MSComm::releaseRetired() {
    if (m_dispatchDepth > 0)
        return;
    // Ownership passes from the unique_ptr to Qt's event loop, which deletes the object.
    for (auto &backend : m_retired)
        backend.release()->deleteLater();
    m_retired.clear();
}

} // namespace Tarvelink
