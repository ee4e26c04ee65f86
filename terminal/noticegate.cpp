/*
 * Shows message boxes one at a time: Post reaches Show through the event loop, and a loss told
 * while a box is open or posted waits in m_lostNotice until Show is done with its box.
 */
#include "noticegate.h"

#include <QPointer>

namespace Tarvelink {

bool NoticeGate::Show(const QString &text, const QString &title, MsgIcon icon) {
    if (m_open || m_closed)
        return true;
    m_open = true;
    // Noted at opening, because m_ticking may change while the box is open.
    m_fromTick = m_ticking;
    QPointer<NoticeGate> self(this);
    m_dialogs.MessageBox(m_shell.Window(), text, title, icon);
    if (!self)
        return false;
    m_open = false;
    m_fromTick = false;
    // The text is taken out before the call, so it is told once.
    if (!m_lostNotice.isEmpty() && !m_closed)
        return Show(std::exchange(m_lostNotice, QString()), QStringLiteral("Error!"),
                    MsgIcon::Error);
    return true;
}

void NoticeGate::Post(const QString &text, const QString &title, MsgIcon icon) {
    if (m_open || m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this, text, title, icon] {
            m_posted = false;
            Show(text, title, icon);
        },
        Qt::QueuedConnection);
}

void NoticeGate::PostLoss(const QString &text) {
    if (m_open || m_posted) {
        m_lostNotice = text;
        return;
    }
    Post(text, QStringLiteral("Error!"), MsgIcon::Error);
}

} // namespace Tarvelink
