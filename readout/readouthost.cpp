#include "readouthost.h"

#include "frmreadout.h"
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

void ReadoutHost::Show(const std::function<QPoint(const QSize &)> &firstPlace) {
    if (!m_window) {
        m_window = new frmReadout(m_terminal, m_dialogs, m_settings, m_owner);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        frmReadout *window = m_window;
        m_window->installEventFilter(
            new CloseWatch(m_window, [this, window] { m_settings = window->settings(); }));
        if (firstPlace && !m_window->placeKept())
            m_window->move(firstPlace(m_window->size()));
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace Tarvelink
