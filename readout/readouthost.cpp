#include "readouthost.h"

#include "readoutwindow.h"
#include "sidewindowplace.h"
#include "terminal.h"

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
    : m_terminal(terminal), m_dialogs(dialogs), m_owner(owner) {}

ReadoutHost::~ReadoutHost() {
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
        m_window = new ReadoutWindow(m_terminal, m_dialogs, m_settings, m_owner);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        ReadoutWindow *window = m_window;
        m_window->installEventFilter(
            new CloseWatch(m_window, [this, window] { m_settings = window->settings(); }));
        PlaceSideWindow(*m_window, m_settings.Geometry, *m_owner);
    }
    ShowSideWindow(*m_window);
}

} // namespace Tarvelink
