/*
 * Holds the settings while no window is open and hands them to the window that Show creates. That
 * window is reused until it closes; the filter then copies its settings back, so settings()
 * answers with the latest ones either way. Received blocks feed the header book throughout, and a
 * port that is no longer open empties it.
 */
#include "readouthost.h"

#include "readoutwindow.h"
#include "terminal/sidewindowplace.h"
#include "terminal/terminal.h"

#include <QEvent>

namespace Tarvelink {

namespace {

// Keeps the settings of the window as it closes.
class CloseWatch : public QObject {
public:
    CloseWatch(QObject *parent, std::function<void()> onClose)
        : QObject(parent), m_onClose(std::move(onClose)) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Close)
            m_onClose();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClose;
};

} // namespace

ReadoutHost::ReadoutHost(Terminal &terminal, Dialogs &dialogs, QWidget *owner)
    : m_terminal(terminal), m_dialogs(dialogs), m_owner(owner) {
    connect(&terminal, &Terminal::BlockReceived, this,
            [this](const QByteArray &block) { m_headers.TakeBlock(block); });
    // What a device said before the port opened is not this device's.
    connect(&terminal.Comm(), &MSComm::PortStateChanged, this, [this] {
        if (m_terminal.Comm().portOpen())
            return;
        m_headers.Clear();
    });
}

ReadoutHost::~ReadoutHost() {
    // The window holds a pointer to m_headers, so it must go before the members do. The QPointer
    // is null once the window has been deleted, and deleting null does nothing.
    delete m_window;
}

void ReadoutHost::Form_Load() {
    m_settings = ReadReadoutSettings(m_terminal.settingsPath());
    m_terminal.AddSettingsSource([this] { return ReadoutSettingsSection(settings()); });
}

ReadoutSettings ReadoutHost::settings() const {
    return m_window ? m_window->settings() : m_settings;
}

void ReadoutHost::Show() {
    if (!m_window) {
        m_window = new ReadoutWindow(m_terminal, m_dialogs, m_settings, &m_headers, m_owner);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        ReadoutWindow *window = m_window;
        // The watch is the window's child, so the raw pointer it captures is not used after the
        // window is gone. The close event comes before WA_DeleteOnClose deletes the window.
        m_window->installEventFilter(
            new CloseWatch(m_window, [this, window] { m_settings = window->settings(); }));
        PlaceSideWindow(*m_window, m_settings.Geometry, *m_owner);
    }
    ShowSideWindow(*m_window);
}

} // namespace Tarvelink
