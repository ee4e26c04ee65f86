#pragma once

#include "headerbook.h"
#include "readoutsettings.h"
#include "readoutwindow.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace Tarvelink {

class Dialogs;
class Terminal;

// Keeps the Readout window's settings for the main window: read with the
// settings file at start-up, written with it at shut-down, and handed to the
// one Readout window each time it opens. It reads the headers of the traffic
// since the port opened, with or without the window, for the window's set-up.
class ReadoutHost : public QObject {
    Q_OBJECT
public:
    ReadoutHost(Terminal &terminal, Dialogs &dialogs, QWidget *owner);
    ~ReadoutHost() override;

    // Reads [Readout] and has the terminal write it back at shut-down.
    void Form_Load();
    // Opens the window, or brings the open one to the front; it first opens
    // at its kept place, else beside the owner.
    void Show();

    ReadoutWindow *window() const { return m_window; }
    ReadoutSettings settings() const;
    const HeaderBook &headers() const { return m_headers; }

private:
    Terminal &m_terminal;
    Dialogs &m_dialogs;
    QWidget *m_owner;
    ReadoutSettings m_settings;
    QPointer<ReadoutWindow> m_window;
    HeaderBook m_headers;
};

} // namespace Tarvelink
