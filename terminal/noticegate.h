#pragma once

#include "platform/gui/dialogs.h"
#include "shellview.h"

#include <QObject>
#include <QString>

namespace Tarvelink {

// The boxes the terminal raises from a tick, a received block or the port
// itself, one at a time: while one is open, later ones are not shown, so
// boxes never pile up. A lost device is the exception: it is told once the
// open box is closed, never dropped and never instead of it.
class NoticeGate : public QObject {
    Q_OBJECT
public:
    NoticeGate(Dialogs &dialogs, ShellView &shell) : m_dialogs(dialogs), m_shell(shell) {}

    // Returns false when the gate (and the terminal that owns it) was
    // destroyed while the box was open.
    bool Show(const QString &text, const QString &title, MsgIcon icon);
    // The same box shown from the event loop a moment later: the serial
    // layer does not report new bytes while its own signal is still being
    // handled, so a box opened inside it would hold back the bytes behind it.
    void Post(const QString &text, const QString &title, MsgIcon icon);
    // A lost device's box: posted, or told after the box that is open or
    // about to open.
    void PostLoss(const QString &text);
    // Shut-down: nothing is shown from now on.
    void Close() { m_closed = true; }

    // Boxes raised while ticking belong to the tick, so the ticks after it
    // can tell their own box is still open and skip.
    void SetTicking(bool ticking) { m_ticking = ticking; }
    bool Ticking() const { return m_ticking; }
    bool TickNoticeOpen() const { return m_open && m_fromTick; }

private:
    Dialogs &m_dialogs;
    ShellView &m_shell;
    bool m_open = false;
    bool m_fromTick = false;
    bool m_posted = false;
    bool m_ticking = false;
    bool m_closed = false;
    QString m_lostNotice;
};

} // namespace Tarvelink
