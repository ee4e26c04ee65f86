#pragma once

#include "frmreadout.h"
#include "readoutsettings.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace Tarvelink {

class Dialogs;
class Terminal;

// Keeps the Readout window's settings for the main window: read with the
// settings file at start-up, written with it at shut-down, and handed to the
// one Readout window each time it opens.
class ReadoutHost : public QObject {
    Q_OBJECT
public:
    ReadoutHost(Terminal &terminal, Dialogs &dialogs, QWidget *owner);
    ~ReadoutHost() override;

    // Reads [Readout] and has the terminal write it back at shut-down.
    void Form_Load();
    // Opens the window, or brings the open one to the front. A window
    // without a kept place first opens where firstPlace says for its size.
    void Show(const std::function<QPoint(const QSize &)> &firstPlace = {});

    frmReadout *window() const { return m_window; }
    ReadoutSettings settings() const;

private:
    Terminal &m_terminal;
    Dialogs &m_dialogs;
    QWidget *m_owner;
    ReadoutSettings m_settings;
    QPointer<frmReadout> m_window;
};

} // namespace Tarvelink
